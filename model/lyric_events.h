#pragma once

// The lyrics of a song as the events a file holds: the one place that turns the lyric grid and
// its timed syllables into texts at ticks, for the karaoke writer, its read-back check, the
// exports and the tool's inspect.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/song.h"

namespace cantorelle {

// One lyric text at its tick, on its step.
struct LyricEvent {
  int32_t Step = 0;
  int64_t Tick = 0;
  std::string_view Text;  // a view into the grid: valid while the grid is unchanged
  bool AtStepStart = true;
};

// Every lyric of the grid in tick order: the syllables of a timed step at their own ticks,
// the text of any other non-empty step at its first tick (StepStartTick). A timed step whose
// text is no longer its syllables joined (the grid was written without the document), or whose
// ticks do not lie in the step in order, counts as a plain step.
// timed may be null: no step is timed.
std::vector<LyricEvent> LyricEventsOf(std::span<const std::string> text, const TimedSteps* timed,
                                      int32_t division);
inline std::vector<LyricEvent> LyricEventsOf(const LyricGrid& grid, int32_t division) {
  return LyricEventsOf(grid.Text, &grid.Timed, division);
}

// Whether two lanes hold the same lyric texts at the same ticks, as a file would hold them.
bool SameLyricEvents(const LyricGrid& a, const LyricGrid& b, int32_t division);

// Stores the syllables (in order, texts UTF-8) as the lyric of the step: Text[step] becomes
// their texts joined; they go to Timed unless they are a single syllable at the step's first
// tick, which the grid holds as it holds any lyric. Empty syllables show nothing and are left
// out; none at all empty the step.
void SetStepSyllables(LyricGrid& grid, int32_t division, int32_t step,
                      std::vector<TimedSyllable> syllables);

// The thin space (U+2009) that the score shows between the syllables of a timed step.
inline constexpr std::string_view kSyllableSpace = "\u2009";

// The lyric of a step as the score shows it: the syllables of a timed step joined with a thin
// space, any other step's text as it is; empty outside the grid.
std::string ScoreLyric(const LyricGrid& grid, int64_t step);

}  // namespace cantorelle
