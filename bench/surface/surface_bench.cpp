// Costs of printing on the score picture: a note string, a lyric, the grand staff (34 prints),
// and a dense page (the staff, 15 tracks of four-note chords in 14 columns, 14 syllables),
// each at 96 dpi and at a device pixel ratio of 2. The goal for the dense page is 2 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <string>

#include "platform/image_surface.h"
#include "score/score_layout.h"

namespace cantorelle {
namespace {

void PrintAt(Surface& surface, int32_t x, int32_t y, std::string_view text) {
  surface.SetCurrentX(x);
  surface.SetCurrentY(y);
  surface.Print(text);
}

void BM_PrintNote(benchmark::State& state) {
  ImageSurface surface(static_cast<double>(state.range(0)));
  const char* notes[] = {" q", "#q.", " h", "#e", " w"};
  int i = 0;
  for (auto _ : state) {
    PrintAt(surface, ColumnX(i % 14, 0), NoteY(48 + i % 36, 0), notes[i % 5]);
    ++i;
  }
}
BENCHMARK(BM_PrintNote)->Arg(1)->Arg(2);

void BM_PrintLyric(benchmark::State& state) {
  ImageSurface surface(static_cast<double>(state.range(0)));
  surface.SetFontName(kLyricFontName);
  surface.SetFontSize(kLyricFontSize);
  int i = 0;
  for (auto _ : state) {
    PrintAt(surface, ColumnX(i % 14, 0), kLyricRowY, "birth");
    ++i;
  }
}
BENCHMARK(BM_PrintLyric)->Arg(1)->Arg(2);

void BM_DrawStaff(benchmark::State& state) {
  ImageSurface surface(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    DrawStaff(surface);
  }
}
BENCHMARK(BM_DrawStaff)->Arg(1)->Arg(2);

// Clear, staff, 15 x 4 x 14 = 840 note strings, 14 syllables with the font switches around
// each, as a full repaint of a dense page prints them.
void BM_DensePage(benchmark::State& state) {
  ImageSurface surface(static_cast<double>(state.range(0)));
  const int chord[] = {48, 55, 64, 71};
  const char* values[] = {" q", "#q.", " h", " e"};
  for (auto _ : state) {
    surface.Clear();
    DrawStaff(surface);
    for (int track = 0; track < 15; ++track) {
      for (int32_t step = 0; step < kStepsPerPage; ++step) {
        for (int n = 0; n < 4; ++n) {
          const int pitch = chord[n] + (track + step) % 12;
          PrintAt(surface, ColumnX(step, 0), NoteY(pitch, 0), values[(track + n) % 4]);
        }
      }
    }
    for (int32_t step = 0; step < kStepsPerPage; ++step) {
      surface.SetFontName(kLyricFontName);
      surface.SetFontSize(kLyricFontSize);
      PrintAt(surface, ColumnX(step, 0), kLyricRowY, "syl");
      surface.SetFontName(kMusicFontName);
      surface.SetFontSize(kMusicFontSize);
    }
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
}
BENCHMARK(BM_DensePage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cantorelle

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
