#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "score/score_layout.h"
#include "tests/score/score_fakes.h"

namespace cantorelle {
namespace {

using testing::Print;
using testing::RecordingSurface;

struct HeightCase {
  int pitch;
  int32_t atShift0;
  int32_t atShiftMinus1;
  int32_t atShift1;
};

// Natural and sharp pitches around the two reference lines, with the fixed heights of 60, 48
// and 61, each at three octave shifts.
TEST(NoteY, HeightsOfPitchesAtThreeOctaveShifts) {
  const std::vector<HeightCase> cases = {
      {84, 100, -500, 700},   {72, 700, 100, 1100},   {67, 950, 350, 1460},
      {66, 960, 360, 1560},   {65, 1050, 450, 1560},  {64, 1100, 500, 1610},
      {63, 1110, 510, 1710},  {62, 1200, 600, 1710},  {61, 1300, 610, 1810},
      {60, 1100, 700, 1810},  {59, 1260, 750, 1860},  {55, 1460, 950, 2060},
      {54, 1560, 960, 2160},  {53, 1560, 1050, 2160}, {49, 1810, 1300, 2410},
      {48, 1810, 1100, 2410}, {47, 1860, 1260, 2460}, {36, 2410, 1810, 3010},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    EXPECT_EQ(NoteY(c.pitch, 0), c.atShift0);
    EXPECT_EQ(NoteY(c.pitch, -1), c.atShiftMinus1);
    EXPECT_EQ(NoteY(c.pitch, 1), c.atShift1);
  }
}

TEST(NoteY, ExtremePitchesAndShiftsAreNotClamped) {
  EXPECT_EQ(NoteY(86, 0), 0);
  EXPECT_EQ(NoteY(87, 0), -90);  // above the top of the picture
  EXPECT_EQ(NoteY(88, 0), -100);
  EXPECT_EQ(NoteY(127, 0), 1100 - 63 * 50);
  EXPECT_EQ(NoteY(0, 0), 1810 + 48 * 50);  // below the lyric row
  EXPECT_EQ(NoteY(60, 5), 1810 - (0 - 48) * 50);
  // A shift far beyond any octave command gives the farthest Y there is, not a wrapped one.
  EXPECT_EQ(NoteY(60, std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(NoteY(60, std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
}

struct GlyphCase {
  int32_t duration;
  const char* value;
};

// With 96 ticks to the quarter note; each bound belongs to the shorter value.
TEST(NoteGlyph, ValueGlyphsAtDivision96) {
  const std::vector<GlyphCase> cases = {
      {0, "x"},   {9, "x"},    {10, "e"},   {18, "e"},   {19, "q"},     {24, "q"},
      {48, "q"},  {96, "q"},   {120, "q"},  {121, "q."}, {168, "q."},   {169, "h"},
      {240, "h"}, {241, "h."}, {336, "h."}, {337, "w"},  {100000, "w"}, {-5, "x"},
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE("duration " + std::to_string(c.duration));
    EXPECT_EQ(NoteGlyph(60, c.duration, 96), std::string(" ") + c.value);
    EXPECT_EQ(NoteGlyph(61, c.duration, 96), std::string("#") + c.value);
  }
}

TEST(NoteGlyph, PrefixFollowsThePitchClassInEveryOctave) {
  const std::string sharps = "-#-#--#-#-#-";  // C C# D D# E F F# G G# A A# B
  for (int pitch = 0; pitch <= 127; ++pitch) {
    const char prefix = sharps[static_cast<size_t>(pitch % 12)] == '#' ? '#' : ' ';
    EXPECT_EQ(NoteGlyph(pitch, 96, 96), std::string(1, prefix) + "q") << "pitch " << pitch;
  }
}

TEST(NoteGlyph, BoundsAreExactInDoublePrecision) {
  // 3/32 and 3/16 of a quarter at a division where they are whole ticks, and one tick more.
  EXPECT_EQ(NoteGlyph(60, 3, 32), " x");
  EXPECT_EQ(NoteGlyph(60, 4, 32), " e");
  EXPECT_EQ(NoteGlyph(60, 6, 32), " e");
  EXPECT_EQ(NoteGlyph(60, 7, 32), " q");
  EXPECT_EQ(NoteGlyph(60, 15, 4), " w");
  EXPECT_EQ(NoteGlyph(60, 7, 2), " h.");
}

TEST(NoteGlyph, DivisionZeroGivesTheShortestValue) {
  EXPECT_EQ(NoteGlyph(60, 0, 0), " x");
  EXPECT_EQ(NoteGlyph(61, 480, 0), "#x");
}

// A surface whose staff glyphs overlap the way a real font's do: the width of k glyphs is not
// k times the width of one.
class KernedSurface : public RecordingSurface {
 public:
  int32_t TextWidth(std::string_view text) const override {
    return text.empty() ? 0 : static_cast<int32_t>(text.size()) * 528 + 7;
  }
};

std::vector<Print> ExpectedStaff(const Surface& widths, int color) {
  std::vector<Print> expected;
  for (int32_t y : {1000, 2000}) {
    for (int k = 0; k < 16; ++k) {
      const int32_t x = widths.TextWidth(std::string(static_cast<size_t>(k), '=')) - 50 * k;
      expected.push_back({"=", x, y, color, kMusicFontName, kMusicFontSize});
    }
  }
  expected.push_back({"&", 0, 1000, color, kMusicFontName, kMusicFontSize});
  expected.push_back({"?", 0, 2015, color, kMusicFontName, kMusicFontSize});
  return expected;
}

TEST(DrawStaff, PrintsThirtyFourGlyphsInOrderInTheCurrentColour) {
  RecordingSurface picture;
  picture.SetForeColor(kLightRed);
  DrawStaff(picture);
  ASSERT_EQ(picture.prints.size(), 34u);
  EXPECT_EQ(picture.prints, ExpectedStaff(picture, kLightRed));
  // With 500-twip glyphs every glyph starts 450 twips after the one before it.
  EXPECT_EQ(picture.prints[15].x, 15 * 450);
  EXPECT_EQ(picture.prints[31].x, 15 * 450);
  EXPECT_EQ(picture.ForeColor(), kLightRed);
  EXPECT_EQ(picture.clears, 0);
}

TEST(DrawStaff, PlacesEachGlyphByTheWidthOfTheGlyphsBeforeIt) {
  KernedSurface picture;
  DrawStaff(picture);
  EXPECT_EQ(picture.prints, ExpectedStaff(picture, kBlack));
  EXPECT_EQ(picture.prints[0].x, 0);
  EXPECT_EQ(picture.prints[1].x, 528 + 7 - 50);
  EXPECT_EQ(picture.prints[15].x, 15 * 478 + 7);
}

TEST(ColumnX, PageColumnsAndColumnsOffThePage) {
  EXPECT_EQ(ColumnX(0, 0), 600);
  EXPECT_EQ(ColumnX(13, 0), 7100);
  EXPECT_EQ(ColumnX(99, 100), 100);
  EXPECT_EQ(ColumnX(114, 100), 7600);
  EXPECT_EQ(ColumnX(40013, 40000), 7100);
  // Far off the page the column saturates instead of wrapping round onto it.
  EXPECT_EQ(ColumnX(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()),
            std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ColumnX(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()),
            std::numeric_limits<int32_t>::min());
}

struct ClickCase {
  double x;
  int64_t stepsFromF;
};

TEST(ClickedStep, RoundsThenTruncatesTowardZero) {
  const std::vector<ClickCase> cases =
      {
          {600, 0},    {1099, 0},          {101, 0},    {1100, 1}, {1599.4, 1},
          {1600, 2},   {7100, 13},         {7600, 14},  {100, -1}, {0, -1},
          {-400, -2},  {1099.4, 0},        {1099.5, 1},  // 499.5 rounds to 500
          {100.5, -1},                                   // -499.5 rounds to the even -500
          {1098.5, 0},                                   // 498.5 rounds to 498
          {101.5, 0},                                    // -498.5 rounds to -498
          {1100.5, 1}, {-999999.5, -2001},
      };
  for (int32_t F : {0, 7, -3}) {
    for (const ClickCase& c : cases) {
      EXPECT_EQ(ClickedStep(c.x, F), F + c.stepsFromF) << "x " << c.x << " F " << F;
    }
  }
}

TEST(ClickedStep, IsNotClampedToTheSongOrToThirtyTwoBits) {
  const int32_t big = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(ClickedStep(600 + 500.0 * 10, big), int64_t{big} + 10);
  EXPECT_EQ(ClickedStep(600 - 500.0 * 10, std::numeric_limits<int32_t>::min()),
            int64_t{std::numeric_limits<int32_t>::min()} - 10);
  // Presses no picture can report still give a step, without overflow.
  EXPECT_GT(ClickedStep(1e300, 0), int64_t{1} << 50);
  EXPECT_LT(ClickedStep(-1e300, 0), -(int64_t{1} << 50));
  EXPECT_EQ(ClickedStep(std::nan(""), 5), 5);
}

}  // namespace
}  // namespace cantorelle
