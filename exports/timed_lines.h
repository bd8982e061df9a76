#pragma once

// What every export starts from: the karaoke lines of the song with the time of each syllable.

#include <cstdint>
#include <string>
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

}  // namespace cantorelle::exports
