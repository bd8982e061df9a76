// The passes drawn onto the real score picture: recolouring a column and erasing it in the
// background colour leave exactly the pixels a fresh drawing would.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_surface.h"
#include "score/drawing_passes.h"
#include "score/score_layout.h"
#include "tests/score/score_fakes.h"

namespace cantorelle {
namespace {

using testing::FakeScroll;
using testing::FakeTrackBoxes;
using testing::MakeSong;
using testing::Note;
using testing::Track;

constexpr QRgb kWhitePixel = 0xffffffff;

int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += (image.pixel(x, y) | 0xff000000) == colour ? 1 : 0;
    }
  }
  return count;
}

// Whether every ink pixel of the image is also ink in the other.
bool InkWithin(const QImage& image, const QImage& other) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) | 0xff000000) != kWhitePixel &&
          (other.pixel(x, y) | 0xff000000) == kWhitePixel) {
        return false;
      }
    }
  }
  return true;
}

// A song of two tracks at Division 96: on step 3 a chord of notes on and between the staff lines
// of both staves, on step 5 two notes high above the treble staff; lyrics on both steps.
Song ColumnSong() {
  Song song = MakeSong(96,
                       {Track({Note(72, 64, 96), Note(72, 67, 48), Note(120, 84, 96)}),
                        Track({Note(72, 43, 200), Note(72, 54, 400), Note(120, 85, 24)})},
                       20);
  song.Lyrics.Text[3] = "Sing";
  song.Lyrics.Text[5] = "high";
  return song;
}

class ScorePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (picture.Image().isNull()) {
      GTEST_SKIP() << "no picture image";
    }
    // The music font has ink only when Noto Music was found.
    picture.Clear();
    DrawStaff(picture);
    if (CountPixels(picture.Image(), kWhitePixel) ==
        picture.Image().width() * picture.Image().height()) {
      GTEST_SKIP() << "the music font (Noto Music) is not installed";
    }
  }

  ScoreContext Context() {
    ScoreContext ctx{song, picture, boxes, scroll};
    ctx.SongSteps = 20;
    return ctx;
  }

  // Clears the picture and draws the page from step 0 in black.
  QImage DrawPage() {
    ScoreContext ctx = Context();
    picture.Clear();
    picture.SetForeColor(kBlack);
    DrawStaff(picture);
    DrawNotes(ctx, 0);
    DrawLyrics(ctx, 0);
    return picture.Image().copy();
  }

  QImage StaffAlone() {
    picture.Clear();
    picture.SetForeColor(kBlack);
    DrawStaff(picture);
    return picture.Image().copy();
  }

  void DrawColumnIn(int color, int32_t s) {
    ScoreContext ctx = Context();
    picture.SetForeColor(color);
    DrawColumn(ctx, s);
    picture.SetForeColor(kBlack);
  }

  Song song = ColumnSong();
  ImageSurface picture;
  FakeTrackBoxes boxes;
  FakeScroll scroll;
};

TEST_F(ScorePixels, ARedColumnDrawnBlackAgainIsBlack) {
  const QImage page = DrawPage();
  const QRgb red = ImageSurface::PaletteColour(kLightRed) | 0xff000000;

  DrawColumnIn(kLightRed, 3);
  const int redPixels = CountPixels(picture.Image(), red);
  EXPECT_GT(redPixels, 100) << "the chord and its lyric show in red";
  EXPECT_NE(picture.Image(), page);

  DrawColumnIn(kBlack, 3);
  EXPECT_EQ(CountPixels(picture.Image(), red), 0);
  EXPECT_EQ(picture.Image(), page);
}

TEST_F(ScorePixels, AWhitePassErasesTheColumnAndItsLyric) {
  const QImage staff = StaffAlone();
  ScoreContext ctx = Context();

  // High above the staff: erasing leaves exactly the staff.
  DrawColumnIn(kBlack, 5);
  ASSERT_NE(picture.Image(), staff);
  DrawColumnIn(kBrightWhite, 5);
  EXPECT_EQ(picture.Image(), staff);

  // On the staff lines: no ink but the staff's is left (where a head covered a line, the white
  // pass takes the line's pixels with it until the column is drawn again).
  DrawColumnIn(kBlack, 3);
  DrawColumnIn(kBrightWhite, 3);
  EXPECT_TRUE(InkWithin(picture.Image(), staff));
  DrawColumnIn(kBlack, 3);
  const QImage redrawn = picture.Image().copy();
  picture.Clear();
  DrawStaff(picture);
  DrawColumn(ctx, 3);
  EXPECT_EQ(redrawn, picture.Image());
}

TEST_F(ScorePixels, AnErasedLyricChangedAndDrawnAgainLooksFreshlyDrawn) {
  DrawPage();
  DrawColumnIn(kBrightWhite, 3);
  song.Lyrics.Text[3] = "Song";
  DrawColumnIn(kBlack, 3);
  const QImage edited = picture.Image().copy();
  EXPECT_EQ(edited, DrawPage());
}

}  // namespace
}  // namespace cantorelle

int main(int argc, char** argv) {
  // The picture needs no screen; listing the tests runs without the test's environment too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
