// The main window following a dense song on the real sequencer device, with status updates
// every millisecond: the processor time the window thread (and the whole process) uses, and how
// far the green column trails the sound.
//
// It follows once in the smallest window (14 steps on the page) and once at 1920 x 1080 pixels,
// where the page holds far more steps: there the whole process must stay under 5 % of a core
// and the green column never trail by more than 15 ms.
//
// Trail: the device's clock starts when "Play" is sent and runs in real time, so step b is heard
// from T0 + b x (the step's duration). Each time the picture is painted on screen with a new
// green step, the trail of that step is the paint time less the time it began to sound.
//
//   bench_following [SECONDS]   (default 8; the song is 32 s long)
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/fluid_sequencer.h"
#include "platform/transport_control.h"
#include "tests/ui/following_song.h"
#include "ui/main_window.h"
#include "ui/playback.h"

namespace cantorelle {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSteps = 256;
constexpr int kTracks = 15;
constexpr int kChord = 4;
constexpr uint32_t kMicrosecondsPerQuarter = 500000;  // 120 beats a minute
constexpr double kStepSeconds = kMicrosecondsPerQuarter / 4e6;

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// How the status updates reach the screen.
enum class Wiring {
  kWindow,           // the window's own reaction: the picture is shown after every update
  kRefreshOnChange,  // the same playback reaction, the picture shown only when it changed
};

// Stands between the device and the window: forwards every notification and notes the step
// each status update painted green.
class Probe : public SequencerListener {
 public:
  Probe(MainWindow& window, Sequencer& device, Wiring wiring)
      : window_(window), device_(device), wiring_(wiring), playback_(window) {}
  void StatusUpdate() override {
    // Read before the window reads it: a step that begins in between is credited to the next
    // update, which only lengthens the measured trail.
    const int32_t step = device_.Position();
    const bool playing = device_.State() == SequencerMode::Playing;
    if (wiring_ == Wiring::kWindow) {
      window_.StatusUpdate();
    } else {
      playback_.StatusUpdate();
      if (playback_.PictureChanged())
        window_.Picture1()->update();
    }
    ++updates;
    if (playing)
      drawnStep = std::max(drawnStep, step);
  }
  void UpdatesOn() override { window_.UpdatesOn(); }
  void UpdatesOff() override { window_.UpdatesOff(); }
  void Rewind(bool& cancel) override { window_.Rewind(cancel); }
  void Restore() override { window_.Restore(); }

  int64_t updates = 0;
  int32_t drawnStep = -1;

 private:
  MainWindow& window_;
  Sequencer& device_;
  Wiring wiring_;
  Playback playback_;
};

// Notes the time of every paint of the picture that shows a step not shown before.
class PaintWatch : public QObject {
 public:
  PaintWatch(const Probe& probe, Clock::time_point& start) : probe_(probe), start_(start) {}
  std::vector<double> trailsMs;
  int64_t paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      const int32_t step = probe_.drawnStep;
      if (step >= 0 && step != shownStep_) {
        shownStep_ = step;
        const double sinceStart = std::chrono::duration<double>(Clock::now() - start_).count();
        trailsMs.push_back((sinceStart - step * kStepSeconds) * 1000.0);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const Probe& probe_;
  Clock::time_point& start_;
  int32_t shownStep_ = -1;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
  return values[index];
}

bool Run(double seconds, Wiring wiring, QSize size = {}) {
  QTemporaryDir dir;
  const QString path = dir.filePath("dense.mid");
  {
    const std::vector<uint8_t> bytes =
        testing::FollowingSongBytes(kSteps, kTracks, kChord, kMicrosecondsPerQuarter);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
      return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }

  FluidSequencer device;
  auto* transport = new TransportControl(device);
  MainWindow window(device, transport);
  Probe probe(window, device, wiring);
  device.SetListener(&probe);
  transport->SetListener(&probe);
  window.show();
  if (size.isValid())
    window.resize(size);
  QApplication::processEvents();
  if (!window.OpenFromCommandLine(path)) {
    std::fprintf(stderr, "bench_following: the song does not load\n");
    return false;
  }
  // Play from the transport control over the whole song.
  device.SetTo(device.Length());

  Clock::time_point start;
  PaintWatch watch(probe, start);
  window.Picture1()->installEventFilter(&watch);

  double threadCpu0 = 0, processCpu0 = 0, threadCpu = 0, processCpu = 0, wall = 0;
  int32_t reached = 0;
  QTimer::singleShot(200, [&] {
    threadCpu0 = CpuSeconds(RUSAGE_THREAD);
    processCpu0 = CpuSeconds(RUSAGE_SELF);
    start = Clock::now();
    transport->PlayButton()->click();
    QTimer::singleShot(static_cast<int>(seconds * 1000), [&] {
      wall = std::chrono::duration<double>(Clock::now() - start).count();
      threadCpu = CpuSeconds(RUSAGE_THREAD) - threadCpu0;
      processCpu = CpuSeconds(RUSAGE_SELF) - processCpu0;
      reached = device.Position();
      transport->StopButton()->click();
      QApplication::quit();
    });
  });
  QApplication::exec();

  const double threadShare = 100.0 * threadCpu / wall;
  if (size.isValid())
    std::printf("-- the window at %d x %d: %d steps on the page\n", window.width(), window.height(),
                window.PageSteps());
  else
    std::printf("%s\n", wiring == Wiring::kWindow
                            ? "-- the window as built: the picture shown after every update"
                            : "-- the picture shown only when an update changed it");
  std::printf("device: %s, update interval 1 ms\n",
              device.HasAudioOutput() ? "audio output" : "silent clock");
  std::printf("followed %.2f s to step %d: %lld status updates, %lld paints\n", wall, reached,
              static_cast<long long>(probe.updates), static_cast<long long>(watch.paints));
  std::printf("window thread: %.3f s of processor time, %.1f %% of one core (goal < 10 %%)\n",
              threadCpu, threadShare);
  std::printf("whole process (with the synthesizer): %.3f s, %.1f %% of one core\n", processCpu,
              100.0 * processCpu / wall);
  const double median = Percentile(watch.trailsMs, 0.5);
  const double p95 = Percentile(watch.trailsMs, 0.95);
  const double worst = Percentile(watch.trailsMs, 1.0);
  std::printf(
      "green column behind the sound over %zu steps: median %.1f ms, 95th %.1f ms, "
      "worst %.1f ms (goal < 15 ms)\n",
      watch.trailsMs.size(), median, p95, worst);
  const double processShare = 100.0 * processCpu / wall;
  const bool met = threadShare < 10.0 && p95 < 15.0 && !watch.trailsMs.empty() &&
                   (!size.isValid() || (processShare < 5.0 && worst <= 15.0));
  if (size.isValid())
    std::printf(
        "wide window: whole process %.1f %% of one core (goal < 5 %%), worst trail %.1f ms "
        "(goal <= 15 ms)\n",
        processShare, worst);
  std::printf("%s\n\n", met ? "goals met" : "GOALS NOT MET");
  return met;
}

}  // namespace
}  // namespace cantorelle

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const double seconds = argc > 1 ? std::atof(argv[1]) : 8.0;
  QApplication app(argc, argv);
  using cantorelle::Wiring;
  std::printf("song: %d tracks, %d-note chords at every step, %d steps of %.1f ms\n",
              cantorelle::kTracks, cantorelle::kChord, cantorelle::kSteps,
              cantorelle::kStepSeconds * 1000);
  const double run = seconds > 0 ? seconds : 8.0;
  const bool window = cantorelle::Run(run, Wiring::kWindow);
  cantorelle::Run(run, Wiring::kRefreshOnChange);
  const bool wide = cantorelle::Run(run, Wiring::kWindow, QSize(1920, 1080));
  return window && wide ? 0 : 1;
}
