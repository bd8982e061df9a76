// Tap to sync against the device. The device plays a song with tempo changes on its silent clock
// (no audio output: a thread renders it at real-time pace); 1,000 synthetic taps at random
// moments each record the device's position, as the window's tap key does. Each is compared
// with the step the tempo map gives for the moment of the tap since the play started (the rule
// the tool uses for its times); taps within 2 ms of a step boundary are left out, since the
// device's position moves in whole render blocks. Also times the session's own work. Prints the
// figures; exits 1 when a recorded step differs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lyrics/tap_session.h"
#include "lyrics/tap_time.h"
#include "model/tempo_map.h"
#include "platform/audio_output.h"
#include "platform/synth_engine.h"
#include "tests/platform/smf_fixture.h"

namespace cantorelle {
namespace {

using Clock = std::chrono::steady_clock;
using testing::SmfBytes;
using testing::TrackBytes;

constexpr uint32_t kDivision = 96;
constexpr uint32_t kStep = kDivision / 4;
constexpr int32_t kSteps = 640;
constexpr int32_t kFromStep = 16;
constexpr int kTaps = 1000;
constexpr double kBoundarySeconds = 0.002;

// A note on every other step, and the tempo changing every 32 steps between four tempi (steps
// of 125, 94, 175 and 75 ms): about 75 s of music.
std::vector<uint8_t> TappedSong() {
  TrackBytes conductor;
  const uint32_t tempi[] = {500000, 375000, 700000, 300000};
  for (int32_t s = 0; s < kSteps; s += 32) {
    conductor.Tempo(static_cast<uint32_t>(s) * kStep, tempi[(s / 32) % 4]);
  }
  TrackBytes notes;
  for (int32_t s = 0; s < kSteps; s += 2) {
    notes.Note(static_cast<uint32_t>(s) * kStep, kStep, static_cast<uint8_t>(60 + s % 12));
  }
  return SmfBytes(kDivision, {conductor.End(kSteps * kStep), notes.End(kSteps * kStep)});
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(share * double(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

int TapsAgainstTheDevice() {
  const std::vector<uint8_t> song = TappedSong();
  Result<TempoMap> tempo = ReadTempoMap(song);
  if (!tempo) {
    std::printf("tempo map: %s\n", tempo.Message().c_str());
    return 1;
  }
  SynthEngine engine(SoundfontFromEnvironment());
  std::string error;
  if (!engine.Open(song, &error)) {
    std::printf("cannot open the song: %s\n", error.c_str());
    return 1;
  }
  AudioOutput output(engine, {});  // no driver: the silent clock
  std::mt19937 random(13);
  std::uniform_real_distribution<double> gap(0.005, 0.045);

  const double startSeconds = tempo->SecondsAtTick(double(tempo->FirstTickOfStep(kFromStep)));
  engine.Play(kFromStep, kSteps);
  const Clock::time_point started = Clock::now();
  double moment = 0;
  int compared = 0;
  int nearBoundary = 0;
  int differing = 0;
  std::vector<double> lagMs;   // the device's position behind the wall clock
  std::vector<double> readUs;  // the cost of reading the position
  for (int tap = 0; tap < kTaps; ++tap) {
    moment += gap(random);
    std::this_thread::sleep_until(started + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(moment)));
    const Clock::time_point pressed = Clock::now();
    const int32_t recorded = engine.PositionStep();
    const int64_t frames = engine.FramesIntoRange();
    const Clock::time_point read = Clock::now();
    const double elapsed = std::chrono::duration<double>(pressed - started).count();
    readUs.push_back(std::chrono::duration<double, std::micro>(read - pressed).count());
    lagMs.push_back((elapsed - double(frames) / SynthEngine::kSampleRate) * 1000.0);
    const int32_t playing = StepAtPlayTime(tempo.Value(), kFromStep, 100, elapsed);
    const double songSeconds = startSeconds + elapsed;
    const double stepBegins = tempo->SecondsAtTick(double(tempo->FirstTickOfStep(playing)));
    const double stepEnds = tempo->SecondsAtTick(double(tempo->FirstTickOfStep(playing + 1)));
    if (songSeconds - stepBegins < kBoundarySeconds || stepEnds - songSeconds < kBoundarySeconds) {
      ++nearBoundary;
      continue;
    }
    ++compared;
    if (recorded != playing) {
      ++differing;
      if (differing <= 5) {
        std::printf("  tap %d at %.4f s: recorded step %d, playing step %d\n", tap, elapsed,
                    recorded, playing);
      }
    }
  }
  engine.Stop();
  std::printf("taps: %d over %.1f s at 100 %% (tempo changing every 32 steps), from step %d\n",
              kTaps, moment, kFromStep);
  std::printf("compared: %d, within 2 ms of a step boundary (left out): %d\n", compared,
              nearBoundary);
  std::printf("recorded step differs from the playing step: %d\n", differing);
  std::printf(
      "device position behind the wall clock: median %.2f ms, 99th %.2f ms, worst %.2f ms"
      " (best %.2f ms)\n",
      Percentile(lagMs, 0.5), Percentile(lagMs, 0.99), Percentile(lagMs, 1.0),
      Percentile(lagMs, 0.0));
  std::printf("reading the position: median %.1f us, worst %.1f us\n", Percentile(readUs, 0.5),
              Percentile(readUs, 1.0));
  return differing == 0 ? 0 : 1;
}

// The session's own work on a long song: 100,000 syllables tapped, taken back and finished.
void SessionCost() {
  constexpr int32_t kGrid = 400000;
  LyricGrid grid;
  grid.Text.resize(kGrid + 1);
  std::vector<int32_t> melody;
  for (int32_t s = 0; s < kGrid; s += 4) {
    melody.push_back(s);
    grid.Text[static_cast<std::size_t>(s)] = "la";
  }
  const auto begin = Clock::now();
  TapSession session(grid, 0, melody, {});
  const auto built = Clock::now();
  int32_t step = 0;
  for (int tap = 0; tap < 100000; ++tap) {
    step += 1 + tap % 5;
    session.Tap(step);
  }
  const auto tapped = Clock::now();
  for (int tap = 0; tap < 1000; ++tap) {
    session.Backspace();
  }
  const TapSessionEnd end = session.Finish();
  const auto finished = Clock::now();
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::printf(
      "session of %d syllables on %d steps: start %.2f ms, %.1f ns a tap, finish %.2f ms"
      " (%zu changes, %zu waiting)\n",
      session.SyllableCount(), kGrid, ms(built - begin), ms(tapped - built) * 1e6 / 100000.0,
      ms(finished - tapped), end.Changes.Changes.size(), end.Waiting.size());
}

}  // namespace
}  // namespace cantorelle

int main() {
  const int status = cantorelle::TapsAgainstTheDevice();
  cantorelle::SessionCost();
  return status;
}
