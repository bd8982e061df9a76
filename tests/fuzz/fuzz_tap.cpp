// Any bytes, read as a times file of the tap command and as a run of taps, take-backs and nudges
// on a small song: the times parse or fail with a message, and ascend when they parse; a session
// never places two syllables on one step nor outside the song, and at its end every syllable is
// in the grid or waiting, in its order; a nudge moves lyrics without losing or reordering any.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/lyric_nudge.h"
#include "lyrics/tap_session.h"
#include "lyrics/tap_times.h"

namespace {

using namespace cantorelle;

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The grid after the changes, which must be ascending, each step once, inside the grid.
LyricGrid Applied(LyricGrid grid, const LyricChangeSet& set) {
  int32_t previous = -1;
  for (const LyricChange& change : set.Changes) {
    Require(change.Step > previous && change.Step < static_cast<int32_t>(grid.Text.size()));
    previous = change.Step;
    grid.Text[static_cast<std::size_t>(change.Step)] = change.Text;
  }
  return grid;
}

std::vector<std::string> LyricsFrom(const LyricGrid& grid, int32_t from) {
  std::vector<std::string> texts;
  for (std::size_t step = static_cast<std::size_t>(std::max(from, 0)); step < grid.Text.size();
       ++step) {
    if (!grid.Text[step].empty()) {
      texts.push_back(grid.Text[step]);
    }
  }
  return texts;
}

void CheckTimes(std::string_view text) {
  const auto times = ParseTapTimes(text);
  if (!times) {
    Require(!times.Message().empty());
    return;
  }
  for (std::size_t i = 1; i < times->size(); ++i) {
    Require(times.Value()[i].Seconds > times.Value()[i - 1].Seconds);
  }
}

void CheckSession(std::span<const uint8_t> bytes) {
  if (bytes.size() < 3) {
    return;
  }
  LyricGrid grid;
  grid.Text.resize(1 + bytes[0] % 64);
  std::vector<int32_t> melody;
  for (int32_t step = 0; step < static_cast<int32_t>(grid.Text.size()); ++step) {
    if ((bytes[1] >> (step % 8)) & 1) {
      melody.push_back(step);
    }
    if (step % 3 == bytes[2] % 3) {
      grid.Text[static_cast<std::size_t>(step)] = "s" + std::to_string(step);
    }
  }
  const int32_t start = bytes[0] / 4 % static_cast<int32_t>(grid.Text.size());
  const WaitingSyllables waiting{"w1", "w2", "w3"};
  const GridLyrics mode = bytes[2] & 0x80 ? GridLyrics::Clear : GridLyrics::Tap;
  TapSession session(grid, start, melody, waiting, bytes[2] / 8 % 4, mode);
  std::vector<std::string> syllables =
      mode == GridLyrics::Tap ? LyricsFrom(grid, start) : std::vector<std::string>();
  syllables.insert(syllables.end(), waiting.begin(), waiting.end());
  Require(session.SyllableCount() == static_cast<int32_t>(syllables.size()));

  for (std::size_t i = 3; i < bytes.size(); ++i) {
    if (bytes[i] == 0xFF) {
      session.Backspace();
    } else if (bytes[i] >= 0xF0) {
      const LyricGrid& shown = grid;
      const NudgeDirection direction =
          bytes[i] & 1 ? NudgeDirection::Later : NudgeDirection::Earlier;
      const int32_t cursor = bytes[i] % static_cast<int32_t>(shown.Text.size());
      for (const LyricNudge& nudge :
           {NudgeLyric(shown, cursor, direction), NudgeLyricsFrom(shown, cursor, direction)}) {
        Require(LyricsFrom(Applied(shown, nudge.Changes), 0) == LyricsFrom(shown, 0));
      }
    } else {
      const TapResult result = session.Tap(bytes[i] - 0x20);
      if (result.Outcome == TapOutcome::Placed) {
        Require(result.Step >= start && result.Step < static_cast<int32_t>(grid.Text.size()));
      }
    }
    const auto& taps = session.Taps();
    for (std::size_t t = 0; t < taps.size(); ++t) {
      Require(taps[t].Text == syllables[t]);
      Require(t == 0 || taps[t].Step > taps[t - 1].Step);
    }
  }
  const TapSessionEnd end = session.Finish();
  const LyricGrid after = Applied(grid, end.Changes);
  for (int32_t step = 0; step < start; ++step) {
    Require(after.Text[static_cast<std::size_t>(step)] ==
            grid.Text[static_cast<std::size_t>(step)]);
  }
  std::vector<std::string> kept = LyricsFrom(after, start);
  kept.insert(kept.end(), end.Waiting.begin(), end.Waiting.end());
  Require(kept == syllables);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  CheckTimes({reinterpret_cast<const char*>(data), size});
  CheckSession(bytes);
  return 0;
}
