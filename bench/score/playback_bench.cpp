// The work of the note passes while a long song plays: 15 tracks, 100,000 notes. At every step
// the playing column is drawn, and at every twelfth step the page turns and is drawn from that
// step. Each pass finds its notes by binary search over the start ticks, keeping nothing
// between passes: a step costs a few searches per track, never a walk from the first note.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "model/song.h"
#include "score/drawing_passes.h"
#include "score/score_context.h"

namespace cantorelle {
namespace {

constexpr int kTracks = 15;
constexpr int32_t kNotes = 100000;
constexpr int32_t kLength = 20000;  // steps

// Counts what is printed and draws nothing.
class CountingSurface : public Surface {
 public:
  int64_t notePrints = 0;
  int64_t lyricPrints = 0;

  void Clear() override {}
  void SetCurrentX(int32_t) override {}
  void SetCurrentY(int32_t) override {}
  int32_t CurrentX() const override { return 0; }
  int32_t CurrentY() const override { return 0; }
  void Print(std::string_view) override { ++(font_ == kMusicFontName ? notePrints : lyricPrints); }
  void SetFontName(std::string_view name) override { font_ = std::string(name); }
  void SetFontSize(double) override {}
  std::string FontName() const override { return font_; }
  double FontSize() const override { return 0; }
  int32_t TextWidth(std::string_view text) const override {
    return static_cast<int32_t>(text.size()) * 500;
  }
  void SetForeColor(int color) override { color_ = color; }
  int ForeColor() const override { return color_; }
  void FillRect(int32_t, int32_t, int32_t, int32_t) override {}
  void SetCursorBand(int32_t, int32_t) override {}

 private:
  std::string font_ = kMusicFontName;
  int color_ = kBlack;
};

class AllShown : public TrackVisibility {
 public:
  int TrackBoxValue(int) const override { return 1; }
};

class Scroll : public ScrollPosition {
 public:
  int32_t first = 0;
  int32_t FirstVisibleStep() const override { return first; }
};

// Notes spread over the tracks with gaps of 0 to 4 steps (0: a chord), at Division 96.
Song LongSong() {
  Song song;
  song.Division = 96;
  song.TrackCount = kTracks;
  song.Length = kLength;
  song.Tracks.resize(kTracks);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
  };
  for (int t = 0; t < kTracks; ++t) {
    TrackNotes& track = song.Tracks[static_cast<size_t>(t)];
    const int32_t count = kNotes / kTracks + (t < kNotes % kTracks ? 1 : 0);
    int32_t step = static_cast<int32_t>(next() % 8);
    for (int32_t i = 0; i < count; ++i) {
      step += static_cast<int32_t>(next() % 5);
      track.Notes.push_back(NoteEvent{step * 24 + static_cast<int32_t>(next() % 24), 0x90,
                                      static_cast<uint8_t>(36 + next() % 60), 48});
    }
    track.NoteCount = count;
  }
  song.Lyrics.Text.assign(kLength + 1, "");
  return song;
}

}  // namespace
}  // namespace cantorelle

int main() {
  using namespace cantorelle;
  Song song = LongSong();
  CountingSurface picture;
  AllShown boxes;
  Scroll scroll;
  ScoreContext ctx{song, picture, boxes, scroll};
  ctx.SongSteps = kLength;

  int64_t columnNotePrints = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int32_t step = 0; step <= kLength; ++step) {
    if (step % 12 == 0) {
      scroll.first = step;
      DrawNotes(ctx, step);
      DrawLyrics(ctx, step);
    }
    const int64_t before = picture.notePrints;
    DrawColumn(ctx, step);
    columnNotePrints += picture.notePrints - before;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  const double usPerStep = ms * 1000.0 / (kLength + 1);
  std::printf("played %d steps of %d tracks, %d notes, in %.1f ms: %.2f us a step; goal <= 20 us\n",
              kLength + 1, kTracks, kNotes, ms, usPerStep);
  std::printf("notes printed by the column pass: %lld of %d\n",
              static_cast<long long>(columnNotePrints), kNotes);
  const bool linear = usPerStep <= 20.0;
  const bool everyNote = columnNotePrints == kNotes;
  std::printf("%s\n", linear && everyNote ? "goal met" : "GOAL MISSED");
  return linear && everyNote ? 0 : 1;
}
