#pragma once

// What every export starts from: the karaoke lines of the song with the time of each syllable,
// and the clock formats of the text files.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kar/karaoke_lines.h"
#include "model/result.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

struct TimedSyllable {
  int32_t Step = 0;
  double Seconds = 0;
  std::string Text;  // the shown text, on one line
};

struct TimedLine {
  std::vector<TimedSyllable> Syllables;  // never empty
  bool StartsParagraph = false;
};

// The lines of the song with their times; fails with a message when the song has no lyrics.
Result<std::vector<TimedLine>> TimedLinesOf(const Song& song, const TempoMap& tempo);

// A song information line (0 title, 1 artist) on one line, empty when it has no text.
std::string InfoLine(const Song& song, int index);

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
