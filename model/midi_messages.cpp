/*
 * Builds the failure texts that LoadMidiFile hands to Result::Failure, which gives them the
 * general error kind because they are not empty.
 */
#include "model/midi_messages.h"

#include "model/song.h"
#include "model/text_codec.h"

namespace cantorelle {

namespace {

// Brings its own full stop, so the text put before it must end without one.
constexpr std::string_view kNotValid = ".  It is not a valid MIDI file.";

}  // namespace

std::string MissingHeaderMessage(std::string_view path) {
  return "Missing MIDI Header Track in " + UpperCasePath(path) + std::string(kNotValid);
}

std::string NotType1Message() {
  return "This is not a Type 1 MIDI file.  Please convert the file into a Type 1 MIDI file.";
}

// Track 0 is the conductor; note tracks count from 1 behind any karaoke chunks, so a karaoke
// file's track 1 is its fourth chunk.
std::string MissingTrackMessage(int32_t track, std::string_view path) {
  return "Missing MIDI Track " + std::to_string(track) + " in " + UpperCasePath(path) +
         std::string(kNotValid);
}

std::string ZeroDivisionMessage(std::string_view path) {
  return "The MIDI file " + UpperCasePath(path) + " has a division of 0 ticks per quarter note" +
         std::string(kNotValid);
}

std::string TruncatedFileMessage(std::string_view path) {
  return "The MIDI file " + UpperCasePath(path) +
         " ends inside its header or a track chunk header" + std::string(kNotValid);
}

std::string TooLongMessage(int32_t length, std::string_view path) {
  // Printing the constant that LoadMidiFile compares with keeps message and check in step.
  return "The MIDI file " + UpperCasePath(path) + " is " + std::to_string(length) +
         " steps long; songs of at most " + std::to_string(kMaxSongLengthSteps) +
         " steps can be edited.";
}

// Also covers a track with its tag present but fewer than 8 bytes left for the chunk header.
std::string TruncatedTrackMessage(int32_t track, std::string_view path) {
  return "MIDI Track " + std::to_string(track) + " in " + UpperCasePath(path) +
         " ends before its end-of-track event" + std::string(kNotValid);
}

}  // namespace cantorelle
