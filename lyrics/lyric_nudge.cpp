/*
 * Works out the changes that move lyrics by one step, without touching the grid itself. NudgeLyric
 * moves the single text under the cursor and NudgeLyricsFrom the whole tail of the song. Both
 * start from a result with no changes and the old cursor, and return it as it is when the move is
 * not possible.
 */
#include "lyrics/lyric_nudge.h"

#include <string>
#include <vector>

namespace cantorelle {
namespace {

bool InGrid(const LyricGrid& lyrics, int64_t step) {
  return step >= 0 && step < static_cast<int64_t>(lyrics.Text.size());
}

const std::string& TextAt(const LyricGrid& lyrics, int32_t step) {
  return lyrics.Text[static_cast<std::size_t>(step)];
}

}  // namespace

LyricNudge NudgeLyric(const LyricGrid& lyrics, int32_t cursor, NudgeDirection direction) {
  LyricNudge nudge;
  nudge.Cursor = cursor;
  // The enum's values, -1 and 1, serve as the offset; 64 bits keep a cursor at the end of the
  // int32_t range from overflowing.
  const int64_t target = int64_t{cursor} + static_cast<int8_t>(direction);
  if (!InGrid(lyrics, cursor) || TextAt(lyrics, cursor).empty() || !InGrid(lyrics, target) ||
      !TextAt(lyrics, static_cast<int32_t>(target)).empty()) {
    return nudge;
  }
  const auto to = static_cast<int32_t>(target);
  LyricChange moved{to, TextAt(lyrics, cursor)};
  LyricChange cleared{cursor, std::string()};
  // A change set runs in ascending step order, and the target comes before the cursor only when
  // moving earlier.
  nudge.Changes.Changes = direction == NudgeDirection::Earlier
                              ? std::vector<LyricChange>{std::move(moved), std::move(cleared)}
                              : std::vector<LyricChange>{std::move(cleared), std::move(moved)};
  nudge.Cursor = to;
  return nudge;
}

LyricNudge NudgeLyricsFrom(const LyricGrid& lyrics, int32_t cursor, NudgeDirection direction) {
  LyricNudge nudge;
  nudge.Cursor = cursor;
  if (!InGrid(lyrics, cursor)) {
    return nudge;
  }
  const auto size = static_cast<int32_t>(lyrics.Text.size());
  int32_t first = cursor;
  while (first < size && TextAt(lyrics, first).empty()) {
    ++first;
  }
  if (first == size) {
    return nudge;
  }
  int32_t last = size - 1;
  while (TextAt(lyrics, last).empty()) {
    --last;
  }
  const bool earlier = direction == NudgeDirection::Earlier;
  if (earlier ? (first == 0 || !TextAt(lyrics, first - 1).empty()) : last == size - 1) {
    return nudge;
  }
  // The steps first - 1 .. last (earlier) or first .. last + 1 (later) each take the text of
  // their neighbour on the far side.
  const int32_t from = earlier ? first - 1 : first;
  const int32_t to = earlier ? last : last + 1;
  // Each step takes its text from the unchanged grid, so no text is overwritten while it is still
  // needed. Moving later with "b" and "c" at steps 2 and 3, step 2 is cleared, 3 takes "b" and 4
  // takes "c".
  for (int32_t step = from; step <= to; ++step) {
    const int32_t source = earlier ? step + 1 : step - 1;
    const bool sourceMoves = source >= first && source <= last;
    const std::string& text = sourceMoves ? TextAt(lyrics, source) : std::string();
    if (text != TextAt(lyrics, step)) {
      nudge.Changes.Changes.push_back({step, text});
    }
  }
  if (!TextAt(lyrics, cursor).empty()) {
    nudge.Cursor = cursor + static_cast<int8_t>(direction);
  }
  return nudge;
}

}  // namespace cantorelle
