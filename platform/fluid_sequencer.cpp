#include "platform/fluid_sequencer.h"

#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

#include "model/smf_events.h"
#include "model/song_length.h"
#include "platform/audio_output.h"
#include "platform/file_store.h"

namespace cantorelle {
namespace {

// How long a waiting "Play" may overrun its range before the device gives up on the output.
constexpr int64_t kWaitGraceMs = 5000;

// Reads the song and builds its schedule; run off the window thread. The length is given as soon
// as it is known, before the schedule: nothing but playing needs the schedule.
std::optional<PreparedSong> PrepareSong(const std::string& path,
                                        std::promise<std::optional<int32_t>>& length) {
  // Read as the window reads songs: a regular file within the song limit only, so that a pipe
  // or a device put in the file's place cannot block the device or exhaust its memory.
  const Result<std::vector<uint8_t>> read = ReadFileBytes(path, kSongFileLimit);
  if (!read || !ParseSmfLayout(read.Value())) {
    length.set_value(std::nullopt);
    return std::nullopt;
  }
  const std::vector<uint8_t>& bytes = read.Value();
  const int32_t steps = SongLengthSteps(bytes);
  length.set_value(steps);
  Result<SongSchedule> schedule = SongSchedule::FromBytes(bytes, SynthEngine::kSampleRate);
  if (!schedule)
    return std::nullopt;
  return PreparedSong{std::move(schedule.Value()), steps};
}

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
  if (command == "Open" || command == "Close") {
    GiveUpOpening();
  } else {
    Settle();
  }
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

// The file is read and its schedule built on a thread of its own, so that the window can show a
// big song at once. Whatever asks about the song meanwhile waits only for what it needs: the
// length and range for the file read and its length walked (TakeLength), playing for the whole
// schedule (Settle).
void FluidSequencer::Settle() const {
  TakeLength();
  if (!opening_.song.valid())
    return;
  std::optional<PreparedSong> song = opening_.song.get();
  if (!song)
    return;
  engine_->Install(std::move(*song));
  EnsureOutput();
}

void FluidSequencer::TakeLength() const {
  if (!opening_.length.valid())
    return;
  openingLength_ = opening_.length.get();
  opening_.length = {};
  // A newly opened song plays whole from the transport buttons until a caller narrows the range.
  if (openingLength_) {
    from_ = 0;
    to_ = *openingLength_;
  }
}

bool FluidSequencer::Opening() const {
  TakeLength();
  return opening_.song.valid();
}

void FluidSequencer::OpenSong() {
  engine_->Close();
  std::promise<std::optional<int32_t>> length;
  std::promise<std::optional<PreparedSong>> song;
  opening_.length = length.get_future();
  opening_.song = song.get_future();
  // The thread owns what it makes: a song given up before it is ready (another one opened, or
  // the device closed) goes when the thread ends, and the window never waits for it.
  std::thread([path = fileName_, length = std::move(length), song = std::move(song)]() mutable {
    try {
      song.set_value(PrepareSong(path, length));
    } catch (...) {  // out of memory: the song cannot be opened
      try {
        length.set_value(std::nullopt);
      } catch (const std::future_error&) {
      }
      song.set_value(std::nullopt);
    }
  }).detach();
}

void FluidSequencer::GiveUpOpening() {
  opening_ = {};
  openingLength_.reset();
}

void FluidSequencer::EnsureOutput() const {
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
  TakeLength();
  from_ = step;
  rangeSet_ = true;
}
int32_t FluidSequencer::From() const {
  TakeLength();
  return from_;
}
void FluidSequencer::SetTo(int32_t step) {
  TakeLength();
  to_ = step;
  rangeSet_ = true;
}
int32_t FluidSequencer::To() const {
  TakeLength();
  return to_;
}
void FluidSequencer::SetWait(bool wait) {
  wait_ = wait;
}
bool FluidSequencer::Wait() const {
  return wait_;
}
bool FluidSequencer::CanPlay() const {
  if (Opening())
    return openingLength_.has_value();
  return engine_->IsOpen();
}
// While the song is being opened the engine stands closed: stopped, at step 0.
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
  if (Opening())
    return openingLength_.value_or(0);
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
