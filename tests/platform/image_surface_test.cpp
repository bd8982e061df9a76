// The score picture drawn by pixels: the grand staff, where note heads fall on it, exact
// erasing in the background colour, the palette, and text widths against printed ink.
#include "platform/image_surface.h"
#include "platform/font_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "score/score_layout.h"

namespace cantorelle {
namespace {

constexpr QRgb kWhite = 0xffffffff;

bool IsInk(QRgb pixel) {
  return (pixel | 0xff000000) != kWhite;
}

int CountInk(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += IsInk(image.pixel(x, y)) ? 1 : 0;
    }
  }
  return count;
}

int InkInRow(const QImage& image, int y) {
  int count = 0;
  for (int x = 0; x < image.width(); ++x) {
    count += IsInk(image.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

void PrintAt(Surface& surface, int32_t x, int32_t y, std::string_view text) {
  surface.SetCurrentX(x);
  surface.SetCurrentY(y);
  surface.Print(text);
}

// A band of consecutive rows that are ink over most of the picture's width: a staff line.
struct LineRows {
  int first;
  int last;
  double Centre() const { return (first + last) / 2.0; }
};

std::vector<LineRows> StaffLines(const QImage& image) {
  std::vector<LineRows> lines;
  for (int y = 0; y < image.height(); ++y) {
    if (InkInRow(image, y) * 10 < image.width() * 9) {
      continue;
    }
    if (!lines.empty() && lines.back().last == y - 1) {
      lines.back().last = y;
    } else {
      lines.push_back({y, y});
    }
  }
  return lines;
}

// The vertical centre of a note head in the image: the mean of the rows whose ink is wider than
// a stem, weighted by their ink.
std::optional<double> HeadCentre(const QImage& image, double ratio) {
  double weighted = 0;
  double total = 0;
  for (int y = 0; y < image.height(); ++y) {
    const int ink = InkInRow(image, y);
    if (ink > 4 * ratio) {
      weighted += double(y) * ink;
      total += ink;
    }
  }
  if (total == 0) {
    return std::nullopt;
  }
  return weighted / total;
}

class GrandStaff : public ::testing::TestWithParam<double> {
 protected:
  double ratio() const { return GetParam(); }
  std::string Suffix() const {
    std::string suffix;
    if (ratio() != 1)
      suffix.append("@").append(std::to_string(int(ratio()))).append("x");
    return suffix;
  }
};

// The staff printed as the score prints it spans the whole width: 10 lines, each with ink in
// every column of the picture, 162.5 twips apart within a staff.
TEST_P(GrandStaff, LinesAreContinuousAcrossTheWidth) {
  ImageSurface surface(ratio());
  DrawStaff(surface);
  const QImage& image = surface.Image();
  ASSERT_EQ(image.width(), std::lround(505 * ratio()));
  ASSERT_EQ(image.height(), std::lround(281 * ratio()));

  // Without the clefs the line rows are found on their own; the clefs cover their left ends.
  ImageSurface staffOnly(ratio());
  for (int32_t y : {1000, 2000}) {
    for (int k = 0; k < 16; ++k) {
      PrintAt(staffOnly, staffOnly.TextWidth(std::string(k, '=')) - 50 * k, y, "=");
    }
  }
  const std::vector<LineRows> lines = StaffLines(staffOnly.Image());
  ASSERT_EQ(lines.size(), 10u);
  for (const LineRows& line : lines) {
    for (int x = 0; x < image.width(); ++x) {
      bool ink = false;
      for (int y = line.first; y <= line.last; ++y) {
        ink = ink || IsInk(image.pixel(x, y));
      }
      ASSERT_TRUE(ink) << "gap in the line at row " << line.first << ", column " << x;
    }
  }
  const double pixelsPerTwip = ratio() / 15;
  EXPECT_NEAR(lines[0].Centre(), 1000 * pixelsPerTwip, 1.0);
  EXPECT_NEAR(lines[4].Centre(), 1650 * pixelsPerTwip, 1.0);
  EXPECT_NEAR(lines[5].Centre(), 2000 * pixelsPerTwip, 1.0);
  EXPECT_NEAR(lines[9].Centre(), 2650 * pixelsPerTwip, 1.0);
}

// Note heads of the line notes fall on their lines: pitch 64 on the treble staff's bottom
// line and 77 on its top line, to within a pixel. The other line notes lie off their lines by
// what the placement at 50 twips a semitone gives them (up to 90 twips on the bass staff, which
// takes the same glyph 1000 twips lower), and no further.
TEST_P(GrandStaff, LineNotesHaveTheirHeadsOnTheirLines) {
  ImageSurface staff(ratio());
  for (int32_t y : {1000, 2000}) {
    for (int k = 0; k < 16; ++k) {
      PrintAt(staff, staff.TextWidth(std::string(k, '=')) - 50 * k, y, "=");
    }
  }
  const std::vector<LineRows> lines = StaffLines(staff.Image());
  ASSERT_EQ(lines.size(), 10u);

  const double pixelsPerTwip = ratio() / 15;
  const int pitches[] = {77, 74, 71, 67, 64, 57, 53, 50, 47, 43};  // top line to bottom line
  for (size_t line = 0; line < lines.size(); ++line) {
    const int pitch = pitches[line];
    const double lineTwips = (line < 5 ? 1000 : 2000) + 162.5 * double(line % 5);
    const double headTwips = NoteY(pitch, 0) + 550;
    const double allowed = std::abs(headTwips - lineTwips) * pixelsPerTwip + ratio();
    for (const char* glyph : {" w", " q", " h"}) {
      ImageSurface note(ratio());
      PrintAt(note, ColumnX(3, 0), NoteY(pitch, 0), glyph);
      const std::optional<double> head = HeadCentre(note.Image(), ratio());
      ASSERT_TRUE(head) << pitch << glyph;
      EXPECT_NEAR(*head, lines[line].Centre(), allowed)
          << "pitch " << pitch << " \"" << glyph << "\" on line " << line;
    }
  }
}

// A page to look at: the grand staff with clefs, notes of every value, sharps, dots, a cursor
// column in red, a playing step in green and a lyric row. Saved next to the test.
TEST_P(GrandStaff, RendersAPageToLookAt) {
  ImageSurface surface(ratio());
  DrawStaff(surface);
  struct Note {
    int pitch;
    const char* glyph;
  };
  const std::vector<std::vector<Note>> columns = {
      {{64, " q"}, {48, " h"}},  {{67, " e"}, {55, " h."}}, {{72, " x"}, {43, " w"}},
      {{77, "#q."}, {61, "#q"}}, {{71, " h"}, {49, "#e"}},  {{60, " w"}, {36, " q"}},
      {{74, " q"}, {66, "#q"}},  {{84, " q"}, {57, " q"}},  {{63, "#h."}, {53, " x"}},
      {{69, " q"}, {50, " q"}},  {{76, " w"}, {47, " h"}},  {{65, " e"}, {54, "#q"}},
      {{79, " q"}, {45, " e"}},  {{62, " h"}, {52, " w"}}};
  const char* lyrics[] = {"Hap", "py ",  "birth", "day ", "to ", "you", "",
                          "Ly",  "rics", "& ",    "ÄÖÜ",  "é",   "ß",   "!"};
  for (size_t s = 0; s < columns.size(); ++s) {
    const int colour = s == 4 ? kLightRed : s == 9 ? kLightGreen : kBlack;
    surface.SetForeColor(colour);
    for (const Note& n : columns[s]) {
      PrintAt(surface, ColumnX(int32_t(s), 0), NoteY(n.pitch, 0), n.glyph);
    }
    surface.SetFontName(kLyricFontName);
    surface.SetFontSize(kLyricFontSize);
    PrintAt(surface, ColumnX(int32_t(s), 0), kLyricRowY, lyrics[s]);
    surface.SetFontName(kMusicFontName);
    surface.SetFontSize(kMusicFontSize);
  }
  surface.SetForeColor(kBlack);
  const std::string path =
      std::string(CANTORELLE_TEST_OUTPUT_DIR) + "/grand-staff" + Suffix() + ".png";
  ASSERT_TRUE(surface.Image().save(QString::fromStdString(path)));
  EXPECT_GT(CountInk(surface.Image()), 0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, GrandStaff, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& param) {
                           return param.param == 1 ? "At96Dpi" : "Ratio2";
                         });

// Printing the same text again in bright white leaves a pure white picture: no antialiasing
// ghost, at every sub-pixel position (twips that are not multiples of 15), in both fonts.
TEST(ImageSurface, WhiteOverprintErasesExactly) {
  struct Case {
    const char* font;
    double size;
    const char* text;
  };
  const Case cases[] = {{kMusicFontName, kMusicFontSize, "#q."},
                        {kMusicFontName, kMusicFontSize, " x"},
                        {kMusicFontName, kMusicFontSize, "&?=h.w"},
                        {kLyricFontName, kLyricFontSize, "Lyrics & ÄÖÜ"},
                        {kLyricFontName, kLyricFontSize, "to-geth-er"}};
  for (double ratio : {1.0, 1.5, 2.0}) {
    for (const Case& c : cases) {
      for (int32_t offset = 0; offset < 15; offset += 4) {
        ImageSurface surface(ratio);
        surface.SetFontName(c.font);
        surface.SetFontSize(c.size);
        const int32_t x = 600 + offset;
        const int32_t y = 1100 + (offset * 7) % 15;
        PrintAt(surface, x, y, c.text);
        ASSERT_GT(CountInk(surface.Image()), 0) << c.text;
        surface.SetForeColor(kBrightWhite);
        PrintAt(surface, x, y, c.text);
        EXPECT_EQ(CountInk(surface.Image()), 0)
            << c.text << " at " << x << "," << y << " ratio " << ratio;
      }
    }
  }
}

// Erasing a column over the staff and drawing it again restores the picture pixel for pixel.
TEST(ImageSurface, EraseAndRedrawOverTheStaffRestoresThePicture) {
  ImageSurface surface;
  DrawStaff(surface);
  PrintAt(surface, 1100, NoteY(66, 0), "#q.");
  const QImage before = surface.Image().copy();
  surface.SetForeColor(kBrightWhite);
  PrintAt(surface, 1100, NoteY(66, 0), "#q.");
  EXPECT_NE(surface.Image(), before);
  surface.SetForeColor(kBlack);
  DrawStaff(surface);
  PrintAt(surface, 1100, NoteY(66, 0), "#q.");
  EXPECT_EQ(surface.Image(), before);
}

// Every pixel a print paints has exactly the colour of its palette index.
TEST(ImageSurface, PrintsInExactPaletteColours) {
  const struct {
    int index;
    QRgb rgb;
  } colours[] = {{kBlack, qRgb(0, 0, 0)},      {kLightGreen, qRgb(0, 255, 0)},
                 {kLightRed, qRgb(255, 0, 0)}, {kBrightWhite, qRgb(255, 255, 255)},
                 {9, qRgb(0, 0, 255)},         {7, qRgb(192, 192, 192)}};
  for (const auto& colour : colours) {
    ImageSurface surface;
    surface.Clear();
    // Over a black background so that white shows too.
    surface.SetForeColor(kBlack);
    for (int k = 0; k < 16; ++k) {
      PrintAt(surface, 0, k * 150, "=");
    }
    const QImage background = surface.Image().copy();
    surface.SetForeColor(colour.index);
    EXPECT_EQ(surface.ForeColor(), colour.index);
    PrintAt(surface, 600, 500, "#h.");
    surface.SetFontName(kLyricFontName);
    surface.SetFontSize(kLyricFontSize);
    PrintAt(surface, 2000, 1200, "Words");
    const QImage& image = surface.Image();
    int changed = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != background.pixel(x, y)) {
          ++changed;
          ASSERT_EQ(image.pixel(x, y), colour.rgb) << x << "," << y;
        }
      }
    }
    EXPECT_GT(changed, 0) << colour.index;
  }
}

// The ink of a print lies within its text width, and the text widths of the music font add up:
// printing a string in pieces, each at the previous width, paints what the whole string paints.
TEST(ImageSurface, TextWidthMatchesThePrintedAdvance) {
  ImageSurface whole;
  ImageSurface pieces;
  const std::string text = "#q. xw#e h.=";
  PrintAt(whole, 300, 700, text);
  int32_t x = 300;
  for (char c : text) {
    PrintAt(pieces, x, 700, std::string(1, c));
    x += pieces.TextWidth(std::string(1, c));
  }
  EXPECT_EQ(x - 300, whole.TextWidth(text));
  EXPECT_EQ(pieces.Image(), whole.Image());
  EXPECT_EQ(whole.TextWidth("."), 0);
  EXPECT_EQ(whole.TextWidth("#"), whole.TextWidth(" "));
  EXPECT_EQ(whole.TextWidth(std::string(15, '=')), 15 * whole.TextWidth("="));
  EXPECT_GE(15 * (whole.TextWidth("=") - 50) + whole.TextWidth("="), kPictureWidth);

  for (const char* lyric : {"Happy", "W", "iiii", "birth-day"}) {
    ImageSurface text96;
    text96.SetFontName(kLyricFontName);
    text96.SetFontSize(kLyricFontSize);
    const int32_t width = text96.TextWidth(lyric);
    PrintAt(text96, 1500, 3500, lyric);
    const QImage& image = text96.Image();
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int xi = 0; xi < image.width(); ++xi) {
        if (IsInk(image.pixel(xi, y))) {
          left = std::min(left, xi);
          right = std::max(right, xi);
        }
      }
    }
    EXPECT_GE(left, 1500 / 15 - 1) << lyric;
    EXPECT_LE(right, (1500 + width) / 15 + 1) << lyric;
    EXPECT_GE(right, (1500 + width) / 15 - 4) << lyric;
  }
}

// A sharp stands just left of its head, the dot just right of it, both at the head's height.
TEST(ImageSurface, SharpAndDotFlankTheHead) {
  ImageSurface sharpNote;
  PrintAt(sharpNote, 1100, 900, "#w.");
  ImageSurface head;
  PrintAt(head, 1100 + head.TextWidth("#"), 900, "w");
  ImageSurface sharp;
  PrintAt(sharp, 1100, 900, "#");
  auto columns = [](const QImage& image) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (IsInk(image.pixel(x, y))) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    return std::array<int, 4>{left, right, top, bottom};
  };
  const auto all = columns(sharpNote.Image());
  const auto h = columns(head.Image());
  const auto s = columns(sharp.Image());
  EXPECT_LT(s[1], h[0]);        // the sharp ends before the head begins
  EXPECT_GE(s[1], h[0] - 4);    // but close to it
  EXPECT_GT(all[1], h[1] + 1);  // the dot lies right of the head
  EXPECT_LE(all[1], h[1] + 8);
  const double headMiddle = (h[2] + h[3]) / 2.0;
  EXPECT_NEAR((s[2] + s[3]) / 2.0, headMiddle, 1.5);
  EXPECT_EQ(all[2], s[2]);  // nothing sticks out above the sharp
}

// The current point: a print ends at X 0 on the next line; clearing returns to (0, 0).
TEST(ImageSurface, PrintMovesTheCurrentPointToTheNextLine) {
  ImageSurface surface;
  EXPECT_EQ(surface.FontName(), kMusicFontName);
  EXPECT_EQ(surface.FontSize(), kMusicFontSize);
  PrintAt(surface, 700, 400, " q");
  EXPECT_EQ(surface.CurrentX(), 0);
  const int32_t musicLine = surface.CurrentY() - 400;
  EXPECT_GT(musicLine, 300);
  surface.SetFontName(kLyricFontName);
  surface.SetFontSize(kLyricFontSize);
  EXPECT_EQ(surface.FontName(), kLyricFontName);
  PrintAt(surface, 700, 400, "la");
  EXPECT_EQ(surface.CurrentX(), 0);
  // Liberation Sans at 14 points: ascent and descent make 21 pixels.
  EXPECT_NEAR(surface.CurrentY() - 400, 21 * 15, 15);
  surface.Print("");
  EXPECT_NEAR(surface.CurrentY() - 400, 2 * 21 * 15, 30);
  surface.Clear();
  EXPECT_EQ(surface.CurrentX(), 0);
  EXPECT_EQ(surface.CurrentY(), 0);
  EXPECT_EQ(CountInk(surface.Image()), 0);
}

// Prints far outside the picture are clipped, not written past the image.
TEST(ImageSurface, PrintsOutsideThePictureAreClipped) {
  ImageSurface surface(2.0);
  for (int32_t x : {-100000, -400, 7400, 7600, 1000000}) {
    for (int32_t y : {-100000, -700, 4000, 4300, 1000000}) {
      PrintAt(surface, x, y, "#q.&?=w");
    }
  }
  surface.SetFontName(kLyricFontName);
  PrintAt(surface, 7500, 4100, "clipped words");
  PrintAt(surface, -2000000000, -2000000000, "far");
  EXPECT_GT(CountInk(surface.Image()), 0);
}

// Font files come from the system's font packages, or first from CANTORELLE_FONT_DIR; a
// missing one is reported, and "Arial" is Liberation Sans loaded from its own file.
TEST(FontFiles, LocatesSystemFontsAndTheOverrideFolder) {
  const QString liberation = QStringLiteral("fonts/truetype/liberation/LiberationSans-Regular.ttf");
  const Result<QString> located = LocateFontFile(liberation, "fonts-liberation");
  ASSERT_TRUE(located) << located.Message();
  const QString system = located.Value();
  EXPECT_EQ(LoadApplicationFont(liberation, "fonts-liberation"), QStringLiteral("Liberation Sans"));
  const Result<QString> missing =
      LocateFontFile(QStringLiteral("fonts/truetype/none/NoSuchFont.ttf"), "none");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.Message(),
            "font file fonts/truetype/none/NoSuchFont.ttf not found (install the package none)");
  EXPECT_EQ(LoadFontFamily(QStringLiteral("fonts/truetype/none/NoSuchFont.ttf"), "none").Error(),
            missing.Error());

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString copy = dir.filePath(QStringLiteral("LiberationSans-Regular.ttf"));
  ASSERT_TRUE(QFile::copy(system, copy));
  qputenv("CANTORELLE_FONT_DIR", dir.path().toLocal8Bit());
  const Result<QString> found = LocateFontFile(liberation, "fonts-liberation");
  qunsetenv("CANTORELLE_FONT_DIR");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.Value(), copy);
}

}  // namespace
}  // namespace cantorelle

int main(int argc, char** argv) {
  // The tests draw into images only; listing them (test discovery) runs without ctest's
  // environment, so offscreen is the default here too.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
