/*
 * Builds the texts the MIDI reader fails with, in two forms. The functions returning a string name
 * the file or track, and the reader's Result turns a non-empty string into an error of the General
 * kind. The functions returning an Error go through one helper that marks them Unexplained, so the
 * kind tells a caller which form it has.
 */
#include "model/midi_messages.h"

#include <utility>

#include "model/song.h"
#include "model/text_codec.h"

namespace cantorelle {

namespace {

// Ends the sentence before it, so the texts it is added to carry no full stop of their own.
constexpr std::string_view kNotValid = ".  It is not a valid MIDI file.";

}  // namespace

std::string MissingHeaderMessage(std::string_view path) {
  return "Missing MIDI Header Track in " + UpperCasePath(path) + std::string(kNotValid);
}

std::string NotType1Message() {
  return "This is not a Type 1 MIDI file.  Please convert the file into a Type 1 MIDI file.";
}

// The reader numbers the conductor 0 and the note tracks from 1; in a karaoke file track 1 is thus
// the fourth chunk.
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

// The limit printed is the constant the reader compares the length with, so the two cannot drift
// apart.
std::string TooLongMessage(int32_t length, std::string_view path) {
  return "The MIDI file " + UpperCasePath(path) + " is " + std::to_string(length) +
         " steps long; songs of at most " + std::to_string(kMaxSongLengthSteps) +
         " steps can be edited.";
}

std::string TruncatedTrackMessage(int32_t track, std::string_view path) {
  return "MIDI Track " + std::to_string(track) + " in " + UpperCasePath(path) +
         " ends before its end-of-track event" + std::string(kNotValid);
}

namespace {

// The kind is set by hand because passing the text alone to Result's Failure would make it
// General.
Error Reason(std::string text) {
  return Error{ErrorKind::Unexplained, std::move(text)};
}

}  // namespace

// Lengths stay unsigned, so one of 0x80000000 prints as 2147483648 and not as a negative number.
Error HeaderLengthReason(uint32_t length) {
  return Reason("Its header states a length of " + std::to_string(length) +
                " bytes, more than a MIDI file can hold.");
}

// The reader comes here only when the field's top bit is set; 0, 2 and other smaller values get
// NotType1Message.
Error FormatFieldReason(uint32_t format) {
  return Reason("Its header states format " + std::to_string(format) +
                ", which is no MIDI file format (0, 1 or 2).");
}

Error TrackCountFieldReason(uint32_t count) {
  return Reason("Its header states " + std::to_string(count) +
                " tracks, more than a MIDI file can hold (32767).");
}

// The high byte is the frame rate negated in two's complement: 0xE728 has 0xE7, or 231, giving 256
// - 231 = 25 frames, and a low byte of 0x28 giving 40 ticks. The reader calls this only with the
// top bit set, so frames lies between 1 and 128.
Error TimeCodeDivisionReason(uint32_t division) {
  const int frames = 256 - static_cast<int>(division >> 8);
  return Reason("Its time division is SMPTE time code (" + std::to_string(frames) +
                " frames a second, " + std::to_string(division & 0xFF) +
                " ticks a frame); only songs timed in ticks a quarter note can be edited.");
}

// The count is the header's own, before the reader caps it at 16 chunks.
Error NoNoteTrackReason(uint32_t chunkCount, bool karaoke) {
  return Reason("Its header states " + std::to_string(chunkCount) +
                (chunkCount == 1 ? " track" : " tracks") +
                (karaoke ? ", which leaves no note track after the conductor and the two karaoke "
                           "tracks."
                         : ", which leaves no note track after the conductor track."));
}

Error ChunkLengthReason(uint32_t length) {
  return Reason("A track chunk states a length of " + std::to_string(length) +
                " bytes, more than a MIDI file can hold.");
}

Error QuantityTooLongReason(int32_t track) {
  return Reason("MIDI Track " + std::to_string(track) +
                " holds a variable-length quantity too long: a delta time or an event length "
                "that does not fit in 32 bits.");
}

// Raised after a track's walk, and only when the track has notes, since their ticks are stored in
// 32 bits.
Error TooManyTicksReason(int32_t track) {
  return Reason("MIDI Track " + std::to_string(track) + " lasts more ticks than fit in 32 bits.");
}

}  // namespace cantorelle
