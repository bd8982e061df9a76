#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "score/score_context.h"

namespace cantorelle {

// Time format in which positions, From, To and the length count sixteenth-note steps.
inline constexpr int32_t kTimeFormatSongPointer = 16385;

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

// The MIDI sequencer device behind the transport control MMControl1.
class Sequencer : public SequencerState {
 public:
  // "Open", "Close", "Play", "Stop" and "Pause"; the command runs when set. With Wait true,
  // "Play" returns only after the range From..To has played.
  virtual void SetCommand(std::string_view command) = 0;
  virtual void SetFileName(std::string path) = 0;
  virtual std::string FileName() const = 0;
  virtual void SetDeviceType(std::string type) = 0;
  virtual void SetTimeFormat(int32_t format) = 0;
  virtual void SetUpdateInterval(int32_t milliseconds) = 0;
  virtual int32_t UpdateInterval() const = 0;
  virtual void SetFrom(int32_t step) = 0;
  virtual int32_t From() const = 0;
  virtual void SetTo(int32_t step) = 0;
  virtual int32_t To() const = 0;
  virtual void SetWait(bool wait) = 0;
  virtual bool Wait() const = 0;
  // True while a song is open.
  virtual bool CanPlay() const = 0;
  // The step being heard.
  virtual int32_t Position() const = 0;
  // Mode() and Length() come from SequencerState: 525 stopped, 526 playing, another value
  // while paused; Length() is the open song's length in steps (valid steps 0..Length).
  virtual void SetListener(SequencerListener* listener) = 0;
};

}  // namespace cantorelle
