// Tap to sync against the device. The device plays a song with tempo changes on its silent clock
// (no audio output: a thread renders it at real-time pace); 1,000 synthetic taps at random
// moments each record the device's position, as the window's tap key does. Each is compared
// with the step the tempo map gives (the rule the tool uses for its times) for the device's own
// time at the tap, its frames rendered, and for the wall-clock time since the play started;
// taps within 2 ms of a step boundary are left out, since the device's position moves in whole
// render blocks. Also times the session's own work. Prints the figures; exits 1 when a recorded
// step differs from the device's own time.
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

// Whether a time (seconds since the play started) lies within 2 ms of the start or end of the
// step it falls in.
bool NearABoundary(const TempoMap& tempo, double startSeconds, double seconds) {
  const int32_t step = StepAtPlayTime(tempo, kFromStep, 100, seconds);
  const double songSeconds = startSeconds + seconds;
  const double begins = tempo.SecondsAtTick(double(tempo.FirstTickOfStep(step)));
  const double ends = tempo.SecondsAtTick(double(tempo.FirstTickOfStep(step + 1)));
  return songSeconds - begins < kBoundarySeconds || ends - songSeconds < kBoundarySeconds;
}

// Counts of one comparison of the recorded steps.
struct Comparison {
  int Compared = 0;
  int NearBoundary = 0;
  int Differing = 0;

  void Add(const TempoMap& tempo, double startSeconds, double seconds, int32_t recorded) {
    if (NearABoundary(tempo, startSeconds, seconds)) {
      ++NearBoundary;
    } else {
      ++Compared;
      Differing += recorded != StepAtPlayTime(tempo, kFromStep, 100, seconds) ? 1 : 0;
    }
  }
  void Print(const char* against) const {
    std::printf(
        "against %s: %d compared, %d within 2 ms of a step boundary left out, %d "
        "differing\n",
        against, Compared, NearBoundary, Differing);
  }
};

int TapsAgainstTheDevice() {
  const std::vector<uint8_t> song = TappedSong();
  Result<TempoMap> tempo = ReadTempoMap(song);
  if (!tempo) {
    std::printf("tempo map: %s\n", tempo.Message().c_str());
    return 1;
  }
  SynthEngine engine(SoundfontFromEnvironment());
  if (const auto opened = engine.Open(song); !opened) {
    std::printf("cannot open the song: %s\n", opened.Message().c_str());
    return 1;
  }
  AudioOutput output(engine, {});  // no driver: the silent clock
  std::mt19937 random(13);
  std::uniform_real_distribution<double> gap(0.005, 0.045);

  const double startSeconds = tempo->SecondsAtTick(double(tempo->FirstTickOfStep(kFromStep)));
  engine.Play(kFromStep, kSteps);
  const Clock::time_point started = Clock::now();
  double moment = 0;
  // The step the device plays is that of the frames it has rendered (its own clock); the wall
  // clock since Play is what a user hears only while the silent clock keeps pace: after a stall
  // of the machine the clock leaves the lost time lost, as a sound card that underruns does.
  Comparison deviceClock;
  Comparison wallClock;
  std::vector<double> lagMs;   // the device's frames behind the wall clock
  std::vector<double> readUs;  // the cost of reading the position
  for (int tap = 0; tap < kTaps; ++tap) {
    moment += gap(random);
    std::this_thread::sleep_until(started + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(moment)));
    const Clock::time_point pressed = Clock::now();
    const int32_t recorded = engine.PositionStep();
    const Clock::time_point read = Clock::now();
    const int64_t frames = engine.FramesIntoRange();
    const double elapsed = std::chrono::duration<double>(pressed - started).count();
    const double rendered = double(frames) / SynthEngine::kSampleRate;
    readUs.push_back(std::chrono::duration<double, std::micro>(read - pressed).count());
    lagMs.push_back((elapsed - rendered) * 1000.0);
    deviceClock.Add(tempo.Value(), startSeconds, rendered, recorded);
    wallClock.Add(tempo.Value(), startSeconds, elapsed, recorded);
  }
  engine.Stop();
  std::printf("taps: %d over %.1f s at 100 %% (tempo changing every 32 steps), from step %d\n",
              kTaps, moment, kFromStep);
  deviceClock.Print("the device's rendered frames");
  wallClock.Print("the wall clock since Play");
  std::printf(
      "device frames behind the wall clock: median %.2f ms, 99th %.2f ms, worst %.2f ms"
      " (best %.2f ms)\n",
      Percentile(lagMs, 0.5), Percentile(lagMs, 0.99), Percentile(lagMs, 1.0),
      Percentile(lagMs, 0.0));
  std::printf("reading the position: median %.1f us, worst %.1f us\n", Percentile(readUs, 0.5),
              Percentile(readUs, 1.0));
  return deviceClock.Differing == 0 ? 0 : 1;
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
