#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/song_schedule.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace cantorelle {

// The default General MIDI soundfont, and the environment variable that names another.
inline constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";
inline constexpr const char* kSoundfontVariable = "CANTORELLE_SOUNDFONT";
// $CANTORELLE_SOUNDFONT when set and not empty, else the default soundfont.
std::string SoundfontFromEnvironment();
// Why the file at path cannot be a soundfont, empty when it may be: it must be a regular file
// (a pipe would block FluidSynth's read for ever) that starts as a SoundFont 2 file does, with a
// RIFF chunk of the form "sfbk". The reason names the file: "cannot load the soundfont PATH:
// reason".
std::string SoundfontFileProblem(const std::string& path);

enum class EngineState { Stopped, Playing, Paused };

// A song made ready to play, off the thread that will play it: its schedule and its length in
// steps (SongLengthSteps of its bytes).
struct PreparedSong {
  SongSchedule Schedule;
  int32_t Length = 0;
};

// The synthesizer and the song's scheduler. Whoever renders (the audio driver's thread, the
// silent clock's thread, or an offline loop) calls Render; the scheduler sends each event to the
// synthesizer at its frame, so tempo changes, the range end and the position all follow the
// frames rendered. One mutex guards every render and every change of the synthesizer or the song.
class SynthEngine {
 public:
  static constexpr double kSampleRate = 44100.0;

  // Loads the soundfont, once SoundfontFileProblem finds nothing wrong with it; when it cannot
  // be loaded the engine still keeps time, silently, and SoundfontError() says why.
  explicit SynthEngine(const std::string& soundfontPath);
  ~SynthEngine();
  SynthEngine(const SynthEngine&) = delete;
  SynthEngine& operator=(const SynthEngine&) = delete;

  const std::string& SoundfontError() const { return soundfontError_; }
  fluid_settings_t* Settings() const { return settings_; }

  // Replaces the open song (stopping playback); the reader's error for unreadable bytes.
  Result<Done> Open(std::span<const uint8_t> bytes);
  // Open in two halves: Prepare reads the bytes on any thread, touching nothing of the engine;
  // Install replaces the open song with the prepared one.
  static Result<PreparedSong> Prepare(std::span<const uint8_t> bytes);
  void Install(PreparedSong song);
  void Close();
  bool IsOpen() const;
  // The open song's length in steps (SongLengthSteps of its bytes); 0 when none is open.
  int32_t LengthSteps() const;

  // Plays steps from..to (to exclusive; to at or past the song's length plays to the song's
  // end). Before from, the programs, controllers, pitch bends and system-exclusive messages of
  // the song are applied, so a start in the middle sounds the right instruments.
  void Play(int32_t fromStep, int32_t toStep);
  // Silences every note at once; Stop leaves the position where it stopped.
  void Stop();
  void Pause();
  void Resume();
  // Stops and sets the reported position.
  void SetStoppedPosition(int32_t step);
  // The play speed in percent of the song's tempo (1..100; others are taken as the nearest):
  // each frame rendered moves the song on by percent / 100 of its frames, so tempo changes, the
  // range end and the position keep to the song's time while the output runs slower. Holds from
  // the next frame rendered, also in the middle of a range.
  void SetSpeed(int32_t percent);
  int32_t Speed() const;

  EngineState State() const;
  // The step being heard: the render head less the output latency.
  int32_t PositionStep() const;
  // Frames between the render head and the ear (the output's buffering).
  void SetOutputLatency(int frames);
  // Waits until the state is no longer Playing, at most for timeoutMs; true when it stopped.
  bool WaitUntilNotPlaying(int64_t timeoutMs);
  // Called on the render thread (outside the lock) when a range has played to its end.
  void SetFinishedCallback(std::function<void()> callback);

  // Renders frames into two channel buffers. Returns the frames that belong to the range being
  // played (all of them, unless the range ended inside this block; 0 when not playing).
  int Render(float* left, float* right, int frames);
  // With no output to hear it (the silent clock), the engine only keeps time: Render moves the
  // song on, reports its position, ends its range and tells the observer every event as before,
  // but sends the synthesizer nothing and synthesizes no sound (the buffers are left silent).
  void SetTimeOnly(bool timeOnly);

  // Plays from..to offline, as fast as it renders: interleaved 16-bit stereo at kSampleRate,
  // exactly as long as the range. Uses the same scheduler as real-time playback.
  std::vector<int16_t> RenderRange(int32_t fromStep, int32_t toStep);
  // Renders the range that Play started, offline, handing it to sink in blocks of interleaved
  // 16-bit stereo, so that a long range never has to fit in memory. Stops and returns false as
  // soon as sink returns false; true once the range has played.
  bool RenderPlayingRange(const std::function<bool(std::span<const int16_t>)>& sink);

  // For tests and measurements: every channel or system-exclusive event sent to the synthesizer
  // (chased ones included), with the frame of the range at which it was sent (the song's frame:
  // at 100 % the frames rendered).
  void SetEventObserver(std::function<void(const ScheduledEvent&, int64_t frame)> observer);
  // Voices the synthesizer is sounding now.
  int ActiveVoices() const;
  // Frames left to render until the range being played ends, at the speed set; 0 when not
  // playing.
  int64_t RemainingFrames() const;
  // The song's frames of the range played so far (the render head less the range's first
  // frame): the frames rendered, at 100 %.
  int64_t FramesIntoRange() const;
  // The song's tempo map and events, for measurements.
  const SongSchedule& Schedule() const { return song_; }

 private:
  void StartLocked(int32_t fromStep, int32_t toStep);
  void SilenceLocked();
  void DrainLocked();
  void ChaseLocked(int64_t beforeTick);
  void SendLocked(const ScheduledEvent& event);
  int32_t HeardStepLocked() const;
  // Frames to render until the render head reaches the song's frame `target` (0 when it has).
  int64_t FramesUntilLocked(int64_t target) const;
  // Moves the render head on by the song's share of that many rendered frames.
  void AdvanceLocked(int64_t rendered);

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  std::string soundfontError_;

  mutable std::mutex mutex_;
  std::condition_variable stateChanged_;
  SongSchedule song_;
  bool open_ = false;
  bool timeOnly_ = false;
  int32_t length_ = 0;
  EngineState state_ = EngineState::Stopped;
  size_t cursor_ = 0;
  int64_t frame_ = 0;            // render head, in the song's frames from tick 0
  int64_t frameHundredths_ = 0;  // and the hundredths of a frame it is past frame_ (0..99)
  int32_t speed_ = 100;          // percent of the song's tempo
  int64_t startFrame_ = 0;       // first frame of the range
  int64_t endFrame_ = 0;         // frame at which the range ends
  int32_t endStep_ = 0;          // position reported after the range ends
  int32_t stoppedStep_ = 0;
  int latency_ = 0;
  std::function<void()> finished_;
  std::function<void(const ScheduledEvent&, int64_t)> observer_;
};

}  // namespace cantorelle
