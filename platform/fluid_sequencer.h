#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/sequencer.h"
#include "model/error.h"
#include "platform/synth_engine.h"

namespace cantorelle {

class AudioOutput;

// The MIDI sequencer device: plays the Standard MIDI File whose bytes were opened on a FluidSynth
// synthesizer with a General MIDI soundfont, through the sound system (PulseAudio, then ALSA) or,
// where no audio output opens, on a silent clock that keeps real-time pace. Positions, From, To and
// the length count sixteenth-note steps, also at a slower play speed. Every call and every
// notification happens on the thread that owns the object (the window thread); the audio runs on
// its own thread, and "Open" builds the song's schedule on another, from a copy of its bytes that
// lives only as long as that build, which the next call that needs the song waits for.
//
// The status update is raised by a timer every update interval (ms) while the interval is not 0
// and a listener is set, whether or not the song is playing.
class FluidSequencer : public QObject, public Sequencer {
  Q_OBJECT

 public:
  // The soundfont is $CANTORELLE_SOUNDFONT when set, else the system's General MIDI font.
  explicit FluidSequencer(QObject* parent = nullptr);
  // audioDrivers: the FluidSynth drivers to try in order; empty means the silent clock.
  FluidSequencer(std::string soundfont, std::vector<std::string> audioDrivers,
                 QObject* parent = nullptr);
  ~FluidSequencer() override;

  Result<Done> OpenSong(std::span<const uint8_t> bytes) override;
  void Run(SequencerCommand command) override;
  void SetDeviceType(std::string type) override;
  void SetTimeFormat(int32_t format) override;
  void SetUpdateInterval(int32_t milliseconds) override;
  int32_t UpdateInterval() const override;
  void SetFrom(int32_t step) override;
  int32_t From() const override;
  void SetTo(int32_t step) override;
  int32_t To() const override;
  void SetWait(bool wait) override;
  bool Wait() const override;
  void SetSpeed(int32_t percent) override;
  int32_t Speed() const override;
  bool CanPlay() const override;
  int32_t Position() const override;
  SequencerMode State() const override;
  int32_t Length() const override;
  void SetListener(SequencerListener* listener) override;

  // True when sound reaches an audio output; false on the silent clock.
  bool HasAudioOutput() const;
  // What the user should be told that is no failure, each once, for the caller to show: the
  // soundfont that could not be loaded (known when the device is made), no audio output to
  // play on (known when the first song opens; NoticesWaiting is raised then).
  std::vector<Error> TakeNotices();
  // For tests and measurements: every event sent to the synthesizer, on the audio thread, with
  // the frame of the range at which it was sent.
  void SetEventObserver(std::function<void(const ScheduledEvent&, int64_t frame)> observer);

 signals:
  // The range being played has ended (raised on the owning thread, queued from the audio thread).
  void PlaybackFinished();
  // A notice waits for TakeNotices (raised on the owning thread).
  void NoticesWaiting();

 private:
  // Waits for a song being opened and makes it the open one.
  void Settle() const;
  // Waits for the length of a song being opened, and sets the range to the whole song.
  void TakeLength() const;
  // A song is being opened (its length is then known).
  bool Opening() const;
  // Drops the song being opened, without waiting for it.
  void GiveUpOpening();
  void CloseSong();
  void Play();
  void EnsureOutput() const;
  void UpdateTimer();
  void RaiseStatusUpdate();

  std::string soundfont_;
  std::vector<std::string> audioDrivers_;
  std::unique_ptr<SynthEngine> engine_;
  mutable std::unique_ptr<AudioOutput> output_;
  mutable std::vector<Error> notices_;
  // The song being opened: its length (nothing when it cannot be read) and then its schedule.
  struct PendingOpen {
    std::future<std::optional<int32_t>> length;
    std::future<std::optional<PreparedSong>> song;
  };
  mutable PendingOpen opening_;
  mutable std::optional<int32_t> openingLength_;
  QTimer statusTimer_;
  SequencerListener* listener_ = nullptr;
  std::string deviceType_;
  int32_t timeFormat_ = kTimeFormatSongPointer;
  int32_t interval_ = 0;
  mutable int32_t from_ = 0;
  mutable int32_t to_ = 0;
  bool wait_ = false;
  bool rangeSet_ = false;  // From or To was set since the last "Play" or "Pause"
};

}  // namespace cantorelle
