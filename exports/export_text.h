#pragma once

// Pieces of the exported text files: texts kept on one line, and the clocks they are timed by.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace cantorelle::exports {

// Appends the parts in order.
void AppendAll(std::string& out, std::initializer_list<std::string_view> parts);

// A text on one line: line breaks and tabs become spaces.
std::string OneLine(std::string_view text);

// Whole centiseconds of a time, rounded to the nearest.
int64_t Centiseconds(double seconds);
// "mm:ss.xx" (minutes grow past 99 when they must).
std::string MinutesClock(int64_t centiseconds);
// "h:mm:ss.xx".
std::string HoursClock(int64_t centiseconds);

}  // namespace cantorelle::exports
