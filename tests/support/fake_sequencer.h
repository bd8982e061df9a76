#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/sequencer.h"

namespace cantorelle::testing {

// A scripted sequencer for the window's tests: the test sets mode, position, length and the
// can-play flag; every command and setting is recorded. "Open" makes the song playable with the
// length the test gave (openLength); "Play" with Wait runs onPlay (if set) and then stops.
class FakeSequencer : public Sequencer {
 public:
  int32_t mode = kModeStopped;
  int32_t position = 0;
  int32_t length = 0;
  int32_t openLength = 0;
  bool canPlay = false;
  std::vector<std::string> commands;  // every command, in order
  std::vector<std::string> log;       // commands and settings, e.g. "From=5", "Play"
  std::function<void(FakeSequencer&)> onPlay;
  SequencerListener* listener = nullptr;

  void SetCommand(std::string_view command) override {
    commands.emplace_back(command);
    log.emplace_back(command);
    if (command == "Open") {
      canPlay = true;
      length = openLength;
      mode = kModeStopped;
      position = 0;
      from_ = 0;  // as the device: a newly opened song plays whole
      to_ = openLength;
    } else if (command == "Close") {
      canPlay = false;
      mode = kModeStopped;
    } else if (command == "Play") {
      if (onPlay)
        onPlay(*this);
      if (!wait_)
        mode = kModePlaying;
    } else if (command == "Stop") {
      mode = kModeStopped;
    } else if (command == "Pause") {
      mode = kModePaused;
    } else if (command == "Prev") {  // the transport control's back-to-start action
      mode = kModeStopped;
      position = 0;
      from_ = 0;
    }
  }
  void SetFileName(std::string path) override {
    log.push_back("FileName=" + path);
    fileName_ = std::move(path);
  }
  std::string FileName() const override { return fileName_; }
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
  bool CanPlay() const override { return canPlay; }
  int32_t Position() const override { return position; }
  int32_t Mode() const override { return mode; }
  int32_t Length() const override { return length; }
  void SetListener(SequencerListener* l) override { listener = l; }

 private:
  std::string fileName_;
  int32_t interval_ = 0;
  int32_t from_ = 0;
  int32_t to_ = 0;
  bool wait_ = false;
};

}  // namespace cantorelle::testing
