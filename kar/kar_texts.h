#pragma once

// Texts shared by the karaoke reader and writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cantorelle::kar {

// The information text that names the program that wrote the file. The writer puts it into
// every file behind "@I"; the reader never takes it as a file-info line.
inline constexpr std::string_view kMarkerText = "Lyrics entered with Cantorelle Creator 1.0";

// start + the path in upper case (UpperCasePath) + middle + ".  It is not a valid Karaoke
// file.", the form of every message of the karaoke reader.
std::string InvalidKaraokeMessage(std::string_view start, std::string_view path,
                                  std::string_view middle = {});

// The windows-1252 bytes of a UTF-8 text, or, when it cannot be stored so, a description of
// the first character that windows-1252 cannot hold (such as "☃" (U+2603)).
struct EncodedText {
  std::optional<std::string> Bytes;
  std::string Unstorable;
};
EncodedText EncodeCp1252(std::string_view utf8);

}  // namespace cantorelle::kar
