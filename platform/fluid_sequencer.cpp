#include "platform/fluid_sequencer.h"

#include <QMetaObject>
#include <cstdlib>
#include <future>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

#include "model/smf_events.h"
#include "model/song_length.h"
#include "platform/audio_output.h"

namespace cantorelle {
namespace {

// How long a waiting "Play" may overrun its range before the device gives up on the output.
constexpr int64_t kWaitGraceMs = 5000;

// Builds the schedule of a song whose layout was read; run off the window thread. The length is
// given as soon as it is known, before the schedule: nothing but playing needs the schedule. The
// bytes are the device's own copy, freed as soon as the schedule holds what it needs of them.
std::optional<PreparedSong> PrepareSong(std::vector<uint8_t> bytes,
                                        std::promise<std::optional<int32_t>>& length) {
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
    notices_.push_back(
        Error{ErrorKind::General, engine_->SoundfontError() + "; the song plays without sound"});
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

void FluidSequencer::Run(SequencerCommand command) {
  // A song still being prepared is dropped without waiting when another one opens or the device
  // closes; every other command needs it.
  if (command == SequencerCommand::Open || command == SequencerCommand::Close) {
    GiveUpOpening();
  } else {
    Settle();
  }
  switch (command) {
    case SequencerCommand::Open:  // opened through OpenSong, with its bytes
      break;
    case SequencerCommand::Close:
      engine_->Close();
      break;
    case SequencerCommand::Play:
      Play();
      break;
    case SequencerCommand::Stop:
      engine_->Stop();
      break;
    case SequencerCommand::Pause:
      engine_->Pause();
      rangeSet_ = false;
      break;
    case SequencerCommand::Prev:
      engine_->SetStoppedPosition(0);
      from_ = 0;
      break;
  }
}

// The schedule is built on a thread of its own, so that the window can show a
// big song at once. Whatever asks about the song meanwhile waits only for what it needs: the
// length and range for its length walked (TakeLength), playing for the whole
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

// The song's chunks are checked at once, so that a song that cannot be opened is said at the
// "Open"; its length and schedule are worked out on another thread.
Result<Done> FluidSequencer::OpenSong(std::span<const uint8_t> bytes) {
  GiveUpOpening();
  engine_->Close();
  openingLength_.reset();
  if (bytes.empty())
    return Result<Done>::Failure(ErrorKind::General, "The sequencer was given no song to open.");
  Result<SmfLayout> layout = ParseSmfLayout(bytes);
  if (!layout) {
    return Result<Done>::Failure(
        ErrorKind::MidiFile,
        "The sequencer cannot open the song: " +
            (layout.Message().empty() ? std::string("it is not a MIDI file.") : layout.Message()));
  }
  std::promise<std::optional<int32_t>> length;
  std::promise<std::optional<PreparedSong>> song;
  opening_.song = song.get_future();
  if (const std::optional<int32_t> known = KnownLength()) {
    // Playable at once, with the length the caller read: the window never waits for the walk.
    openingLength_ = *known;
    from_ = 0;
    to_ = *known;
  } else {
    opening_.length = length.get_future();
  }
  // The thread owns what it makes: a song given up before it is ready (another one opened, or
  // the device closed) goes when the thread ends, and the window never waits for it.
  std::thread([copy = std::vector<uint8_t>(bytes.begin(), bytes.end()), length = std::move(length),
               song = std::move(song)]() mutable {
    try {
      song.set_value(PrepareSong(std::move(copy), length));
    } catch (...) {  // out of memory: the song cannot be opened
      try {
        length.set_value(std::nullopt);
      } catch (const std::future_error&) {
      }
      song.set_value(std::nullopt);
    }
  }).detach();
  return Done{};
}

void FluidSequencer::GiveUpOpening() {
  opening_ = {};
  openingLength_.reset();
}

void FluidSequencer::EnsureOutput() const {
  if (output_)
    return;
  output_ = std::make_unique<AudioOutput>(*engine_, audioDrivers_);
  if (!output_->HasSound()) {
    notices_.push_back(Error{ErrorKind::General, std::string(kNoAudioOutputNotice)});
    // Queued: the device may be asked from within a query that expects no signal.
    auto* self = const_cast<FluidSequencer*>(this);
    QMetaObject::invokeMethod(
        self, [self] { emit self->NoticesWaiting(); }, Qt::QueuedConnection);
  }
}

std::vector<Error> FluidSequencer::TakeNotices() {
  return std::exchange(notices_, {});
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
// The speed is the engine's: it holds for the songs opened later, and at once for one playing.
void FluidSequencer::SetSpeed(int32_t percent) {
  engine_->SetSpeed(percent);
}
int32_t FluidSequencer::Speed() const {
  return engine_->Speed();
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

SequencerMode FluidSequencer::State() const {
  switch (engine_->State()) {
    case EngineState::Playing:
      return SequencerMode::Playing;
    case EngineState::Paused:
      return SequencerMode::Paused;
    case EngineState::Stopped:
      break;
  }
  return SequencerMode::Stopped;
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

void FluidSequencer::SetEventObserver(
    std::function<void(const ScheduledEvent&, int64_t frame)> observer) {
  engine_->SetEventObserver(std::move(observer));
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
