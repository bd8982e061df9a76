/*
 * Checks moving lyrics one step earlier or later, either the one at the cursor (NudgeLyric) or all
 * from the cursor on as a block (NudgeLyricsFrom). Both return a list of changes and the new
 * cursor; Applied plays the list onto a copy of the grid, and the outcome is compared as a map
 * from step to text. A move that is not possible must give an empty list and leave the cursor
 * where it was.
 */
#include "lyrics/lyric_nudge.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace cantorelle {
namespace {

using Placed = std::map<int32_t, std::string>;

// A grid of 10 steps (0..9).
LyricGrid Grid(const Placed& lyrics) {
  LyricGrid grid;
  grid.Text.resize(10);
  for (const auto& [step, text] : lyrics) {
    grid.Text[static_cast<std::size_t>(step)] = text;
  }
  return grid;
}

Placed Applied(LyricGrid grid, const LyricChangeSet& set) {
  // Starts below the first step, so that a change on step 0 also counts as ascending.
  int32_t previous = -1;
  for (const LyricChange& change : set.Changes) {
    EXPECT_GT(change.Step, previous) << "steps ascending, each once";
    // Steps strictly ascend, so this compares with the text from before the whole set. Moving "b"
    // from step 5 to 4 takes two changes: 4 becomes "b", then 5 becomes empty.
    EXPECT_NE(grid.Text[static_cast<std::size_t>(change.Step)], change.Text);
    previous = change.Step;
    grid.Text[static_cast<std::size_t>(change.Step)] = change.Text;
  }
  // Empty steps are left out, so a step that was cleared equals one that never had a lyric.
  Placed placed;
  for (std::size_t step = 0; step < grid.Text.size(); ++step) {
    if (!grid.Text[step].empty()) {
      placed[static_cast<int32_t>(step)] = grid.Text[step];
    }
  }
  return placed;
}

constexpr NudgeDirection kEarlier = NudgeDirection::Earlier;
constexpr NudgeDirection kLater = NudgeDirection::Later;

struct NudgeCase {
  const char* name;
  Placed before;
  int32_t cursor;
  NudgeDirection direction;
  Placed after;  // equal to before: nothing moves
  int32_t cursorAfter;
};

TEST(LyricNudgeTest, OneLyricMovesOneStepButNotOntoAnother) {
  const std::vector<NudgeCase> cases = {
      {"earlier", {{3, "a"}, {5, "b"}}, 5, kEarlier, {{3, "a"}, {4, "b"}}, 4},
      {"later", {{3, "a"}, {5, "b"}}, 3, kLater, {{4, "a"}, {5, "b"}}, 4},
      {"not onto the lyric before", {{3, "a"}, {4, "b"}}, 4, kEarlier, {{3, "a"}, {4, "b"}}, 4},
      {"not onto the lyric after", {{3, "a"}, {4, "b"}}, 3, kLater, {{3, "a"}, {4, "b"}}, 3},
      {"not before the first step", {{0, "a"}}, 0, kEarlier, {{0, "a"}}, 0},
      {"not past the last step", {{9, "a"}}, 9, kLater, {{9, "a"}}, 9},
      {"no lyric at the cursor", {{3, "a"}}, 2, kLater, {{3, "a"}}, 2},
      {"a cursor outside the song", {{3, "a"}}, 12, kEarlier, {{3, "a"}}, 12},
  };
  for (const NudgeCase& c : cases) {
    const LyricNudge nudge = NudgeLyric(Grid(c.before), c.cursor, c.direction);
    EXPECT_EQ(Applied(Grid(c.before), nudge.Changes), c.after) << c.name;
    // A refused move must give no changes at all, not changes that write the old texts again.
    EXPECT_EQ(nudge.Changes.Empty(), c.before == c.after) << c.name;
    EXPECT_EQ(nudge.Cursor, c.cursorAfter) << c.name;
  }
}

TEST(LyricNudgeTest, TheLyricsFromTheCursorOnMoveTogether) {
  // The block moves as a whole or not at all: with lyrics on 3 and 9, "later" would push the
  // second one past the last step, 9, so the first stays too, although step 4 is free. Lyrics
  // within the block do not stop each other: 3 and 4 become 4 and 5. A cursor on an empty step
  // stays there while the lyrics after it move.
  const std::vector<NudgeCase> cases = {
      {"later",
       {{1, "x"}, {3, "a"}, {4, "b"}, {7, "c"}},
       3,
       kLater,
       {{1, "x"}, {4, "a"}, {5, "b"}, {8, "c"}},
       4},
      {"earlier",
       {{1, "x"}, {3, "a"}, {4, "b"}, {7, "c"}},
       3,
       kEarlier,
       {{1, "x"}, {2, "a"}, {3, "b"}, {6, "c"}},
       2},
      {"from an empty cursor step: the lyrics after it",
       {{1, "x"}, {4, "b"}, {7, "c"}},
       2,
       kEarlier,
       {{1, "x"}, {3, "b"}, {6, "c"}},
       2},
      {"not onto the lyric before the cursor",
       {{2, "x"}, {3, "a"}, {7, "c"}},
       3,
       kEarlier,
       {{2, "x"}, {3, "a"}, {7, "c"}},
       3},
      {"not before the first step", {{0, "a"}, {5, "b"}}, 0, kEarlier, {{0, "a"}, {5, "b"}}, 0},
      {"never a lyric dropped past the end",
       {{3, "a"}, {9, "b"}},
       3,
       kLater,
       {{3, "a"}, {9, "b"}},
       3},
      {"no lyric from the cursor on", {{3, "a"}}, 4, kLater, {{3, "a"}}, 4},
  };
  for (const NudgeCase& c : cases) {
    const LyricNudge nudge = NudgeLyricsFrom(Grid(c.before), c.cursor, c.direction);
    EXPECT_EQ(Applied(Grid(c.before), nudge.Changes), c.after) << c.name;
    EXPECT_EQ(nudge.Changes.Empty(), c.before == c.after) << c.name;
    EXPECT_EQ(nudge.Cursor, c.cursorAfter) << c.name;
  }
}

}  // namespace
}  // namespace cantorelle
