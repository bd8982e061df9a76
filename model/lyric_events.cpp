/*
 * Turns a lyric grid into a tick-ordered list of texts and writes syllables back into the grid.
 * Text holds one string per step and Timed holds syllables for some steps; a Timed entry counts as
 * events only while its ticks fit the step and its joined texts equal Text. Storing syllables
 * therefore updates both together, and comparing two grids goes through their event lists.
 */
#include "model/lyric_events.h"

#include <algorithm>
#include <utility>

namespace cantorelle {
namespace {

// Whether the syllables lie in their step, in tick order: only such a record is the step's.
bool InStep(const std::vector<TimedSyllable>& syllables, int64_t start, int64_t next) {
  // Equal ticks pass, and the step's end is excluded: for a step from 0 to 120, ticks 0, 60, 60
  // pass, while 60, 30 or a tick of 120 fail.
  int64_t last = start;
  for (const TimedSyllable& syllable : syllables) {
    if (syllable.Tick < last || syllable.Tick >= next) {
      return false;
    }
    last = syllable.Tick;
  }
  return true;
}

std::string Joined(const std::vector<TimedSyllable>& syllables) {
  std::string text;
  for (const TimedSyllable& syllable : syllables) {
    text += syllable.Text;
  }
  return text;
}

}  // namespace

std::vector<LyricEvent> LyricEventsOf(std::span<const std::string> text, const TimedSteps* timed,
                                      int32_t division) {
  std::vector<LyricEvent> events;
  // Walks the steps and the timed entries side by side, which relies on the entries being ordered
  // by step; entries of empty steps are passed over.
  auto next = timed != nullptr ? timed->begin() : TimedSteps::const_iterator();
  const auto end = timed != nullptr ? timed->end() : TimedSteps::const_iterator();
  for (std::size_t s = 0; s < text.size(); ++s) {
    const auto step = static_cast<int32_t>(s);
    while (next != end && next->first < step) {
      ++next;
    }
    if (text[s].empty()) {
      continue;
    }
    const int64_t start = StepStartTick(division, step);
    // The sum is taken in 64 bits so that the step after the last one cannot overflow. An entry
    // with no syllables joins to an empty text, so it never matches here and the step stays plain.
    if (next != end && next->first == step &&
        InStep(next->second, start, StepStartTick(division, int64_t{step} + 1)) &&
        Joined(next->second) == text[s]) {
      for (const TimedSyllable& syllable : next->second) {
        events.push_back({step, syllable.Tick, syllable.Text, syllable.Tick == start});
      }
    } else {
      events.push_back({step, start, text[s], true});
    }
  }
  return events;
}

bool SameLyricEvents(const LyricGrid& a, const LyricGrid& b, int32_t division) {
  const std::vector<LyricEvent> x = LyricEventsOf(a, division);
  const std::vector<LyricEvent> y = LyricEventsOf(b, division);
  // Step and AtStepStart are left out, so a grid that times a lone syllable at its step's first
  // tick equals one holding it as plain text.
  return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                    [](const LyricEvent& p, const LyricEvent& q) {
                      return p.Tick == q.Tick && p.Text == q.Text;
                    });
}

void SetStepSyllables(LyricGrid& grid, int32_t division, int32_t step,
                      std::vector<TimedSyllable> syllables) {
  if (step < 0 || static_cast<std::size_t>(step) >= grid.Text.size()) {
    return;
  }
  // Done before the plain test, so that an empty syllable beside one at the first tick does not
  // make the step timed.
  std::erase_if(syllables, [](const TimedSyllable& syllable) { return syllable.Text.empty(); });
  grid.Text[static_cast<std::size_t>(step)] = Joined(syllables);
  const bool plain = syllables.empty() || (syllables.size() == 1 &&
                                           syllables.front().Tick == StepStartTick(division, step));
  if (plain) {
    // A former timed entry must go, or it would linger beside the new text.
    grid.Timed.erase(step);
  } else {
    grid.Timed[step] = std::move(syllables);
  }
}

std::string ScoreLyric(const LyricGrid& grid, int64_t step) {
  if (step < 0 || step >= static_cast<int64_t>(grid.Text.size())) {
    return {};
  }
  const auto timed = grid.Timed.find(static_cast<int32_t>(step));
  if (timed == grid.Timed.end()) {
    return grid.Text[static_cast<std::size_t>(step)];
  }
  std::string shown;
  for (const TimedSyllable& syllable : timed->second) {
    // Testing both sides keeps an empty syllable from adding a space: "la", "", "lu" gets a single
    // one.
    if (!shown.empty() && !syllable.Text.empty()) {
      shown += kSyllableSpace;
    }
    shown += syllable.Text;
  }
  return shown;
}

}  // namespace cantorelle
