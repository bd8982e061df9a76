#pragma once

// Texts shared by the karaoke reader and writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/text_codec.h"

namespace cantorelle::kar {

// The information text that names the program that wrote the file. The writer puts it into
// every file behind "@I"; the reader never takes it as a file-info line.
inline constexpr std::string_view kMarkerText = "Lyrics entered with Cantorelle Creator 1.0";

// start + the path in upper case (UpperCasePath) + middle + ".  It is not a valid Karaoke
// file.", the form of every message of the karaoke reader.
std::string InvalidKaraokeMessage(std::string_view start, std::string_view path,
                                  std::string_view middle = {});

// The bytes of a lyric or an information line in a listed encoding, as EncodeText gives them
// (or the description of the first character it cannot hold). A karaoke marker ("/" new line, "\"
// new paragraph) as the text's first character is written as its own byte, and the rest encoded
// behind it: a reader takes the marker from the first byte, which is never the second byte of a
// double-byte character.
EncodedBytes EncodeKarText(std::string_view utf8, std::string_view encoding);

// Reads the texts of a karaoke file in one listed encoding into UTF-8, the first byte of a
// lyric as its marker when it is one. windows-1252 reads as Cp1252ToUtf8 does.
class KarTextDecoder {
 public:
  explicit KarTextDecoder(std::string_view encoding) : decoder_(encoding) {}
  std::string Lyric(std::string_view bytes);
  std::string Line(std::string_view bytes) { return decoder_.Decode(bytes); }

 private:
  TextDecoder decoder_;
};

}  // namespace cantorelle::kar
