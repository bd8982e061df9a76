#include "platform/fluid_sequencer.h"

#include <QMetaObject>
#include <cstdio>
#include <cstdlib>

#include "platform/audio_output.h"
#include "platform/file_store.h"

namespace cantorelle {
namespace {

// How long a waiting "Play" may overrun its range before the device gives up on the output.
constexpr int64_t kWaitGraceMs = 5000;

}  // namespace

FluidSequencer::FluidSequencer(QObject* parent)
    : FluidSequencer(SoundfontFromEnvironment(), AudioOutput::DriversFromEnvironment(), parent) {}

FluidSequencer::FluidSequencer(std::string soundfont, std::vector<std::string> audioDrivers,
                               QObject* parent)
    : QObject(parent),
      soundfont_(std::move(soundfont)),
      audioDrivers_(std::move(audioDrivers)),
      engine_(std::make_unique<SynthEngine>(soundfont_)) {
  if (!engine_->SoundfontError().empty()) {
    std::fprintf(stderr, "cantorelle: %s; the song plays without sound\n",
                 engine_->SoundfontError().c_str());
  }
  // The end of a range is seen on the render thread; the signal is queued to this object's.
  engine_->SetFinishedCallback([this] {
    QMetaObject::invokeMethod(
        this, [this] { emit PlaybackFinished(); }, Qt::QueuedConnection);
  });
  statusTimer_.setTimerType(Qt::PreciseTimer);
  connect(&statusTimer_, &QTimer::timeout, this, &FluidSequencer::RaiseStatusUpdate);
}

FluidSequencer::~FluidSequencer() {
  statusTimer_.stop();
  output_.reset();  // no render thread may call back into a device being destroyed
  engine_->SetFinishedCallback({});
}

void FluidSequencer::SetCommand(std::string_view command) {
  if (command == "Open") {
    OpenSong();
  } else if (command == "Close") {
    engine_->Close();
  } else if (command == "Play") {
    Play();
  } else if (command == "Stop") {
    engine_->Stop();
  } else if (command == "Pause") {
    engine_->Pause();
    rangeSet_ = false;
  } else if (command == "Prev") {
    engine_->SetStoppedPosition(0);
    from_ = 0;
  }
}

void FluidSequencer::OpenSong() {
  engine_->Close();
  // Read as the window reads songs: a regular file within the song limit only, so that a pipe
  // or a device put in the file's place cannot block the window or exhaust its memory.
  const auto bytes = ReadFileBytes(fileName_, kSongFileLimit);
  if (!bytes)
    return;
  if (!engine_->Open(bytes.Value(), nullptr))
    return;
  // A newly opened song plays whole from the transport buttons until a caller narrows the range.
  from_ = 0;
  to_ = engine_->LengthSteps();
  EnsureOutput();
}

void FluidSequencer::EnsureOutput() {
  if (!output_)
    output_ = std::make_unique<AudioOutput>(*engine_, audioDrivers_);
}

void FluidSequencer::Play() {
  if (!engine_->IsOpen())
    return;
  // "Play" after a pause resumes, unless a range was set since: then that range plays, as a
  // preview clicked while the song is paused must play its two steps and return.
  if (engine_->State() == EngineState::Paused && !rangeSet_) {
    engine_->Resume();
  } else {
    if (engine_->State() == EngineState::Paused)
      engine_->Stop();
    engine_->Play(from_, to_);
  }
  rangeSet_ = false;
  if (!wait_)
    return;
  const int64_t rangeMs = engine_->RemainingFrames() * 1000 / 44100;
  if (!engine_->WaitUntilNotPlaying(rangeMs + kWaitGraceMs))
    engine_->Stop();
}

void FluidSequencer::SetFileName(std::string path) {
  fileName_ = std::move(path);
}
std::string FluidSequencer::FileName() const {
  return fileName_;
}
void FluidSequencer::SetDeviceType(std::string type) {
  deviceType_ = std::move(type);
}
// Only the song-pointer format (16385) is implemented: positions always count steps.
void FluidSequencer::SetTimeFormat(int32_t format) {
  timeFormat_ = format;
}

void FluidSequencer::SetUpdateInterval(int32_t milliseconds) {
  interval_ = std::max(0, milliseconds);
  UpdateTimer();
}

int32_t FluidSequencer::UpdateInterval() const {
  return interval_;
}
void FluidSequencer::SetFrom(int32_t step) {
  from_ = step;
  rangeSet_ = true;
}
int32_t FluidSequencer::From() const {
  return from_;
}
void FluidSequencer::SetTo(int32_t step) {
  to_ = step;
  rangeSet_ = true;
}
int32_t FluidSequencer::To() const {
  return to_;
}
void FluidSequencer::SetWait(bool wait) {
  wait_ = wait;
}
bool FluidSequencer::Wait() const {
  return wait_;
}
bool FluidSequencer::CanPlay() const {
  return engine_->IsOpen();
}
int32_t FluidSequencer::Position() const {
  return engine_->PositionStep();
}

int32_t FluidSequencer::Mode() const {
  switch (engine_->State()) {
    case EngineState::Playing:
      return kModePlaying;
    case EngineState::Paused:
      return kModePaused;
    case EngineState::Stopped:
      break;
  }
  return kModeStopped;
}

int32_t FluidSequencer::Length() const {
  return engine_->LengthSteps();
}

void FluidSequencer::SetListener(SequencerListener* listener) {
  listener_ = listener;
  UpdateTimer();
}

bool FluidSequencer::HasAudioOutput() const {
  return output_ && output_->HasSound();
}

void FluidSequencer::UpdateTimer() {
  if (interval_ > 0 && listener_) {
    if (!statusTimer_.isActive() || statusTimer_.interval() != interval_) {
      statusTimer_.start(interval_);
    }
  } else {
    statusTimer_.stop();
  }
}

void FluidSequencer::RaiseStatusUpdate() {
  if (listener_ && interval_ > 0)
    listener_->StatusUpdate();
}

}  // namespace cantorelle
