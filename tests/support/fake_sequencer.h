#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/sequencer.h"

namespace cantorelle::testing {

// A scripted sequencer for the window's tests: the test sets mode, position, length and the
// can-play flag; every command and setting is recorded. "Open" makes the song playable with the
// length the test gave (openLength); "Play" with Wait runs onPlay (if set) and then stops.
class FakeSequencer : public Sequencer {
 public:
  SequencerMode mode = SequencerMode::Stopped;
  int32_t position = 0;
  int32_t length = 0;
  int32_t openLength = 0;
  bool canPlay = false;
  std::vector<std::string> commands;  // every command, in order
  std::vector<std::string> log;       // commands and settings, e.g. "From=5", "Play"
  std::function<void(FakeSequencer&)> onPlay;
  SequencerListener* listener = nullptr;

  // "Open" opens the bytes given (their size and first bytes are kept) unless openFailure is
  // set, which the open reports instead, leaving no song open.
  std::vector<uint8_t> openedBytes;
  std::optional<Error> openFailure;

  Result<Done> OpenSong(std::span<const uint8_t> bytes) override {
    Record("Open");
    if (openFailure) {
      canPlay = false;
      return Result<Done>::Failure(*openFailure);
    }
    openedBytes.assign(bytes.begin(), bytes.end());
    canPlay = true;
    length = openLength;
    mode = SequencerMode::Stopped;
    position = 0;
    from_ = 0;  // as the device: a newly opened song plays whole
    to_ = openLength;
    return Done{};
  }
  void Run(SequencerCommand command) override {
    switch (command) {
      case SequencerCommand::Open:
        break;
      case SequencerCommand::Close:
        Record("Close");
        canPlay = false;
        mode = SequencerMode::Stopped;
        break;
      case SequencerCommand::Play:
        Record("Play");
        if (onPlay)
          onPlay(*this);
        if (!wait_)
          mode = SequencerMode::Playing;
        break;
      case SequencerCommand::Stop:
        Record("Stop");
        mode = SequencerMode::Stopped;
        break;
      case SequencerCommand::Pause:
        Record("Pause");
        mode = SequencerMode::Paused;
        break;
      case SequencerCommand::Prev:  // the transport control's back-to-start action
        Record("Prev");
        mode = SequencerMode::Stopped;
        position = 0;
        from_ = 0;
        break;
    }
  }
  void SetDeviceType(std::string type) override { log.push_back("DeviceType=" + type); }
  void SetTimeFormat(int32_t format) override {
    log.push_back("TimeFormat=" + std::to_string(format));
  }
  void SetUpdateInterval(int32_t ms) override {
    log.push_back("UpdateInterval=" + std::to_string(ms));
    interval_ = ms;
  }
  int32_t UpdateInterval() const override { return interval_; }
  void SetFrom(int32_t step) override {
    log.push_back("From=" + std::to_string(step));
    from_ = step;
  }
  int32_t From() const override { return from_; }
  void SetTo(int32_t step) override {
    log.push_back("To=" + std::to_string(step));
    to_ = step;
  }
  int32_t To() const override { return to_; }
  void SetWait(bool wait) override {
    log.push_back(std::string("Wait=") + (wait ? "true" : "false"));
    wait_ = wait;
  }
  bool Wait() const override { return wait_; }
  void SetSpeed(int32_t percent) override {
    log.push_back("Speed=" + std::to_string(percent));
    speed_ = std::clamp(percent, kSlowestSpeed, kFullSpeed);
  }
  int32_t Speed() const override { return speed_; }
  bool CanPlay() const override { return canPlay; }
  int32_t Position() const override { return position; }
  SequencerMode State() const override { return mode; }
  int32_t Length() const override { return length; }
  void SetListener(SequencerListener* l) override { listener = l; }

 private:
  void Record(const char* command) {
    commands.emplace_back(command);
    log.emplace_back(command);
  }
  int32_t interval_ = 0;
  int32_t from_ = 0;
  int32_t to_ = 0;
  bool wait_ = false;
  int32_t speed_ = kFullSpeed;
};

}  // namespace cantorelle::testing
