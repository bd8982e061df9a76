/*
 * Reads one time in seconds per line and returns the times strictly ascending, each with its
 * one-based line number. ParseTapTimes trims and checks each line in turn and stops at the first
 * bad one with a message; blank lines are skipped but still counted.
 */
#include "lyrics/tap_times.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace cantorelle {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Dropping "\r" lets files with "\r\n" line ends parse, as the text is cut at "\n" alone.
std::string_view Trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The line's text for a message: quoted when it is short printable ASCII, else nothing.
std::string Shown(std::string_view text) {
  if (text.size() > 40) {
    return {};
  }
  for (const char c : text) {
    // Bytes beyond ASCII fail whether char is signed (negative) or unsigned (above 0x7E).
    if (c < 0x20 || c > 0x7E) {
      return {};
    }
  }
  return " \"" + std::string(text) + "\"";
}

std::string Seconds(double seconds) {
  char buffer[32];
  // The shortest form that reads back as the same double fits well within the buffer.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, seconds);
  return std::string(buffer, written.ptr) + " s";
}

}  // namespace

Result<std::vector<TapTime>> ParseTapTimes(std::string_view text) {
  using R = Result<std::vector<TapTime>>;
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::vector<TapTime> times;
  int32_t line = 0;
  while (!text.empty()) {
    ++line;
    const auto end = text.find('\n');
    const std::string_view field = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (field.empty()) {
      continue;
    }
    double seconds = 0;
    const auto [ptr, error] = std::from_chars(field.data(), field.data() + field.size(), seconds,
                                              std::chars_format::fixed);
    const std::string where = "line " + std::to_string(line) + ": ";
    // Parsing stops at the first unusable character, so "12.5x" and "1e3" leave ptr short of the
    // end. "inf" and "nan" do parse, and nan would slip through both comparisons below.
    if (error != std::errc() || ptr != field.data() + field.size() || !std::isfinite(seconds)) {
      return R::Failure(ErrorKind::Input, where + "the text" + Shown(field) +
                                              " is not a time in seconds (such as 12.5)");
    }
    if (seconds < 0) {
      return R::Failure(ErrorKind::Input,
                        where + "the time " + Seconds(seconds) + " lies before the play started");
    }
    if (!times.empty() && seconds <= times.back().Seconds) {
      return R::Failure(ErrorKind::Input, where + "the time " + Seconds(seconds) +
                                              " is not later than the one before it (" +
                                              Seconds(times.back().Seconds) + ")");
    }
    times.push_back({seconds, line});
  }
  return times;
}

}  // namespace cantorelle
