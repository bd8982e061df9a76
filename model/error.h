#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cantorelle {

// What a failure is about. The kind decides how a message box shows it (its title and icon) and
// how the tool reports it; the text is the message exactly as the user reads it.
enum class ErrorKind : uint8_t {
  // The failure has no message of its own; nothing is shown for it, and the caller's own message
  // (such as the load command's generic one) follows. Its text is empty.
  Unexplained,
  // A message of its own with nothing more particular to say about it.
  General,
  // The MIDI reader's own message about a malformed file.
  MidiFile,
  // The karaoke reader's own message about a malformed file.
  KaraokeFile,
  // The karaoke reader's message about a file without a MIDI header, which carries the reader's
  // own title.
  KaraokeHeader,
  // The load command's message after any failed load: "An error has occured while loading ...".
  Load,
  // A file could not be read or written.
  Io,
  // A command line that the tool does not understand.
  Usage,
  // Text or numbers the user gave that the song cannot hold: a character the files' 8-bit
  // character set lacks, an information line too long, a step outside the song.
  Input,
};

// The icon of a message box.
enum class MessageIcon : uint8_t { None, Exclamation };

// The title of every message box that names no title of its own.
inline constexpr std::string_view kApplicationTitle = "Cantorelle Creator";

// The one error: a kind and the exact message text.
struct Error {
  ErrorKind Kind = ErrorKind::Unexplained;
  std::string Message;

  bool operator==(const Error&) const = default;
};

// The title of the message box that shows an error of this kind.
constexpr std::string_view MessageTitle(ErrorKind kind) {
  return kind == ErrorKind::KaraokeHeader ? std::string_view("Cantorelle") : kApplicationTitle;
}

// The icon of the message box that shows an error of this kind: every message the program shows
// for a failure carries the exclamation mark.
constexpr MessageIcon MessageIconOf(ErrorKind /*kind*/) {
  return MessageIcon::Exclamation;
}

// Whether an error of this kind is shown at all: an unexplained failure has no message of its own.
constexpr bool HasMessage(const Error& error) {
  return error.Kind != ErrorKind::Unexplained && !error.Message.empty();
}

}  // namespace cantorelle
