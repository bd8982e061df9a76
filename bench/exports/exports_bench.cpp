// How long the lyric exports take for a 500-syllable song: 100 lines in 25 paragraphs, a
// melody note under every syllable but every tenth, a tempo change every 64 steps. Medians of
// many runs in milliseconds; the goal is 10 ms for an export.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "exports/ass_export.h"
#include "exports/lrc_export.h"
#include "exports/ultrastar_export.h"

namespace {

using namespace cantorelle;

constexpr int kSyllables = 500;
constexpr int kStepsApart = 3;

// Syllables sit at steps 0, 3, 6 up to 1497. Length is 500 * 3 + 16 = 1516, and Text gets one
// entry more, so that step 1516 has an entry too.
Song BigSong() {
  Song song;
  song.Division = 480;
  song.Length = kSyllables * kStepsApart + 16;
  song.Lyrics.Text.resize(static_cast<std::size_t>(song.Length) + 1);
  TrackNotes melody;
  for (int i = 0; i < kSyllables; ++i) {
    const int step = i * kStepsApart;
    // Multiples of 20 are also multiples of 5, so they are tested first: 25 syllables get the
    // backslash, 75 the slash. Syllable 4 is "la " and syllable 5 "/la".
    std::string text = i % 20 == 0 ? "\\" : i % 5 == 0 ? "/" : "";
    text += i % 5 == 4 ? "la " : "la";
    song.Lyrics.Text[static_cast<std::size_t>(step)] = std::move(text);
    // Skips syllables 9, 19, 29 and so on, which leaves 450 notes.
    if (i % 10 != 9) {
      // A step is 120 ticks, a quarter of the 480 in Division, so syllable 1 at step 3 starts at
      // tick 360.
      melody.Notes.push_back({step * 120, 0x90, static_cast<uint8_t>(55 + i % 12), 240});
    }
  }
  melody.NoteCount = static_cast<int32_t>(melody.Notes.size());
  song.Tracks = {melody};
  song.TrackCount = 1;
  song.SongInfoLines = {"A Long Song", "Someone", ""};
  return song;
}

// Makes 24 changes, at steps 0 to 1472. The remainder varies the value: step 64 gives 420000, step
// 128 gives 440000.
TempoMap BigTempo() {
  std::vector<TempoChange> changes;
  for (int step = 0; step < kSyllables * kStepsApart; step += 64) {
    changes.push_back({int64_t{step} * 120, static_cast<uint32_t>(400000 + (step % 7) * 20000), 0});
  }
  return TempoMap(480, changes);
}

double MedianMs(int runs, const std::function<std::size_t()>& work) {
  std::vector<double> times;
  // Summing and testing the results keeps the measured work from being optimized away.
  std::size_t sink = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    sink += work();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  // Only the middle element needs its sorted place: index 100 of 201 runs. There must be at least
  // one run.
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  if (sink == 0) {
    std::printf("(no output)\n");
  }
  return times[static_cast<std::size_t>(runs / 2)];
}

bool Report(const char* what, double ms, double goalMs) {
  const bool met = ms < goalMs;
  std::printf("%-40s median %.3f ms (goal < %.1f ms) %s\n", what, ms, goalMs,
              met ? "met" : "MISSED");
  return met;
}

// A failed export counts as zero bytes.
std::size_t SizeOf(const Result<std::string>& text) {
  return text.Ok() ? text.Value().size() : 0;
}

}  // namespace

int main() {
  const Song song = BigSong();
  const TempoMap tempo = BigTempo();
  constexpr int kRuns = 201;
  bool met = true;
  // The &= does not short-circuit, so each export is still measured and printed after an earlier
  // one misses its goal.
  met &= Report("LRC export, 500 syllables",
                MedianMs(kRuns, [&] { return SizeOf(exports::ExportLrc(song, tempo)); }), 10.0);
  met &= Report(
      "UltraStar export, 500 syllables",
      MedianMs(kRuns,
               [&] { return SizeOf(exports::ExportUltraStar(song, tempo, 1, "A Long Song.wav")); }),
      10.0);
  met &= Report("ASS export, 500 syllables",
                MedianMs(kRuns, [&] { return SizeOf(exports::ExportAss(song, tempo)); }), 10.0);
  return met ? 0 : 1;
}
