// Measures the sequencer engine: how closely the reported position follows the audio it renders,
// how closely the silent clock keeps to the wall clock, how soon a stop falls silent, and how
// many times faster than real time a song renders offline. Prints the figures.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/audio_output.h"
#include "platform/synth_engine.h"
#include "tests/platform/smf_fixture.h"

namespace cantorelle {
namespace {

using Clock = std::chrono::steady_clock;
using testing::SmfBytes;
using testing::TrackBytes;

constexpr double kRate = SynthEngine::kSampleRate;
constexpr uint32_t kStep = 24;  // ticks a step at 96 a quarter

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A short note every fourth step, with tempo changes, so each onset stands alone in the audio.
std::vector<uint8_t> OnsetSong() {
  // Microseconds a quarter, so a step lasts 125 ms up to step 32, 93.75 ms up to step 64 and 175
  // ms after it.
  auto conductor =
      TrackBytes().Tempo(0, 500000).Tempo(32 * kStep, 375000).Tempo(64 * kStep, 700000);
  TrackBytes notes;
  notes.Program(0, 115);  // a woodblock: a sharp attack and a short decay
  for (uint32_t s = 0; s < 96; s += 4)
    notes.Note(s * kStep, kStep / 2, 76);
  return SmfBytes(96, {conductor.End(96 * kStep), notes.End(96 * kStep)});
}

// Chords on eight channels, a sixteenth-note texture: a busy song for render speed.
std::vector<uint8_t> DenseSong() {
  std::vector<std::vector<uint8_t>> tracks = {TrackBytes().Tempo(0, 500000).End(512 * kStep)};
  for (uint8_t ch = 0; ch < 8; ++ch) {
    TrackBytes t;
    t.Program(0, static_cast<uint8_t>(ch * 8));
    for (uint32_t s = 0; s < 512; ++s) {
      for (uint8_t k = 0; k < 3; ++k) {
        // Each note lasts two steps, so chords of neighbouring steps overlap and up to 48 notes
        // are held at once. The pitch offset s % 7 keeps a channel from striking a key it still
        // holds.
        t.Note(s * kStep, kStep * 2, static_cast<uint8_t>(48 + ch * 3 + k * 4 + (s % 7)), ch);
      }
    }
    tracks.push_back(t.End(512 * kStep));
  }
  return SmfBytes(96, tracks);
}

// Renders the song block by block on this thread, so time is counted in frames and the machine's
// load cannot change the result. The nth onset heard is compared with the nth change of position
// to a note's step.
void PositionAgainstAudio() {
  SynthEngine engine(SoundfontFromEnvironment());
  engine.Open(OnsetSong());
  constexpr int kBlock = 64;
  std::vector<float> left(kBlock), right(kBlock);
  engine.Play(0, 96);
  int64_t frame = 0;
  bool quiet = true;
  std::vector<int64_t> onsets;           // frames where a note is first heard
  std::vector<int64_t> positionChanges;  // frames where the position reached a note's step
  // No step is -1, so reaching step 0 in the first block counts as a change.
  int32_t lastPosition = -1;
  while (engine.State() == EngineState::Playing) {
    const int n = engine.Render(left.data(), right.data(), kBlock);
    float peak = 0;
    for (int i = 0; i < n; ++i)
      peak = std::max(peak, std::abs(left[static_cast<size_t>(i)]));
    // An onset needs a peak over 0.01 after one under 0.002. Between the two the state holds, so
    // peaks of 0.02, 0.005, 0.02 count as one onset, not two.
    if (quiet && peak > 0.01f)
      onsets.push_back(frame);
    quiet = peak < 0.002f ? true : (peak > 0.01f ? false : quiet);
    frame += n;
    const int32_t position = engine.PositionStep();
    if (position != lastPosition && position % 4 == 0 && position < 96) {
      // The frame count has already moved past this block; taking n off gives the block's start,
      // the same reference the onsets use.
      positionChanges.push_back(frame - n);
    }
    lastPosition = position;
  }
  // Pairing goes by index, so it relies on one onset and one change for each of the 24 notes; both
  // counts are printed to show whether that held.
  const size_t pairs = std::min(onsets.size(), positionChanges.size());
  double worst = 0;
  double sum = 0;
  for (size_t i = 0; i < pairs; ++i) {
    const double error =
        std::abs(static_cast<double>(onsets[i] - positionChanges[i])) / kRate * 1000;
    worst = std::max(worst, error);
    sum += error;
  }
  std::printf(
      "position vs rendered audio: %zu onsets, %zu position changes, mean error %.2f ms, "
      "worst %.2f ms (64-frame blocks, 1.45 ms)\n",
      onsets.size(), positionChanges.size(), pairs ? sum / pairs : 0.0, worst);
}

void SilentClockPace() {
  SynthEngine engine(SoundfontFromEnvironment());
  engine.Open(OnsetSong());
  // With no driver given, the output renders the engine at real-time pace. Nothing else here
  // renders, so the loop below depends on it to reach the end.
  AudioOutput output(engine, {});
  const auto& schedule = engine.Schedule();
  const auto start = Clock::now();
  engine.Play(0, 48);
  double worstLag = 0;
  double worstLead = 0;
  int32_t last = 0;
  while (engine.State() == EngineState::Playing) {
    const int32_t position = engine.PositionStep();
    const double elapsed = Ms(Clock::now() - start);
    if (position != last) {
      // Play began at step 0, so a step's frame in the schedule is also its time since the start:
      // step 48 is due at 32 x 125 + 16 x 93.75 = 5500 ms.
      const double stepMs = schedule.FrameAtTick(schedule.StepStartTick(position)) / kRate * 1000;
      worstLag = std::max(worstLag, elapsed - stepMs);
      worstLead = std::max(worstLead, stepMs - elapsed);
      last = position;
    }
    // The polling interval adds to the lag seen, since a change is noticed only at the next poll.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const double total = Ms(Clock::now() - start);
  const double expected = schedule.FrameAtTick(schedule.StepStartTick(48)) / kRate * 1000;
  std::printf(
      "silent clock: 48 steps in %.1f ms (song time %.1f ms); position change seen at most "
      "%.2f ms after its time, %.2f ms before it\n",
      total, expected, worstLag, worstLead);
}

void StopLatency() {
  SynthEngine engine(SoundfontFromEnvironment());
  engine.Open(DenseSong());
  constexpr int kBlock = 64;
  std::vector<float> left(kBlock), right(kBlock);
  double worstCallMs = 0;
  int worstFrames = 0;
  for (int trial = 0; trial < 20; ++trial) {
    engine.Play(trial * 8, 512);
    // From 200 to 903 blocks, so each trial stops at a different point in the music, well before
    // step 512.
    for (int i = 0; i < 200 + trial * 37; ++i)
      engine.Render(left.data(), right.data(), kBlock);
    const auto t0 = Clock::now();
    engine.Stop();
    worstCallMs = std::max(worstCallMs, Ms(Clock::now() - t0));
    int frames = 0;
    // Gives up after 100 blocks, so 6400 frames is the largest figure this can report.
    for (int blocks = 0; blocks < 100; ++blocks) {
      engine.Render(left.data(), right.data(), kBlock);
      float peak = 0;
      for (float s : left)
        peak = std::max(peak, std::abs(s));
      // The first quiet block ends the count and is not included in it.
      if (peak < 0.0005f)
        break;
      frames += kBlock;
    }
    worstFrames = std::max(worstFrames, frames);
  }
  std::printf(
      "stop: the call takes at most %.3f ms; the output is silent after at most %d frames "
      "(%.2f ms) plus the output's buffer\n",
      worstCallMs, worstFrames, worstFrames / kRate * 1000);
}

void RenderSpeed(const char* name, const std::vector<uint8_t>& bytes) {
  SynthEngine engine(SoundfontFromEnvironment());
  // A song that does not open prints no line, and the run goes on.
  if (!engine.Open(bytes))
    return;
  const auto t0 = Clock::now();
  const std::vector<int16_t> samples = engine.RenderRange(0, engine.LengthSteps());
  const double wall = Ms(Clock::now() - t0) / 1000;
  // Two samples, left and right, make a frame.
  const double audio = samples.size() / 2.0 / kRate;
  std::printf("render %-28s %7.2f s of audio in %6.3f s: %6.1f x real time\n", name, audio, wall,
              wall > 0 ? audio / wall : 0.0);
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace
}  // namespace cantorelle

int main() {
  using namespace cantorelle;
  PositionAgainstAudio();
  SilentClockPace();
  StopLatency();
  RenderSpeed("dense song (8 x 3-note chords)", DenseSong());
  const std::filesystem::path corpus = CANTORELLE_CORPUS_DIR;
  for (const char* file : {"test-all-gm-sounds.mid", "test-karaoke-kar.mid"}) {
    // The corpus songs are optional: an absent one is skipped.
    if (std::filesystem::exists(corpus / file))
      RenderSpeed(file, ReadFile(corpus / file));
  }
  return 0;
}
