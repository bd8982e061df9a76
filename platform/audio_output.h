#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace cantorelle {

class SynthEngine;

// What the user is told once when no audio output opens.
inline constexpr std::string_view kNoAudioOutputNotice =
    "no audio output could be opened; playing silently";

// Drives an engine in real time: a FluidSynth audio driver (the first of the given names that
// opens) whose callback renders the engine, or, when none opens, a silent clock: a thread that
// moves the engine on in small blocks paced by a steady clock, so that time passes as with
// sound, with the engine keeping time only (SynthEngine::SetTimeOnly): nothing is synthesized.
class AudioOutput {
 public:
  // The drivers to try in order (never "jack": it tries to start a server and hangs for seconds).
  static std::vector<std::string> DefaultDrivers() { return {"pulseaudio", "alsa"}; }
  // $CANTORELLE_AUDIO_DRIVERS, a comma-separated list of drivers ("none" or empty: the silent
  // clock), when it is set; else the default drivers.
  static std::vector<std::string> DriversFromEnvironment();

  AudioOutput(SynthEngine& engine, const std::vector<std::string>& drivers);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // False on the silent clock; its callers tell the user kNoAudioOutputNotice.
  bool HasSound() const { return driver_ != nullptr; }
  const std::string& DriverName() const { return driverName_; }

 private:
  void RunSilentClock();

  SynthEngine& engine_;
  fluid_audio_driver_t* driver_ = nullptr;
  std::string driverName_;
  std::atomic<bool> running_{false};
  std::thread clock_;
};

}  // namespace cantorelle
