/*
 * Prepares the pieces of text and the clock readings that exports are built from. A time is first
 * rounded by Centiseconds, and the clocks only split that whole number.
 */
#include "exports/export_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cantorelle::exports {

void AppendAll(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    out.append(part);
  }
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n' || c == '\t') {
      c = ' ';
    }
  }
  return out;
}

int64_t Centiseconds(double seconds) {
  // A negative time counts as 0. Rounding before the split lets it carry: 59.999 s gives 6000,
  // shown as "01:00.00", not "00:60.00".
  return std::llround(std::max(0.0, seconds) * 100.0);
}

std::string MinutesClock(int64_t centiseconds) {
  char text[32];
  // 6544 centiseconds give "01:05.44".
  std::snprintf(
      text, sizeof text, "%02lld:%02lld.%02lld", static_cast<long long>(centiseconds / 6000),
      static_cast<long long>(centiseconds / 100 % 60), static_cast<long long>(centiseconds % 100));
  return text;
}

std::string HoursClock(int64_t centiseconds) {
  char text[40];
  std::snprintf(
      text, sizeof text, "%lld:%02lld:%02lld.%02lld", static_cast<long long>(centiseconds / 360000),
      static_cast<long long>(centiseconds / 6000 % 60),
      static_cast<long long>(centiseconds / 100 % 60), static_cast<long long>(centiseconds % 100));
  return text;
}

}  // namespace cantorelle::exports
