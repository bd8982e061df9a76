/*
 * Plays a range of a song through FluidSynth, placing events on their exact audio frames. Opening
 * installs a schedule; Play resets the synthesizer, replays the settings that precede the range
 * and places the render head; Render then alternates between sending the events that are due and
 * synthesizing up to the next one. One mutex guards the song, the head, the state and the
 * synthesizer, and methods ending in Locked expect it to be held. The head counts song frames,
 * which equal output frames only at full speed. Changes of state wake the waiters on a condition
 * variable.
 */
#include "platform/synth_engine.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "model/song_length.h"
#include "platform/file_store.h"

namespace cantorelle {
namespace {

constexpr int kChannels = 16;

// FluidSynth's own warnings and errors go unprinted: the engine and the device report the
// failures that matter (no soundfont, no audio output) in their own words.
void QuietFluidLog() {
  static const bool once = [] {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      fluid_set_log_function(level, nullptr, nullptr);
    }
    return true;
  }();
  (void)once;
}

// Key pressure (0xA0) counts as a note event because it acts on a sounding note, and none sounds
// when a range starts.
bool IsNoteEvent(uint8_t status) {
  const uint8_t kind = status & 0xF0u;
  return kind == 0x80 || kind == 0x90 || kind == 0xA0;
}

}  // namespace

std::string SoundfontFromEnvironment() {
  const char* value = std::getenv(kSoundfontVariable);
  return (value && *value) ? std::string(value) : std::string(kDefaultSoundfont);
}

std::string SoundfontFileProblem(const std::string& path) {
  const std::string start = "cannot load the soundfont " + path + ": ";
  // A SoundFont 2 file is a RIFF file: "RIFF", its length (32 bits, little-endian), "sfbk".
  constexpr std::size_t kHeader = 12;
  const Result<std::vector<uint8_t>> head = ReadFileStart(path, kHeader);
  if (!head) {
    const std::string prefix = "cannot read " + path + ": ";
    const std::string& message = head.Message();
    return start + (message.starts_with(prefix) ? message.substr(prefix.size()) : message);
  }
  const std::vector<uint8_t>& bytes = head.Value();
  if (bytes.empty()) {
    return start + "the file is empty";
  }
  const auto holds = [&bytes](std::size_t at, const char* tag) {
    return bytes.size() >= at + 4 && std::equal(tag, tag + 4, bytes.begin() + at);
  };
  if (!holds(0, "RIFF") || !holds(8, "sfbk")) {
    return start + "it is not a SoundFont 2 file (it does not begin with a RIFF \"sfbk\" header)";
  }
  return {};
}

SynthEngine::SynthEngine(const std::string& soundfontPath) {
  QuietFluidLog();
  settings_ = new_fluid_settings();
  fluid_settings_setnum(settings_, "synth.sample-rate", kSampleRate);
  fluid_settings_setnum(settings_, "synth.gain", 0.8);
  // Dry sound: the reverb and chorus keep ringing after every note is off, and a stop (or the
  // end of a two-step preview) must fall silent at once.
  fluid_settings_setint(settings_, "synth.reverb.active", 0);
  fluid_settings_setint(settings_, "synth.chorus.active", 0);
  fluid_settings_setint(settings_, "audio.period-size", 256);
  fluid_settings_setint(settings_, "audio.periods", 2);
  // The synthesizer takes its sample rate and effect switches from the settings when it is
  // created, so they must be set by now.
  synth_ = new_fluid_synth(settings_);
  soundfontError_ = SoundfontFileProblem(soundfontPath);
  if (soundfontError_.empty() &&
      fluid_synth_sfload(synth_, soundfontPath.c_str(), 1) == FLUID_FAILED) {
    soundfontError_ = "cannot load the soundfont " + soundfontPath +
                      ": FluidSynth cannot read it as a SoundFont 2 file";
  }
}

SynthEngine::~SynthEngine() {
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

// Does the slow parsing without taking the mutex or touching the engine's song, so that playback
// can go on until Install swaps the result in.
Result<PreparedSong> SynthEngine::Prepare(std::span<const uint8_t> bytes) {
  Result<SongSchedule> schedule = SongSchedule::FromBytes(bytes, kSampleRate);
  if (!schedule)
    return Result<PreparedSong>::Failure(schedule.Message());
  return PreparedSong{std::move(schedule.Value()), SongLengthSteps(bytes)};
}

Result<Done> SynthEngine::Open(std::span<const uint8_t> bytes) {
  Result<PreparedSong> song = Prepare(bytes);
  // A failed open stops playback but leaves the earlier song, its length and open_ as they were.
  if (!song) {
    std::lock_guard lock(mutex_);
    if (state_ != EngineState::Stopped)
      SilenceLocked();
    state_ = EngineState::Stopped;
    stateChanged_.notify_all();
    return Result<Done>::Failure(song.Error());
  }
  Install(std::move(song.Value()));
  return Done{};
}

void SynthEngine::Install(PreparedSong song) {
  std::lock_guard lock(mutex_);
  if (state_ != EngineState::Stopped)
    SilenceLocked();
  state_ = EngineState::Stopped;
  stateChanged_.notify_all();
  song_ = std::move(song.Schedule);
  length_ = song.Length;
  open_ = true;
  cursor_ = 0;
  frame_ = startFrame_ = endFrame_ = 0;
  frameHundredths_ = 0;
  stoppedStep_ = endStep_ = 0;
}

void SynthEngine::Close() {
  std::lock_guard lock(mutex_);
  if (state_ != EngineState::Stopped)
    SilenceLocked();
  state_ = EngineState::Stopped;
  stateChanged_.notify_all();
  song_ = SongSchedule();
  open_ = false;
  length_ = 0;
  stoppedStep_ = 0;
}

bool SynthEngine::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

int32_t SynthEngine::LengthSteps() const {
  std::lock_guard lock(mutex_);
  return length_;
}

void SynthEngine::Play(int32_t fromStep, int32_t toStep) {
  std::lock_guard lock(mutex_);
  StartLocked(fromStep, toStep);
  stateChanged_.notify_all();
}

void SynthEngine::StartLocked(int32_t fromStep, int32_t toStep) {
  SilenceLocked();
  DrainLocked();
  state_ = EngineState::Stopped;
  if (!open_)
    return;
  // The range runs up to the start of toStep, which is not played itself. With 96 ticks to a
  // quarter note, steps 4 to 8 are ticks 96 to 192; at 120 quarter notes a minute and 44100 frames
  // a second, that is frames 22050 to 44100.
  fromStep = std::clamp(fromStep, 0, length_);
  toStep = std::min(toStep, length_);
  const int64_t fromTick = song_.StepStartTick(fromStep);
  // A range that reaches the song's length runs on to the largest end-of-track tick if that lies
  // later, so that the song's tail is not cut off.
  const int64_t endTick = toStep >= length_
                              ? std::max(song_.EndTick(), song_.StepStartTick(length_))
                              : song_.StepStartTick(toStep);
  stoppedStep_ = fromStep;
  if (endTick <= fromTick)
    return;  // an empty range plays nothing

  ChaseLocked(fromTick);
  frame_ = startFrame_ = std::llround(song_.FrameAtTick(fromTick));
  frameHundredths_ = 0;
  endFrame_ = std::llround(song_.FrameAtTick(endTick));
  endStep_ = toStep;
  state_ = EngineState::Playing;
}

// Resets the synthesizer and applies everything but the notes that lies before the start, so
// that programs, controllers, pitch bends and system-exclusive settings are those of the song
// at that point.
void SynthEngine::ChaseLocked(int64_t beforeTick) {
  fluid_synth_system_reset(synth_);
  cursor_ = 0;
  frame_ = 0;
  frameHundredths_ = 0;
  startFrame_ = 0;
  // Events at the start tick itself are left for Render. As the head stands at zero, the observer
  // sees the chased events at frame 0.
  while (cursor_ < song_.EventCount() && song_.TickOf(cursor_) < beforeTick) {
    if (!IsNoteEvent(song_.StatusOf(cursor_)))
      SendLocked(song_.EventAt(cursor_));
    ++cursor_;
  }
}

void SynthEngine::SendLocked(const ScheduledEvent& e) {
  if (timeOnly_) {
    if (observer_)
      observer_(e, frame_ - startFrame_);
    return;
  }
  const int channel = e.Status & 0x0F;
  switch (e.Status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, channel, e.Data1);
      break;
    case 0x90:
      // A note-on with velocity 0 is MIDI's other form of note-off.
      if (e.Data2 == 0) {
        fluid_synth_noteoff(synth_, channel, e.Data1);
      } else {
        fluid_synth_noteon(synth_, channel, e.Data1, e.Data2);
      }
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, channel, e.Data1, e.Data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, channel, e.Data1, e.Data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth_, channel, e.Data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, channel, e.Data1);
      break;
    case 0xE0:
      // Two 7-bit halves make a 14-bit value: Data2 64 and Data1 0 give 8192, the centre.
      fluid_synth_pitch_bend(synth_, channel, (e.Data2 << 7) | e.Data1);
      break;
    default:
      if (e.Status == 0xF0 && !e.Sysex.empty()) {
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(e.Sysex.data()),
                          static_cast<int>(e.Sysex.size()), nullptr, nullptr, nullptr, 0);
      }
      break;
  }
  if (observer_)
    observer_(e, frame_ - startFrame_);
}

void SynthEngine::SilenceLocked() {
  // All-notes-off only lets the notes enter their release; the all-sounds-off after it cuts the
  // release tails too, with -1 standing for all channels.
  for (int channel = 0; channel < kChannels; ++channel) {
    fluid_synth_all_notes_off(synth_, channel);
  }
  fluid_synth_all_sounds_off(synth_, -1);
}

// The synthesizer renders in blocks of 64 frames and hands them out as asked; rendering one
// block's worth throws away what it had rendered before the last change.
void SynthEngine::DrainLocked() {
  float scratch[2][64];
  fluid_synth_write_float(synth_, 64, scratch[0], 0, 1, scratch[1], 0, 1);
}

void SynthEngine::Stop() {
  std::lock_guard lock(mutex_);
  if (state_ == EngineState::Stopped)
    return;
  // Must be read before state_ changes: once it is Stopped, HeardStepLocked just returns the old
  // stoppedStep_.
  stoppedStep_ = HeardStepLocked();
  SilenceLocked();
  state_ = EngineState::Stopped;
  stateChanged_.notify_all();
}

void SynthEngine::Pause() {
  std::lock_guard lock(mutex_);
  if (state_ != EngineState::Playing)
    return;
  // The head and the cursor stay where they are, so Resume goes on from this frame; the notes cut
  // here are not struck again.
  SilenceLocked();
  state_ = EngineState::Paused;
  stateChanged_.notify_all();
}

void SynthEngine::Resume() {
  std::lock_guard lock(mutex_);
  if (state_ != EngineState::Paused)
    return;
  state_ = EngineState::Playing;
  stateChanged_.notify_all();
}

void SynthEngine::SetStoppedPosition(int32_t step) {
  std::lock_guard lock(mutex_);
  if (state_ != EngineState::Stopped)
    SilenceLocked();
  state_ = EngineState::Stopped;
  stoppedStep_ = std::clamp(step, 0, length_);
  stateChanged_.notify_all();
}

void SynthEngine::SetSpeed(int32_t percent) {
  std::lock_guard lock(mutex_);
  // The lower bound keeps FramesUntilLocked from dividing by zero. Speed changes only how fast the
  // head moves through the song, so the pitch stays the same.
  speed_ = std::clamp(percent, 1, 100);
}

int32_t SynthEngine::Speed() const {
  std::lock_guard lock(mutex_);
  return speed_;
}

// The render head moves in hundredths of the song's frames: at 75 % each frame rendered moves
// it 75 hundredths, exactly, so that no rounding adds up over a long song.
int64_t SynthEngine::FramesUntilLocked(int64_t target) const {
  // Rounded up, so the head reaches the target, and at least 1 while it is behind, which keeps
  // Render's loop moving. At 75 %, 10 song frames take 14 output frames (1000 / 75 is 13.3); they
  // end 50 hundredths past the target, and AdvanceLocked carries that remainder on.
  const int64_t behind = (target - frame_) * 100 - frameHundredths_;
  return behind <= 0 ? 0 : (behind + speed_ - 1) / speed_;
}

void SynthEngine::AdvanceLocked(int64_t rendered) {
  const int64_t hundredths = frameHundredths_ + rendered * speed_;
  frame_ += hundredths / 100;
  frameHundredths_ = hundredths % 100;
}

EngineState SynthEngine::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

int32_t SynthEngine::PositionStep() const {
  std::lock_guard lock(mutex_);
  return HeardStepLocked();
}

int32_t SynthEngine::HeardStepLocked() const {
  if (state_ == EngineState::Stopped)
    return stoppedStep_;
  // The output's buffered frames hold that many frames of the song at the speed set.
  const int64_t heard = std::max(startFrame_, frame_ - int64_t{latency_} * speed_ / 100);
  // Kept within the range at both ends: the latency shows no step before the start, and a tail
  // shows none past endStep_. With a latency of 512 at 50 %, the listener is 256 song frames
  // behind the head.
  return std::min(song_.StepAtFrame(static_cast<double>(heard)), endStep_);
}

void SynthEngine::SetOutputLatency(int frames) {
  std::lock_guard lock(mutex_);
  latency_ = std::max(0, frames);
}

bool SynthEngine::WaitUntilNotPlaying(int64_t timeoutMs) {
  std::unique_lock lock(mutex_);
  // True once stopped or paused, false if the time runs out while still playing. The wait releases
  // the mutex, so Render can go on meanwhile.
  return stateChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return state_ != EngineState::Playing; });
}

void SynthEngine::SetFinishedCallback(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  finished_ = std::move(callback);
}

void SynthEngine::SetEventObserver(
    std::function<void(const ScheduledEvent&, int64_t frame)> observer) {
  std::lock_guard lock(mutex_);
  // The observer is called with the mutex held, so slow work in it holds up the engine's other
  // calls.
  observer_ = std::move(observer);
}

int SynthEngine::ActiveVoices() const {
  std::lock_guard lock(mutex_);
  return fluid_synth_get_active_voice_count(synth_);
}

int64_t SynthEngine::RemainingFrames() const {
  std::lock_guard lock(mutex_);
  return state_ == EngineState::Stopped ? 0 : FramesUntilLocked(endFrame_);
}

int64_t SynthEngine::FramesIntoRange() const {
  std::lock_guard lock(mutex_);
  return frame_ - startFrame_;
}

void SynthEngine::SetTimeOnly(bool timeOnly) {
  std::lock_guard lock(mutex_);
  // Time-only mode no longer runs the synthesizer, so voices left sounding would freeze and be
  // heard again once it is switched off.
  if (timeOnly && !timeOnly_)
    SilenceLocked();
  timeOnly_ = timeOnly;
}

// Fills both buffers to the end whatever the state, and returns how many leading frames belong to
// the range. Asked for 512 frames with one event 100 frames ahead at full speed, it writes 100,
// sends the event and writes the other 412.
int SynthEngine::Render(float* left, float* right, int frames) {
  std::function<void()> finished;
  int done = 0;
  {
    std::lock_guard lock(mutex_);
    const std::size_t events = song_.EventCount();
    while (state_ == EngineState::Playing && done < frames) {
      // Strictly before endFrame_: an event on the end frame, such as the first note of the next
      // step, lies outside the range.
      while (cursor_ < events && song_.FrameOf(cursor_) <= frame_ &&
             song_.FrameOf(cursor_) < endFrame_) {
        SendLocked(song_.EventAt(cursor_++));
      }
      if (frame_ >= endFrame_) {
        // The range has played: silence at once, so no note rings on past its end.
        SilenceLocked();
        state_ = EngineState::Stopped;
        stoppedStep_ = endStep_;
        // Copied here and called after the lock is released, so that the callback can itself call
        // Play or Stop.
        finished = finished_;
        stateChanged_.notify_all();
        break;
      }
      int64_t until = endFrame_;
      if (cursor_ < events)
        until = std::min(until, song_.FrameOf(cursor_));
      const int n = static_cast<int>(std::min<int64_t>(frames - done, FramesUntilLocked(until)));
      if (!timeOnly_)
        fluid_synth_write_float(synth_, n, left, done, 1, right, done, 1);
      done += n;
      AdvanceLocked(n);
    }
    if (timeOnly_) {
      std::fill(left, left + frames, 0.0f);
      std::fill(right, right + frames, 0.0f);
    } else if (done < frames) {
      fluid_synth_write_float(synth_, frames - done, left, done, 1, right, done, 1);
    }
  }
  if (finished)
    finished();
  return done;
}

std::vector<int16_t> SynthEngine::RenderRange(int32_t fromStep, int32_t toStep) {
  std::vector<int16_t> out;
  Play(fromStep, toStep);
  RenderPlayingRange([&out](std::span<const int16_t> block) {
    out.insert(out.end(), block.begin(), block.end());
    return true;
  });
  return out;
}

// Play must come first: an engine that is not playing gives true at once, without a call of sink.
// A pause or stop from elsewhere also ends the loop with true; false means that sink refused a
// block.
bool SynthEngine::RenderPlayingRange(const std::function<bool(std::span<const int16_t>)>& sink) {
  constexpr int kBlock = 512;
  std::vector<float> left(kBlock), right(kBlock);
  std::vector<int16_t> block;
  block.reserve(2 * kBlock);
  while (State() == EngineState::Playing) {
    const int played = Render(left.data(), right.data(), kBlock);
    block.clear();
    for (int i = 0; i < played; ++i) {
      for (float sample : {left[static_cast<size_t>(i)], right[static_cast<size_t>(i)]}) {
        // Clamped first, so that loud sums cannot overflow 16 bits: 2.0 becomes 32767, and 0.5
        // becomes 16383.5, rounded to 16384.
        const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
        block.push_back(static_cast<int16_t>(std::lround(scaled)));
      }
    }
    // When the range ended exactly with the previous block, one more Render returns 0 frames; that
    // empty block is not passed on.
    if (!block.empty() && !sink(block)) {
      Stop();
      return false;
    }
  }
  return true;
}

}  // namespace cantorelle
