#pragma once

// The MIDI sequencer device as the window and the score see it. Inside, the interface is typed
// (a mode, a step range, the song's bytes); the commands and numbers of the transport control's
// properties ("Open", "Play", mode 525, time format 16385) are kept at its edge, where the
// window's handlers use them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/error.h"
#include "model/result.h"
#include "score/score_context.h"

namespace cantorelle {

// Time format in which positions, From, To and the length count sixteenth-note steps.
inline constexpr int32_t kTimeFormatSongPointer = 16385;

// The mode numbers the device reports at its edge.
inline constexpr int32_t kModeStopped = 525;
inline constexpr int32_t kModePlaying = 526;
inline constexpr int32_t kModePaused = 529;

// The play speeds a device takes, in percent of the song's tempo.
inline constexpr int32_t kSlowestSpeed = 1;
inline constexpr int32_t kFullSpeed = 100;

constexpr int32_t ModeNumber(SequencerMode mode) {
  switch (mode) {
    case SequencerMode::Playing:
      return kModePlaying;
    case SequencerMode::Paused:
      return kModePaused;
    case SequencerMode::Stopped:
      break;
  }
  return kModeStopped;
}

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
// bytes it was given before "Open", never a file it reads itself, so that it plays exactly the
// song the window holds.
class Sequencer : public SequencerState {
 public:
  // The edge: "Open", "Close", "Play", "Stop", "Pause" and "Prev" (stop and go back to step 0,
  // which also becomes From); other commands are ignored. With Wait true, "Play" returns only
  // after the range From..To has played. "Open" opens the bytes given to SetSong.
  void SetCommand(std::string_view command);
  // The bytes of the Standard MIDI File that the next "Open" opens. They are only viewed: the
  // caller keeps them unchanged until "Open" has run (the device keeps what it needs).
  void SetSong(std::span<const uint8_t> bytes) {
    song_ = bytes;
    knownLength_.reset();
  }
  // The song's length in steps when the caller has read the song already (its reader counts the
  // steps by the device's rule): the next "Open" then need not walk the bytes before it can say
  // its length and whether it can play. SetSong forgets it.
  void SetKnownLength(int32_t steps) { knownLength_ = steps; }
  // Why the last "Open" could not open its song (Kind Unexplained after one that did).
  const Error& OpenError() const { return openError_; }
  // 525 stopped, 526 playing, 529 paused.
  int32_t Mode() const { return ModeNumber(State()); }

  // The typed interface.
  // Opens the song of these bytes (they need to live only for the call), or says why it cannot.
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
  // To and the length still count the song's steps. It holds for every later "Play" and, while
  // a range plays, from that moment on. A speed outside 1..100 is taken as the nearest of them.
  virtual void SetSpeed(int32_t percent) = 0;
  virtual int32_t Speed() const = 0;
  // True while a song is open.
  virtual bool CanPlay() const = 0;
  // The step being heard.
  virtual int32_t Position() const = 0;
  // State() comes from SequencerState; Length() is the open song's length in steps (valid steps
  // 0..Length).
  virtual void SetListener(SequencerListener* listener) = 0;

 protected:
  std::optional<int32_t> KnownLength() const { return knownLength_; }

 private:
  std::span<const uint8_t> song_;
  std::optional<int32_t> knownLength_;
  Error openError_;
};

// The command named at the edge, if it is one.
inline bool SequencerCommandNamed(std::string_view name, SequencerCommand& command) {
  struct Named {
    std::string_view Name;
    SequencerCommand Command;
  };
  static constexpr Named kCommands[] = {
      {"Open", SequencerCommand::Open},   {"Close", SequencerCommand::Close},
      {"Play", SequencerCommand::Play},   {"Stop", SequencerCommand::Stop},
      {"Pause", SequencerCommand::Pause}, {"Prev", SequencerCommand::Prev},
  };
  for (const Named& named : kCommands) {
    if (named.Name == name) {
      command = named.Command;
      return true;
    }
  }
  return false;
}

inline void Sequencer::SetCommand(std::string_view command) {
  SequencerCommand typed{};
  if (!SequencerCommandNamed(command, typed))
    return;
  if (typed != SequencerCommand::Open) {
    Run(typed);
    return;
  }
  Result<Done> opened = OpenSong(song_);
  song_ = {};
  openError_ = opened ? Error{} : opened.Error();
}

}  // namespace cantorelle
