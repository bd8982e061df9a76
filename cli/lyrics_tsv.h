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
// a carriage return before the line feed included). Lines are split on "\n" only; a final "\n"
// ends the last line, and empty lines are passed over. A later line for the same step replaces
// the earlier one. Every text must be writable to a karaoke file: valid UTF-8 of characters
// that windows-1252 holds, at most 255 of them. A failure names the line and the step.
Result<std::vector<LyricLine>> ParseLyricsTsv(std::string_view content, int32_t length);

}  // namespace cantorelle
