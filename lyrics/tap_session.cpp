/*
 * Places syllables one by one at the tapped steps and gives the result as changes against the
 * lyrics the session began with. The constructor queues the grid's lyrics and then the waiting
 * syllables; the number of taps is also the index of the next syllable, so a tap is a push onto
 * taps_ and taking it back is a pop. The steps in taps_ strictly ascend, which LyricAt's binary
 * search and Finish rely on. Finish works on copies and leaves the session as it was.
 */
#include "lyrics/tap_session.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace cantorelle {
namespace {

// The changes that turn the lyrics `before` into `after` (both ascending by step, each step
// once): every step of either whose text differs.
LyricChangeSet Difference(const std::vector<LyricChange>& before,
                          const std::vector<LyricChange>& after) {
  LyricChangeSet set;
  auto old = before.begin();
  auto now = after.begin();
  while (old != before.end() || now != after.end()) {
    // Walks both lists like a merge; a step found just in `before` gets an empty text. Before 4
    // "a", 8 "b" and after 4 "a", 6 "b" give 6 "b" and 8 "".
    if (now == after.end() || (old != before.end() && old->Step < now->Step)) {
      set.Changes.push_back({old->Step, std::string()});
      ++old;
    } else if (old == before.end() || now->Step < old->Step) {
      set.Changes.push_back(*now);
      ++now;
    } else {
      if (old->Text != now->Text) {
        set.Changes.push_back(*now);
      }
      ++old;
      ++now;
    }
  }
  return set;
}

}  // namespace

TapSession::TapSession(const LyricGrid& lyrics, int32_t startStep,
                       std::span<const int32_t> melodySteps, WaitingSyllables waiting,
                       int32_t snapSteps, GridLyrics gridLyrics)
    : gridSize_(static_cast<int32_t>(lyrics.Text.size())),
      snap_(std::max(snapSteps, 0)),
      clearsGrid_(gridLyrics == GridLyrics::Clear) {
  // The inner max keeps the upper bound from falling below 0 on an empty grid, since std::clamp
  // needs its bounds in order.
  start_ = std::clamp(startStep, 0, std::max(gridSize_ - 1, 0));
  const auto first = std::lower_bound(melodySteps.begin(), melodySteps.end(), start_);
  const auto last = std::lower_bound(first, melodySteps.end(), gridSize_);
  melody_.assign(first, last);
  for (int32_t step = start_; step < gridSize_; ++step) {
    const std::string& text = lyrics.Text[static_cast<std::size_t>(step)];
    if (text.empty()) {
      continue;
    }
    // Recorded in either mode: with Clear these lyrics are not queued, but Finish still needs them
    // to clear their steps.
    gridLyrics_.push_back({step, text});
    if (gridLyrics == GridLyrics::Tap) {
      syllables_.push_back({text, step});
    }
  }
  for (std::string& text : waiting) {
    if (!text.empty()) {
      syllables_.push_back({std::move(text), std::nullopt});
    }
  }
}

std::string_view TapSession::NextSyllable() const {
  return taps_.size() < syllables_.size() ? std::string_view(syllables_[taps_.size()].Text)
                                          : std::string_view();
}

// The view points into the given grid or into taps_, so a later Tap or Backspace can invalidate
// it.
std::string_view TapSession::LyricAt(const LyricGrid& lyrics, int32_t step) const {
  if (step < start_) {
    return step >= 0 && static_cast<std::size_t>(step) < lyrics.Text.size()
               ? std::string_view(lyrics.Text[static_cast<std::size_t>(step)])
               : std::string_view();
  }
  const auto tap = std::lower_bound(taps_.begin(), taps_.end(), step,
                                    [](const LyricChange& c, int32_t s) { return c.Step < s; });
  return tap != taps_.end() && tap->Step == step ? std::string_view(tap->Text) : std::string_view();
}

// The nearest melody note start within the snap distance of step, and not before earliest; the
// earlier of two equally near. The step itself when there is none.
int32_t TapSession::SnappedStep(int32_t step, int32_t earliest) const {
  if (snap_ == 0) {
    return step;
  }
  // 64-bit sums keep step plus or minus snap_ from overflowing.
  const int64_t low = std::max<int64_t>(int64_t{step} - snap_, earliest);
  const int64_t high = int64_t{step} + snap_;
  auto note = std::lower_bound(melody_.begin(), melody_.end(), low,
                               [](int32_t s, int64_t l) { return s < l; });
  std::optional<int32_t> best;
  for (; note != melody_.end() && *note <= high; ++note) {
    // The strict comparison keeps the earlier note: at step 10 with snap 2, notes 8 and 12 are
    // equally near and 8 wins. After a tap on 8, earliest is 9 and 12 is taken.
    if (!best || std::llabs(int64_t{*note} - step) < std::llabs(int64_t{*best} - step)) {
      best = *note;
    }
  }
  return best.value_or(step);
}

TapResult TapSession::Tap(int32_t step) {
  if (taps_.size() >= syllables_.size()) {
    return {TapOutcome::NoSyllableLeft, 0};
  }
  const int32_t earliest = taps_.empty() ? start_ : taps_.back().Step + 1;
  int32_t placed = SnappedStep(step, earliest);
  // Tested before the step is raised to earliest, which would otherwise pull every lead-in tap
  // onto the start step. With start 16, snap 2 and a note on 16, a tap at 14 lands on 16 and one
  // at 13 is refused.
  if (placed < start_) {
    return {TapOutcome::BeforeStart, 0};
  }
  placed = std::max(placed, earliest);
  if (placed >= gridSize_) {
    return {TapOutcome::PastEnd, 0};
  }
  taps_.push_back({placed, syllables_[taps_.size()].Text});
  return {TapOutcome::Placed, placed};
}

bool TapSession::Backspace() {
  if (taps_.empty()) {
    return false;
  }
  taps_.pop_back();
  return true;
}

// The positions an untapped syllable may take, after `step`: the melody's note starts and the
// steps the syllables came from, ascending, each once.
std::vector<int32_t> TapSession::PositionsAfter(int32_t step) const {
  // Ascending without a sort, because the constructor queues grid lyrics in step order and waiting
  // syllables have no origin. std::set_union needs both inputs sorted.
  std::vector<int32_t> origins;
  for (const Syllable& syllable : syllables_) {
    if (syllable.Origin && *syllable.Origin > step) {
      origins.push_back(*syllable.Origin);
    }
  }
  const auto notes = std::upper_bound(melody_.begin(), melody_.end(), step);
  std::vector<int32_t> positions;
  positions.reserve(origins.size() + static_cast<std::size_t>(melody_.end() - notes));
  std::set_union(notes, melody_.end(), origins.begin(), origins.end(),
                 std::back_inserter(positions));
  return positions;
}

TapSessionEnd TapSession::Finish() const {
  TapSessionEnd end;
  end.TapCount = TapCount();
  if (taps_.empty() && !clearsGrid_) {
    // Nothing tapped, nothing changed: the grid stays as it was and the waiting syllables wait.
    for (const Syllable& syllable : syllables_) {
      if (!syllable.Origin) {
        end.Waiting.push_back(syllable.Text);
      }
    }
    return end;
  }
  std::vector<LyricChange> placed = taps_;
  // Without taps, one before the start step, so that the start step itself can still be taken.
  int32_t after = taps_.empty() ? start_ - 1 : taps_.back().Step;
  const std::vector<int32_t> positions = PositionsAfter(after);
  auto position = positions.begin();
  for (std::size_t i = taps_.size(); i < syllables_.size(); ++i) {
    const Syllable& syllable = syllables_[i];
    // With lyrics "a", "b", "c" from 16, 20, 24, no later notes and "a" tapped at 22, "b" cannot
    // return to 20 and takes 24; "c" then finds 24 taken and waits.
    if (syllable.Origin && *syllable.Origin > after) {
      after = *syllable.Origin;
    } else {
      position = std::upper_bound(position, positions.end(), after);
      if (position == positions.end()) {
        // The positions include every origin after the last tap, so when none is left, no later
        // syllable can return to its own step either.
        for (; i < syllables_.size(); ++i) {
          end.Waiting.push_back(syllables_[i].Text);
        }
        break;
      }
      after = *position;
    }
    placed.push_back({after, syllable.Text});
  }
  end.Changes = Difference(gridLyrics_, placed);
  return end;
}

}  // namespace cantorelle
