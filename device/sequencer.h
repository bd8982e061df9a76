#pragma once

// The MIDI sequencer device as the window sees it: a typed interface (a mode, a step range, the
// song's bytes). The command names and mode numbers of the transport control's properties
// ("Open", "Play", mode 525) belong to the device's edge in platform/device_edge.h.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/error.h"
#include "model/result.h"

namespace cantorelle {

// Time format in which positions, From, To and the length count sixteenth-note steps.
inline constexpr int32_t kTimeFormatSongPointer = 16385;

// The play speeds a device takes, in percent of the song's tempo.
inline constexpr int32_t kSlowestSpeed = 1;
inline constexpr int32_t kFullSpeed = 100;

// What the sequencer is doing.
enum class SequencerMode : uint8_t { Stopped, Playing, Paused };

// The steps "Play" plays, From to To, both counted in steps.
struct StepRange {
  int32_t From = 0;
  int32_t To = 0;
  bool operator==(const StepRange&) const = default;
};

// The five notifications of the sequencer device. The device raises them on the window thread.
class SequencerListener {
 public:
  virtual ~SequencerListener() = default;
  // Raised every update interval while the interval is not 0.
  virtual void StatusUpdate() = 0;
  // Play button: following starts (the reaction sets the update interval to 1).
  virtual void UpdatesOn() = 0;
  // Pause and stop buttons: following ends (the reaction sets the update interval to 0).
  virtual void UpdatesOff() = 0;
  // Back-to-start button; setting cancel to true suppresses the button's own action.
  virtual void Rewind(bool& cancel) = 0;
  // The end of a stop: the reaction restores the editing view.
  virtual void Restore() = 0;
};

// The commands of the device.
enum class SequencerCommand : uint8_t { Open, Close, Play, Stop, Pause, Prev };

// The MIDI sequencer device behind the transport control MMControl1. It plays the song whose
// bytes it was given to Open, never a file it reads itself, so that it plays exactly the song the
// window holds.
class Sequencer {
 public:
  virtual ~Sequencer() = default;

  // Opens the song of these bytes (they need to live only for the call); OpenError then says why
  // it could not. The length given to SetKnownLength before it holds for this open only.
  void Open(std::span<const uint8_t> bytes) {
    Result<Done> opened = OpenSong(bytes);
    knownLength_.reset();
    openError_ = opened ? Error{} : opened.Error();
  }
  // The song's length in steps when the caller has read the song already (its reader counts the
  // steps by the device's rule): the next Open then need not walk the bytes before it can say
  // its length and whether it can play.
  void SetKnownLength(int32_t steps) { knownLength_ = steps; }
  // Why the last Open could not open its song (Kind Unexplained after one that did).
  const Error& OpenError() const { return openError_; }

  // What each device implements. OpenSong opens the song of these bytes (they need to live only
  // for the call), or says why it cannot.
  virtual Result<Done> OpenSong(std::span<const uint8_t> bytes) = 0;
  virtual void Run(SequencerCommand command) = 0;
  virtual void SetDeviceType(std::string type) = 0;
  virtual void SetTimeFormat(int32_t format) = 0;
  virtual void SetUpdateInterval(int32_t milliseconds) = 0;
  virtual int32_t UpdateInterval() const = 0;
  // From and To, the two ends of the range as the transport control's properties name them.
  virtual void SetFrom(int32_t step) = 0;
  virtual int32_t From() const = 0;
  virtual void SetTo(int32_t step) = 0;
  virtual int32_t To() const = 0;
  StepRange Range() const { return StepRange{From(), To()}; }
  void SetRange(StepRange range) {
    SetFrom(range.From);
    SetTo(range.To);
  }
  virtual void SetWait(bool wait) = 0;
  virtual bool Wait() const = 0;
  // The play speed in percent of the song's tempo (the window offers 100, 75 and 50): the
  // song's tempo map scaled, so that at 50 % every step lasts twice as long. Positions, From,
  // To and the length still count the song's steps. It holds for every later Play and, while
  // a range plays, from that moment on. A speed outside 1..100 is taken as the nearest of them.
  virtual void SetSpeed(int32_t percent) = 0;
  virtual int32_t Speed() const = 0;
  // True while a song is open.
  virtual bool CanPlay() const = 0;
  // The step being heard.
  virtual int32_t Position() const = 0;
  virtual SequencerMode State() const = 0;
  // The open song's length in steps (valid steps 0..Length).
  virtual int32_t Length() const = 0;
  virtual void SetListener(SequencerListener* listener) = 0;

 protected:
  std::optional<int32_t> KnownLength() const { return knownLength_; }

 private:
  std::optional<int32_t> knownLength_;
  Error openError_;
};

}  // namespace cantorelle
