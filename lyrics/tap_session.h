#pragma once

// Tap to sync: the syllables placed one by one, each at the step sounding when the user taps,
// while the song plays. The session is pure: it is told the step of each tap and gives, at the
// end, the whole session as one change set (one undoable edit of the document).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/lyric_changes.h"
#include "lyrics/lyrics_flow.h"
#include "model/song.h"

namespace cantorelle {

// A tap goes to the nearest melody note start within this many steps (0: no snapping).
inline constexpr int32_t kDefaultSnapSteps = 2;

// The caption of the session's edit.
inline constexpr const char* kTapSyncCaption = "Tap Sync";

// What becomes of the lyrics at and after the start step.
enum class GridLyrics : uint8_t {
  Tap,    // they are the first syllables to place, in order (the window's Tap Sync)
  Clear,  // they are cleared and only the waiting syllables are placed (the tool's --syllables)
};

enum class TapOutcome : uint8_t {
  Placed,
  NoSyllableLeft,  // every syllable is placed
  BeforeStart,     // the tap lies before the start step (during the lead-in): nothing placed
  PastEnd,         // no free step is left in the song after the last tap
};

struct TapResult {
  TapOutcome Outcome = TapOutcome::Placed;
  int32_t Step = 0;  // where the syllable went, when placed
};

// The end of a session.
struct TapSessionEnd {
  // Every change of the lyrics from the start step on, against the grid the session began
  // with: apply it as SetLyrics{kTapSyncCaption, ...}, one step of the document.
  LyricChangeSet Changes;
  // The untapped syllables that found no step: they wait, in order, to be placed later.
  WaitingSyllables Waiting;
  int32_t TapCount = 0;
};

// The rules of a session:
//  - The syllables to place are the grid's lyrics at and after the start step, in order (unless
//    GridLyrics::Clear), then the waiting syllables. They leave the grid as tapping starts: the
//    score shows, from the start step on, only the taps (LyricAt).
//  - Tap(step) places the next syllable. With snapping, it goes to the nearest melody note start
//    within the snap distance of the step instead; of two notes equally near, the earlier (a tap
//    comes late rather than early). Syllables keep their order and never share a step: only
//    steps after the last tap are taken, so a tap on or before the last tap's step (two quick
//    taps in one step, or a tap that snapping would put back) goes to the next free step, the
//    one after the last tap. A tap before the start step (the lead-in) is refused unless
//    snapping brings it onto a note start at or after it; so is one with no step of the song
//    left.
//  - Backspace() takes the last tap back; its syllable is the next to tap again.
//  - Finish(): the untapped syllables are never lost. In order, each goes back to the step it
//    came from when that lies after the last tap and after the syllable placed before it;
//    otherwise (its step is taken or passed, or it was waiting) to the first position after the
//    syllable placed before it, the positions being the melody's note starts and the steps the
//    session's grid lyrics came from. Those for which no position is left stay waiting. A
//    session without a tap changes nothing (no edit), and its waiting syllables stay waiting;
//    unless it clears the grid's lyrics, when the syllables go onto the melody's note starts
//    from the start step on, as a flow would place them.
class TapSession {
 public:
  // melodySteps: ascending distinct steps (MelodySteps); those outside the grid are not used.
  // The start step is clamped into the grid.
  TapSession(const LyricGrid& lyrics, int32_t startStep, std::span<const int32_t> melodySteps,
             WaitingSyllables waiting, int32_t snapSteps = kDefaultSnapSteps,
             GridLyrics gridLyrics = GridLyrics::Tap);

  int32_t StartStep() const { return start_; }
  int32_t SyllableCount() const { return static_cast<int32_t>(syllables_.size()); }
  int32_t TapCount() const { return static_cast<int32_t>(taps_.size()); }

  // The syllable the next tap places, for the lyric box; empty when every one is placed.
  std::string_view NextSyllable() const;
  // The placed taps in order (ascending steps), for painting.
  const std::vector<LyricChange>& Taps() const { return taps_; }
  // What the score shows at a step while tapping: the grid's lyric before the start step, the
  // tap's from it on (empty where none).
  std::string_view LyricAt(const LyricGrid& lyrics, int32_t step) const;

  TapResult Tap(int32_t step);
  // False when there is no tap to take back.
  bool Backspace();

  TapSessionEnd Finish() const;

 private:
  struct Syllable {
    std::string Text;
    std::optional<int32_t> Origin;  // the grid step it came from; none for a waiting syllable
  };

  int32_t SnappedStep(int32_t step, int32_t earliest) const;
  std::vector<int32_t> PositionsAfter(int32_t step) const;

  int32_t start_ = 0;
  int32_t gridSize_ = 0;
  int32_t snap_ = kDefaultSnapSteps;
  bool clearsGrid_ = false;
  std::vector<int32_t> melody_;          // at and after the start step, inside the grid
  std::vector<Syllable> syllables_;      // in the order they are placed
  std::vector<LyricChange> gridLyrics_;  // the grid's lyrics from the start step on, as begun
  std::vector<LyricChange> taps_;
};

}  // namespace cantorelle
