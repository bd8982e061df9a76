#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// One lyric of a lyrics file.
struct LyricLine {
  int32_t Step = 0;
  std::string Text;  // UTF-8, exactly as in the file
};

// A lyrics file holds one lyric a line, "step<TAB>text", in UTF-8. The step is a decimal number
// 0..length; the text is everything after the first tab, kept exactly (spaces, further tabs and
// a carriage return inside it included). Lines end in "\n" or "\r\n", the carriage return of the
// latter not being part of the text; a final line break ends the last line, empty lines are
// passed over, and a UTF-8 byte-order mark at the start of the file is not part of its first
// line. A step given on two lines is refused, naming both. Every text must be writable to a karaoke
// file: valid UTF-8 of characters that the file's text encoding (a listed name) holds, at most 255
// of them. A failure names the line and the step.
Result<std::vector<LyricLine>> ParseLyricsTsv(std::string_view content, int32_t length,
                                              std::string_view encoding = "windows-1252");

}  // namespace cantorelle
