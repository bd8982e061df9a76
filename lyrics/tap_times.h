#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// One tap of a times file, and the line it stands on (one-based), for messages.
struct TapTime {
  double Seconds = 0;
  int32_t Line = 0;
};

// The times file of `cantorelle-kar tap`: one time a line, in seconds as a decimal number
// ("12", "12.5", ".5"), each later than the one before. A UTF-8 byte order mark at the start,
// CRLF line ends, spaces and tabs around a time and blank lines are accepted. A failure's
// message names the line and the reason.
Result<std::vector<TapTime>> ParseTapTimes(std::string_view text);

}  // namespace cantorelle
