#pragma once

#include <QThread>
#include <string>
#include <vector>

#include "device/sequencer.h"

namespace cantorelle::testing {

// Records each notification, by name, into a log (shared with a scripted sequencer's log when
// given), and the thread it arrived on.
class RecordingListener : public SequencerListener {
 public:
  explicit RecordingListener(std::vector<std::string>* log = nullptr) : log_(log ? log : &own_) {}

  void StatusUpdate() override {
    ++statusUpdates;
    if (QThread::currentThread() != thread_)
      ++offThreadCalls;
  }
  void UpdatesOn() override { Record("UpdatesOn"); }
  void UpdatesOff() override { Record("UpdatesOff"); }
  void Rewind(bool& cancel) override {
    Record("Rewind");
    cancel = cancelRewind;
  }
  void Restore() override { Record("Restore"); }

  const std::vector<std::string>& Log() const { return *log_; }

  bool cancelRewind = false;
  int statusUpdates = 0;
  int offThreadCalls = 0;

 private:
  void Record(const char* name) {
    log_->push_back(name);
    if (QThread::currentThread() != thread_)
      ++offThreadCalls;
  }
  std::vector<std::string> own_;
  std::vector<std::string>* log_;
  QThread* thread_ = QThread::currentThread();
};

}  // namespace cantorelle::testing
