// Tap Sync in the window, on the sequencer device's silent clock (offscreen platform): synthetic
// Space presses at random moments while the song plays, each posted to the lyric box as a key
// from the keyboard arrives. For each press:
//  - the step the window records for the syllable, against the step the device was playing when
//    the key event was delivered (the song has no melody track, so nothing is snapped);
//  - the time from the key event's delivery to the first paint of the picture widget whose image
//    shows ink in the lyric row of the syllable's column.
// Prints the figures; exits 1 when the paint takes 16 ms or more (median or worst) or a recorded
// step differs.
//
//   bench_tap_paint [TAPS]   (default 300)
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/fluid_sequencer.h"
#include "score/score_layout.h"
#include "tests/ui/following_song.h"
#include "tests/ui/song_fixture.h"
#include "ui/main_window.h"

namespace cantorelle {
namespace {

using Clock = std::chrono::steady_clock;

// 300 quarter notes a minute: a step lasts 50 ms. Three tracks of three-note chords (no melody:
// the chords' notes overlap).
constexpr uint32_t kMicrosPerQuarter = 200000;
constexpr double kStepMs = kMicrosPerQuarter / 4000.0;
constexpr int32_t kCursor = 32;  // the play starts at step 0, two bars before it
constexpr double kGoalMs = 16.0;

double Percentile(std::vector<double> values, double share) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<size_t>(share * double(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// Watches the key presses delivered to the lyric box (before the window's own filter, which was
// installed earlier) and the paints of the picture.
class TapWatch : public QObject {
 public:
  TapWatch(MainWindow& window, Sequencer& device) : window_(window), device_(device) {}

  struct Tap {
    std::string Syllable;
    int32_t HeardStep = 0;
    Clock::time_point Delivered;
    std::optional<double> PaintMs;
    std::optional<int32_t> RecordedStep;
  };
  std::vector<Tap> taps;
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched == window_.Text1() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
      // The syllables are tapped in order, one a press.
      taps.push_back(Tap{"t" + std::to_string(taps.size()), device_.Position(), Clock::now(),
                         std::nullopt, std::nullopt});
    } else if (event->type() == QEvent::Paint && watched == window_.Picture1()) {
      ++paints;
      const Clock::time_point now = Clock::now();
      for (Tap& tap : taps) {
        if (!tap.PaintMs && ShowsInk(tap.HeardStep))
          tap.PaintMs = std::chrono::duration<double, std::milli>(now - tap.Delivered).count();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // The picture's image, which this paint puts on screen, holds ink in the lyric row of the
  // step's column.
  bool ShowsInk(int32_t step) const {
    const int32_t first = window_.FirstVisibleStep();
    if (step < first || step >= first + kStepsPerPage)
      return false;
    const QImage& image = window_.Picture1()->Surface().Image();
    const double ratio = image.devicePixelRatio();
    const int x0 = static_cast<int>(ColumnX(step, first) / 15.0 * ratio);
    const int x1 = static_cast<int>((ColumnX(step, first) + 300) / 15.0 * ratio);
    const int y0 = static_cast<int>(kLyricRowY / 15.0 * ratio);
    const int y1 = static_cast<int>((kLyricRowY + 300) / 15.0 * ratio);
    for (int y = y0; y < y1 && y < image.height(); ++y) {
      for (int x = x0; x < x1 && x < image.width(); ++x) {
        if ((image.pixel(x, y) & 0xffffff) != 0xffffff)
          return true;
      }
    }
    return false;
  }

  MainWindow& window_;
  Sequencer& device_;
};

int Run(int tapCount) {
  QTemporaryDir dir;
  const QString path = dir.filePath("taps.mid");
  const int32_t steps = kCursor + tapCount * 2 + 64;
  if (!testing::WriteFile(path, testing::FollowingSongBytes(steps, 3, 3, kMicrosPerQuarter))) {
    std::fprintf(stderr, "bench_tap_paint: cannot write the song\n");
    return 1;
  }
  FluidSequencer device(SoundfontFromEnvironment(), {});  // no audio driver: the silent clock
  MainWindow window(device);
  window.show();
  if (!window.OpenFromCommandLine(path)) {
    std::fprintf(stderr, "bench_tap_paint: the song does not load\n");
    return 1;
  }
  if (window.Document().MelodyTrack() != 0) {
    std::fprintf(stderr, "bench_tap_paint: the song has a melody track; taps would snap\n");
    return 1;
  }
  std::vector<std::string> syllables;
  for (int i = 0; i < tapCount; ++i)
    syllables.push_back("t" + std::to_string(i));
  window.Document().SetWaitingSyllables(syllables);
  window.Document().SetEditCursor(kCursor);

  TapWatch watch(window, device);
  QAction* tapSync = window.findChild<QAction*>("TapSync");
  tapSync->trigger();
  qApp->installEventFilter(&watch);

  // Presses every 55 to 95 ms (more than a step apart, so that each finds its step free), from
  // the moment the cursor's step is heard.
  std::mt19937 random(13);
  std::uniform_int_distribution<int> gapMs(55, 95);
  int posted = 0;
  QTimer presses;
  presses.setTimerType(Qt::PreciseTimer);
  presses.setSingleShot(true);
  QObject::connect(&presses, &QTimer::timeout, [&] {
    if (posted == tapCount || device.State() != SequencerMode::Playing) {
      QApplication::postEvent(window.Text1(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
      return;
    }
    QApplication::postEvent(window.Text1(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Space,
                                                          Qt::NoModifier, QStringLiteral(" ")));
    QApplication::postEvent(window.Text1(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space,
                                                          Qt::NoModifier, QStringLiteral(" ")));
    ++posted;
    presses.start(gapMs(random));
  });
  QTimer waitForCursor;
  QObject::connect(&waitForCursor, &QTimer::timeout, [&] {
    if (device.Position() > kCursor) {
      waitForCursor.stop();
      presses.start(0);
    }
  });
  waitForCursor.start(5);
  QApplication::exec();
  qApp->removeEventFilter(&watch);

  // Where each syllable went: the session is one edit, applied at the end.
  const std::vector<std::string>& grid = window.CurrentSong().Lyrics.Text;
  for (size_t s = 0; s < grid.size(); ++s) {
    for (TapWatch::Tap& tap : watch.taps) {
      if (!tap.RecordedStep && grid[s] == tap.Syllable)
        tap.RecordedStep = static_cast<int32_t>(s);
    }
  }
  std::vector<double> paintMs;
  int differing = 0;
  int unpainted = 0;
  for (const TapWatch::Tap& tap : watch.taps) {
    if (tap.PaintMs)
      paintMs.push_back(*tap.PaintMs);
    else
      ++unpainted;
    if (tap.RecordedStep != tap.HeardStep)
      ++differing;
  }
  const double median = Percentile(paintMs, 0.5);
  const double p95 = Percentile(paintMs, 0.95);
  const double worst = Percentile(paintMs, 1.0);
  std::printf("device: %s; steps of %.0f ms; %zu taps, %d paints of the picture\n",
              device.HasAudioOutput() ? "audio output" : "silent clock", kStepMs, watch.taps.size(),
              watch.paints);
  std::printf(
      "step recorded against the device's step at the key's delivery: %zu compared, %d "
      "differing\n",
      watch.taps.size(), differing);
  std::printf(
      "key delivered to the picture painted with the syllable: median %.2f ms, 95th %.2f ms, "
      "worst %.2f ms (goal < %.0f ms); %d never painted\n",
      median, p95, worst, kGoalMs, unpainted);
  const bool met = !paintMs.empty() && unpainted == 0 && worst < kGoalMs && differing == 0 &&
                   static_cast<int>(watch.taps.size()) == tapCount;
  std::printf("%s\n", met ? "goals met" : "GOALS NOT MET");
  return met ? 0 : 1;
}

}  // namespace
}  // namespace cantorelle

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const int taps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  QApplication app(argc, argv);
  return cantorelle::Run(taps);
}
