// How long a dense page and a single column take on the real score picture: 15 tracks with a
// four-note chord on every step, so a page prints 840 note strings and 14 syllables. Medians
// of many runs, in milliseconds; the goals are 2 ms for the notes and lyrics of a page and
// 0.2 ms for one column. Then the whole page of a 1920 x 1080 picture at 200 % (27 columns, the
// image 1920 x 1080 pixels), every drawing aid on, laid out and painted from a clear picture
// with its staves, bar lines, notes, lyrics and cursor column: goal 4 ms.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/score/dense_song.h"
#include "platform/image_surface.h"
#include "score/bar_grid.h"
#include "score/drawing_passes.h"
#include "score/score_layout.h"
#include "tests/score/score_fakes.h"

namespace cantorelle {
namespace {

double MedianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<size_t>(runs / 2)];
}

bool Report(const char* what, double ms, double goalMs) {
  const bool met = ms < goalMs;
  std::printf("%-48s median %.3f ms (goal < %.1f ms) %s\n", what, ms, goalMs,
              met ? "met" : "MISSED");
  return met;
}

}  // namespace
}  // namespace cantorelle

int main(int argc, char** argv) {
  using namespace cantorelle;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);

  constexpr int32_t kLength = 111;  // eight pages
  constexpr int kRuns = 301;
  Song song = bench::DenseSong(kLength);
  ImageSurface picture;
  testing::FakeTrackBoxes boxes;
  testing::FakeScroll scroll;
  ScoreContext ctx{song, picture, boxes, scroll};
  ctx.SongSteps = kLength;

  bool met = true;
  for (int32_t first : {0, 98}) {
    // Stopped, so the range pass scans every track from its first note for each step: the
    // last page is the slower one.
    scroll.first = first;
    auto page = [&] {
      picture.Clear();
      DrawStaff(picture);
    };
    const double pageMs = MedianMs(kRuns, page, [&] {
      DrawNotes(ctx, first);
      DrawLyrics(ctx, first);
    });
    char what[64];
    std::snprintf(what, sizeof what, "DrawNotes + DrawLyrics, page from step %d", first);
    met = Report(what, pageMs, 2.0) && met;

    const int32_t step = first + 7;
    const double columnMs = MedianMs(
        kRuns, [] {},
        [&] {
          picture.SetForeColor(kLightRed);
          DrawColumn(ctx, step);
          picture.SetForeColor(kBlack);
        });
    std::snprintf(what, sizeof what, "DrawColumn, step %d", step);
    met = Report(what, columnMs, 0.2) && met;
  }

  // 1920 x 1080 pixels at 200 %: 14400 x 8100 twips, the columns that fit whole.
  ImageSurface wide(2.0);
  wide.SetSizeInTwips(1920 * 15 / 2, 1080 * 15 / 2);
  const BarGrid bars(song.Division, {});
  ScoreContext wideCtx{song, wide, boxes, scroll};
  wideCtx.SongSteps = kLength;
  wideCtx.PageSteps = PageStepsForWidth(wide.WidthInTwips());
  wideCtx.Aids = DrawingAids::AllOn();
  wideCtx.MelodyTrack = 1;
  wideCtx.Bars = &bars;
  scroll.first = 0;
  for (size_t s = 0; s < song.Lyrics.Text.size(); s += 2)
    song.Lyrics.Text[s] = "wonderful";
  const double wideMs = MedianMs(
      kRuns, [] {},
      [&] {
        DrawPageGround(wideCtx, 0);
        DrawNotes(wideCtx, 0);
        DrawLyrics(wideCtx, 0);
        wide.SetForeColor(kLightRed);
        DrawColumn(wideCtx, 3);
        wide.SetForeColor(kBlack);
      });
  char what[96];
  std::snprintf(what, sizeof what, "Whole page, 1920 x 1080 at 200 %%, %d columns, aids on",
                wideCtx.PageSteps);
  met = Report(what, wideMs, 4.0) && met;
  return met ? 0 : 1;
}
