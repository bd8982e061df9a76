#include "lyrics/tap_session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace cantorelle {
namespace {

using Placed = std::map<int32_t, std::string>;

// A grid of 30 steps (0..29) holding the given lyrics.
LyricGrid Grid(const Placed& lyrics) {
  LyricGrid grid;
  grid.Text.resize(30);
  for (const auto& [step, text] : lyrics) {
    grid.Text[static_cast<std::size_t>(step)] = text;
  }
  return grid;
}

// The grid after the change set, checked to be a proper set: ascending steps, each once, each
// changing its step.
Placed Applied(LyricGrid grid, const LyricChangeSet& set) {
  int32_t previous = -1;
  for (const LyricChange& change : set.Changes) {
    EXPECT_GT(change.Step, previous) << "steps ascending, each once";
    EXPECT_NE(grid.Text[static_cast<std::size_t>(change.Step)], change.Text)
        << "a change that changes nothing at step " << change.Step;
    previous = change.Step;
    grid.Text[static_cast<std::size_t>(change.Step)] = change.Text;
  }
  Placed placed;
  for (std::size_t step = 0; step < grid.Text.size(); ++step) {
    if (!grid.Text[step].empty()) {
      placed[static_cast<int32_t>(step)] = grid.Text[step];
    }
  }
  return placed;
}

const std::vector<int32_t> kMelody{4, 8, 9, 16, 20, 22, 26};

TEST(TapSessionTest, SnapsToTheNearestNoteStartWithinTheDistance) {
  struct Case {
    int32_t snap;
    int32_t tap;
    int32_t placed;
  };
  for (const Case& c : {
           Case{2, 5, 4},    // one step after a note
           Case{2, 7, 8},    // one step before a note
           Case{2, 6, 4},    // two steps from 4 and from 8: the earlier
           Case{2, 10, 9},   // 9 is nearer than 8
           Case{2, 12, 12},  // far from every note: where tapped
           Case{2, 18, 16},  // 16 and 20 both two away: the earlier
           Case{0, 5, 5},    // no snapping
           Case{3, 12, 9},   // a wider distance reaches 9
           Case{2, 29, 29},  // the song's last step
       }) {
    TapSession session(Grid({}), 0, kMelody, {"la"}, c.snap);
    const TapResult result = session.Tap(c.tap);
    ASSERT_EQ(result.Outcome, TapOutcome::Placed) << "tap " << c.tap;
    EXPECT_EQ(result.Step, c.placed) << "snap " << c.snap << ", tap " << c.tap;
    EXPECT_EQ(session.Taps(), (std::vector<LyricChange>{{c.placed, "la"}}));
  }
}

TEST(TapSessionTest, SyllablesKeepTheirOrderAndNeverShareAStep) {
  TapSession session(Grid({}), 0, kMelody, {"a", "b", "c", "d", "e", "f"});
  // Two taps in one step: the second goes to the next free step.
  EXPECT_EQ(session.Tap(12).Step, 12);
  EXPECT_EQ(session.Tap(12).Step, 13);
  EXPECT_EQ(session.Tap(14).Step, 16);
  // A tap before the last tap's (snapped) step goes to the step after it.
  EXPECT_EQ(session.Tap(15).Step, 17);
  // A tap earlier than the last one (a late key event) still goes after it.
  EXPECT_EQ(session.Tap(3).Step, 18);
  EXPECT_EQ(session.Tap(21).Step, 20);
  EXPECT_EQ(session.Tap(24).Outcome, TapOutcome::NoSyllableLeft);
  EXPECT_EQ(session.TapCount(), 6);
  EXPECT_EQ(session.NextSyllable(), "");
}

TEST(TapSessionTest, TapsBeforeTheStartOrPastTheEndAreRefused) {
  TapSession session(Grid({}), 10, kMelody, {"a", "b", "c"});
  EXPECT_EQ(session.Tap(5).Outcome, TapOutcome::BeforeStart);  // the lead-in
  EXPECT_EQ(session.Tap(8).Outcome, TapOutcome::BeforeStart);
  EXPECT_EQ(session.Tap(30).Outcome, TapOutcome::PastEnd);  // after the grid
  EXPECT_EQ(session.TapCount(), 0);
  // The note at 9 lies before the start: a tap on the start step is not snapped back to it.
  EXPECT_EQ(session.Tap(10).Step, 10);
  EXPECT_EQ(session.Tap(29).Step, 29);
  EXPECT_EQ(session.Tap(29).Outcome, TapOutcome::PastEnd);  // no free step left
  EXPECT_EQ(session.TapCount(), 2);
  EXPECT_EQ(session.NextSyllable(), "c");
}

TEST(TapSessionTest, PlacesTheGridsLyricsFromTheStartThenTheWaitingOnes) {
  const LyricGrid grid = Grid({{2, "Twin"}, {4, "kle"}, {8, " twin"}, {16, "kle"}});
  TapSession session(grid, 4, kMelody, {"/lit", "tle"});
  EXPECT_EQ(session.StartStep(), 4);
  EXPECT_EQ(session.SyllableCount(), 5);
  EXPECT_EQ(session.NextSyllable(), "kle");
  // The lyrics from the start step on have left the score; the one before it stays.
  EXPECT_EQ(session.LyricAt(grid, 2), "Twin");
  EXPECT_EQ(session.LyricAt(grid, 4), "");
  EXPECT_EQ(session.LyricAt(grid, 8), "");
  std::vector<std::string> placed;
  for (const int32_t step : {5, 12, 14, 19, 25}) {
    ASSERT_EQ(session.Tap(step).Outcome, TapOutcome::Placed);
    placed.emplace_back(session.LyricAt(grid, session.Taps().back().Step));
  }
  EXPECT_EQ(placed, (std::vector<std::string>{"kle", " twin", "kle", "/lit", "tle"}));
  const TapSessionEnd end = session.Finish();
  EXPECT_EQ(end.TapCount, 5);
  EXPECT_TRUE(end.Waiting.empty());
  EXPECT_EQ(Applied(grid, end.Changes), (Placed{{2, "Twin"},
                                                {4, "kle"},  // snapped from 5
                                                {12, " twin"},
                                                {16, "kle"},  // snapped from 14
                                                {20, "/lit"},
                                                {26, "tle"}}));
}

TEST(TapSessionTest, BackspaceTakesTheLastTapBack) {
  TapSession session(Grid({}), 0, kMelody, {"a", "b", "c"}, 0);
  session.Tap(3);
  session.Tap(6);
  EXPECT_EQ(session.NextSyllable(), "c");
  EXPECT_TRUE(session.Backspace());
  EXPECT_EQ(session.NextSyllable(), "b");
  EXPECT_EQ(session.Taps(), (std::vector<LyricChange>{{3, "a"}}));
  // The step taken back is free again, and the syllable goes wherever it is tapped now.
  EXPECT_EQ(session.Tap(4).Step, 4);
  EXPECT_EQ(session.Tap(5).Step, 5);
  EXPECT_TRUE(session.Backspace());
  EXPECT_TRUE(session.Backspace());
  EXPECT_TRUE(session.Backspace());
  EXPECT_FALSE(session.Backspace());
  EXPECT_EQ(session.NextSyllable(), "a");
  EXPECT_TRUE(session.Taps().empty());
}

TEST(TapSessionTest, UntappedSyllablesAreNeverLost) {
  struct Case {
    const char* name;
    Placed before;
    std::vector<std::string> waiting;
    std::vector<int32_t> taps;
    Placed after;
    std::vector<std::string> stillWaiting;
  };
  const std::vector<Case> cases = {
      {"no tap changes nothing", {{8, "a"}, {16, "b"}}, {"w"}, {}, {{8, "a"}, {16, "b"}}, {"w"}},
      {"untapped lyrics after the last tap go back where they came from",
       {{8, "a"}, {12, "b"}, {16, "c"}, {27, "d"}},
       {},
       {6},
       {{6, "a"}, {12, "b"}, {16, "c"}, {27, "d"}},
       {}},
      {"one whose step the taps passed takes the next note or lyric step after the one before",
       {{8, "a"}, {9, "b"}, {12, "c"}, {16, "d"}, {18, "e"}},
       {},
       {10, 13},
       {{10, "a"}, {13, "b"}, {16, "c"}, {18, "d"}, {20, "e"}},
       {}},
      {"waiting syllables go onto the notes after the last lyric",
       {{8, "a"}, {9, "b"}},
       {"w1", "w2"},
       {10},
       {{10, "a"}, {16, "b"}, {20, "w1"}, {22, "w2"}},
       {}},
      {"those that do not fit stay waiting",
       {{8, "a"}, {9, "b"}},
       {"w1", "w2", "w3", "w4"},
       {23},
       {{23, "a"}, {26, "b"}},
       {"w1", "w2", "w3", "w4"}},
      {"waiting syllables tapped, the rest placed or still waiting in order",
       {},
       {"w1", "w2", "w3", "w4"},
       {15, 23},
       {{15, "w1"}, {23, "w2"}, {26, "w3"}},
       {"w4"}},
  };
  for (const Case& c : cases) {
    const LyricGrid grid = Grid(c.before);
    TapSession session(grid, 5, kMelody, c.waiting, 0);
    for (const int32_t step : c.taps) {
      ASSERT_EQ(session.Tap(step).Outcome, TapOutcome::Placed) << c.name;
    }
    const TapSessionEnd end = session.Finish();
    EXPECT_EQ(Applied(grid, end.Changes), c.after) << c.name;
    EXPECT_EQ(end.Waiting, c.stillWaiting) << c.name;
  }
}

TEST(TapSessionTest, ClearedGridLyricsAreNotTappedButTheirStepsAreCleared) {
  const LyricGrid grid = Grid({{2, "keep"}, {8, "old"}, {14, "old"}});
  TapSession session(grid, 4, kMelody, {"new", "er"}, 2, GridLyrics::Clear);
  EXPECT_EQ(session.SyllableCount(), 2);
  EXPECT_EQ(session.NextSyllable(), "new");
  EXPECT_EQ(session.Tap(12).Step, 12);
  const TapSessionEnd end = session.Finish();
  // The second syllable goes onto the next note: the cleared lyrics' steps are no positions.
  EXPECT_EQ(Applied(grid, end.Changes), (Placed{{2, "keep"}, {12, "new"}, {16, "er"}}));
  // Without a tap the lyrics are still cleared, and the syllables flow onto the notes from the
  // start step on.
  const TapSession untapped(grid, 4, kMelody, {"new", "er"}, 2, GridLyrics::Clear);
  EXPECT_EQ(Applied(grid, untapped.Finish().Changes), (Placed{{2, "keep"}, {4, "new"}, {8, "er"}}));
}

}  // namespace
}  // namespace cantorelle
