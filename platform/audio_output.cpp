#include "platform/audio_output.h"

#include <fluidsynth.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/synth_engine.h"

#if defined(CANTORELLE_QUIET_ALSA)
#include <alsa/asoundlib.h>
#endif

namespace cantorelle {
namespace {

// Frames a tick of the silent clock moves the engine on (2.9 ms): the heard step is known that
// finely, at some 340 wake-ups a second.
constexpr int kClockBlock = 128;
constexpr std::chrono::milliseconds kMaxLag{20};

int RenderForDriver(void* data, int len, int /*nfx*/, float* /*fx*/[], int nout, float* out[]) {
  auto* engine = static_cast<SynthEngine*>(data);
  if (nout < 2)
    return FLUID_FAILED;
  engine->Render(out[0], out[1], len);
  return FLUID_OK;
}

#if defined(CANTORELLE_QUIET_ALSA)
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA's own messages about a missing sound card would precede the one line said here.
void QuietAlsa() {
#if defined(CANTORELLE_QUIET_ALSA)
  snd_lib_error_set_handler(IgnoreAlsaError);
#endif
}

}  // namespace

std::vector<std::string> AudioOutput::DriversFromEnvironment() {
  const char* value = std::getenv("CANTORELLE_AUDIO_DRIVERS");
  if (!value)
    return DefaultDrivers();
  std::vector<std::string> drivers;
  std::stringstream list(value);
  for (std::string name; std::getline(list, name, ',');) {
    if (!name.empty() && name != "none")
      drivers.push_back(name);
  }
  return drivers;
}

AudioOutput::AudioOutput(SynthEngine& engine, const std::vector<std::string>& drivers)
    : engine_(engine) {
  fluid_settings_t* settings = engine.Settings();
  QuietAlsa();
  for (const std::string& name : drivers) {
    if (name == "jack")
      continue;
    // A driver this FluidSynth lacks is skipped: the default in its place might be jack.
    if (fluid_settings_setstr(settings, "audio.driver", name.c_str()) != FLUID_OK)
      continue;
    driver_ = new_fluid_audio_driver2(settings, RenderForDriver, &engine_);
    if (driver_) {
      driverName_ = name;
      break;
    }
  }
  if (driver_) {
    int periodSize = 0;
    int periods = 0;
    fluid_settings_getint(settings, "audio.period-size", &periodSize);
    fluid_settings_getint(settings, "audio.periods", &periods);
    engine_.SetOutputLatency(periodSize * periods);
    engine_.SetTimeOnly(false);
    return;
  }
  engine_.SetOutputLatency(0);
  // Nobody hears the silent clock: it keeps time from the schedule and synthesizes nothing.
  engine_.SetTimeOnly(true);
  running_ = true;
  clock_ = std::thread([this] { RunSilentClock(); });
}

AudioOutput::~AudioOutput() {
  if (driver_)
    delete_fluid_audio_driver(driver_);
  running_ = false;
  if (clock_.joinable())
    clock_.join();
}

// Moves the engine on in small blocks, each when the steady clock reaches its time, so that the
// engine's frames stay in step with the wall clock as they would behind a sound card.
void AudioOutput::RunSilentClock() {
  using Clock = std::chrono::steady_clock;
  std::array<float, kClockBlock> left{};
  std::array<float, kClockBlock> right{};
  const auto start = Clock::now();
  int64_t rendered = 0;
  auto timeOf = [&](int64_t frames) {
    return start + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(frames / SynthEngine::kSampleRate));
  };
  while (running_) {
    const auto now = Clock::now();
    // After a stall (a busy machine) the lost time stays lost, as when a sound card underruns:
    // catching up at once would run the song ahead of the time it was started at.
    if (now - timeOf(rendered) > kMaxLag) {
      rendered = static_cast<int64_t>(std::chrono::duration<double>(now - start).count() *
                                      SynthEngine::kSampleRate) -
                 kClockBlock;
    }
    while (timeOf(rendered + kClockBlock) <= now) {
      engine_.Render(left.data(), right.data(), kClockBlock);
      rendered += kClockBlock;
    }
    std::this_thread::sleep_until(timeOf(rendered + kClockBlock));
  }
}

}  // namespace cantorelle
