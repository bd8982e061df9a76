#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace cantorelle::testing {

// The X display a test runs its real window on: CANTORELLE_XVFB_DISPLAY when set, otherwise an
// Xvfb server of its own, started here and ended with this object. Empty name and a reason
// when neither is available.
class XvfbDisplay {
 public:
  XvfbDisplay() {
    if (const char* given = std::getenv("CANTORELLE_XVFB_DISPLAY"); given && *given) {
      name_ = given;
      return;
    }
    StartOwnServer();
  }
  ~XvfbDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Reason() const { return reason_; }

 private:
  static bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
  }

  void StartOwnServer() {
    int number = 200 + static_cast<int>(getpid() % 300);
    while (Exists("/tmp/.X" + std::to_string(number) + "-lock"))
      ++number;
    const std::string display = std::string(":").append(std::to_string(number));
    pid_ = fork();
    if (pid_ == 0) {
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) {
      reason_ = "cannot start Xvfb";
      return;
    }
    // The server is ready once its socket exists; it may also fail (no Xvfb installed).
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Exists(socket)) {
        name_ = display;
        return;
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        reason_ = "no X display: CANTORELLE_XVFB_DISPLAY is unset and Xvfb does not start";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reason_ = "Xvfb did not open its display within 10 s";
  }

  std::string name_;
  std::string reason_;
  pid_t pid_ = -1;
};

// Runs the Qt test class Test in a real window on the X display (the xcb platform); without a
// display, on the offscreen platform with skipReason saying why, for the test to skip.
template <typename Test>
int RunOnXvfbDisplay(int argc, char* argv[], std::string& skipReason) {
  XvfbDisplay display;
  if (display.Name().empty()) {
    skipReason = display.Reason();
    qputenv("QT_QPA_PLATFORM", "offscreen");
  } else {
    qputenv("DISPLAY", display.Name().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  QApplication app(argc, argv);
  Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace cantorelle::testing
