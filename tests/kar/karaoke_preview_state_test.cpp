#include "kar/karaoke_preview_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cantorelle {
namespace {

// The shown lines as text: a syllable as its text with its sung part in percent ("Twin=50"),
// "*" after a marked one, a dimmed line in parentheses, lines separated by " | ".
std::string Picture(const KaraokePreviewState& state) {
  std::string out = state.Title.empty() ? "" : "[" + state.Title + "] ";
  for (std::size_t l = 0; l < state.Lines.size(); ++l) {
    out += l == 0 ? "" : " | ";
    const PreviewLine& line = state.Lines[l];
    out += line.Dimmed ? "(" : "";
    for (std::size_t s = 0; s < line.Syllables.size(); ++s) {
      const PreviewSyllable& syllable = line.Syllables[s];
      out += (s == 0 ? "" : " ") + syllable.Text + "=" +
             std::to_string(static_cast<int>(syllable.Sung * 100 + 0.5)) +
             (syllable.Marked ? "*" : "");
    }
    out += line.Dimmed ? ")" : "";
  }
  return out;
}

PreviewPosition PlayingAt(double step) {
  return {true, step, 0};
}
PreviewPosition StoppedAt(int32_t cursor) {
  return {false, 0, cursor};
}

class PreviewStateTest : public ::testing::Test {
 protected:
  // Paragraph 1: "A b" (steps 4, 6) and "C" (8); paragraph 2: "D e" (12, 16).
  KaraokeLines lines_ = MakeKaraokeLines(
      {"", "", "", "", "\\A", "", "b", "", "/C", "", "", "", "\\D", "", "", "", "e"});
  TempoMap tempo_{96};
};

TEST_F(PreviewStateTest, PlayingShowsTheCurrentParagraphSungSoFar) {
  struct Case {
    double step;
    const char* picture;
  };
  const Case cases[] = {
      {0, "[Song] A=0 b=0 | C=0"},
      {3.99, "[Song] A=0 b=0 | C=0"},
      {4, "A=0 b=0 | C=0"},
      {5, "A=50 b=0 | C=0"},
      {6.5, "A=100 b=25 | C=0"},
      {8, "A=100 b=100 | C=0 | (D=0 e=0)"},
      {10, "A=100 b=100 | C=50 | (D=0 e=0)"},
      {12, "D=0 e=0"},
      {14, "D=50 e=0"},
      {17, "D=100 e=25"},  // the last syllable fills over a quarter note
      {30, "D=100 e=100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Picture(MakePreviewState(lines_, tempo_, "Song", PlayingAt(c.step))), c.picture)
        << "at step " << c.step;
  }
}

TEST_F(PreviewStateTest, TheFillFollowsTimeThroughATempoChange) {
  // From step 5 (tick 120) on, a quarter lasts four times as long: of the 2 steps from A to b,
  // the first takes 1/5 of the time and the second 4/5.
  const TempoMap tempo(96, {{120, 2000000, 0}});
  EXPECT_EQ(Picture(MakePreviewState(lines_, tempo, "", PlayingAt(5))), "A=20 b=0 | C=0");
  EXPECT_EQ(Picture(MakePreviewState(lines_, tempo, "", PlayingAt(5.5))), "A=60 b=0 | C=0");
}

TEST_F(PreviewStateTest, StoppedShowsTheCursorsLineWithItsSyllableMarked) {
  struct Case {
    int32_t cursor;
    const char* picture;
  };
  const Case cases[] = {
      {0, "[Song] A=0 b=0"},  // before the first syllable: the title and the first line
      {4, "A=0* b=0"},       {5, "A=0 b=0"},  // an empty step: its line, nothing marked
      {8, "C=0*"},           {16, "D=0 e=0*"}, {99, "D=0 e=0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Picture(MakePreviewState(lines_, tempo_, "Song", StoppedAt(c.cursor))), c.picture)
        << "cursor " << c.cursor;
  }
}

TEST(PreviewStateEmptyTest, NoLyricsShowOnlyTheTitle) {
  const KaraokeLines none;
  for (const PreviewPosition& position : {PlayingAt(3), StoppedAt(0)}) {
    const KaraokePreviewState state = MakePreviewState(none, TempoMap(96), "Song", position);
    EXPECT_EQ(state.Title, "Song");
    EXPECT_TRUE(state.Lines.empty());
  }
}

// A render's frame k shows the song at k / fps seconds: the first frame at or after a
// syllable's time shows it begun (the syllable before it wholly sung, its paragraph shown), the
// frame before does not, whatever the rounding of ticks to steps and of seconds to frames.
TEST(PreviewStateFramesTest, TheFirstFrameAtASyllablesTimeShowsItBegun) {
  // 98 ticks a quarter (a step's first tick rounded), 0.4375 s a quarter.
  const TempoMap tempo(98, {{0, 437500, 0}});
  const KaraokeLines lines = MakeKaraokeLines(
      {"", "", "", "", "\\A", "", "b", "", "/C", "", "", "", "\\D", "", "", "", "e"});
  struct Syllable {
    int32_t step;
    std::size_t paragraph, line, index;  // of the syllable before it
  };
  const Syllable syllables[] = {{6, 0, 0, 0}, {8, 0, 0, 1}, {12, 0, 1, 0}, {16, 1, 0, 0}};
  for (const int fps : {30, 60}) {
    for (const Syllable& s : syllables) {
      SCOPED_TRACE(std::to_string(fps) + " fps, step " + std::to_string(s.step));
      const double time = tempo.SecondsAtStep(s.step);
      int64_t first = 0;
      while (double(first) / fps < time)
        ++first;
      const KaraokePreviewState at =
          MakePreviewState(lines, tempo, "", PlayingPositionAt(tempo, double(first) / fps));
      const KaraokePreviewState before =
          MakePreviewState(lines, tempo, "", PlayingPositionAt(tempo, double(first - 1) / fps));
      // The syllable before is wholly sung from the new one's time on, and not before.
      const std::size_t shownParagraph = s.step >= 12 ? 1 : 0;
      EXPECT_EQ(at.Paragraph, shownParagraph);
      if (s.step == 12) {
        EXPECT_EQ(Picture(at).rfind("D=", 0), 0u) << Picture(at);
      } else {
        EXPECT_EQ(at.Lines[s.line].Syllables[s.index].Sung, 1.0) << Picture(at);
      }
      EXPECT_EQ(before.Paragraph, s.paragraph);
      EXPECT_LT(before.Lines[s.line].Syllables[s.index].Sung, 1.0) << Picture(before);
    }
  }
}

}  // namespace
}  // namespace cantorelle
