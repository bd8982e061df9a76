// The karaoke preview window at 1920x1080 on the offscreen platform:
// - a whole repaint of a paragraph of three lines with a syllable half sung (median of many
//   runs, goal 2 ms), and the same after the paragraph changed, its words laid out and drawn
//   again;
// - following a song that plays at 120 quarters a minute with a status update every
//   millisecond: the processor time of the process over the time it followed (goal 5 %).
//
//   bench_preview [SECONDS]   (default 4)
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "kar/karaoke_preview_source.h"
#include "ui/karaoke_preview_window.h"

namespace cantorelle {
namespace {

class BenchSource : public KaraokePreviewSource {
 public:
  BenchSource() {
    // Paragraphs of three lines of eight syllables, a syllable every two steps.
    const char* words[] = {"Twin", "kle ", "twin", "kle ", "lit", "tle ", "star ", "how "};
    for (int i = 0; i < 480; ++i) {
      // Paragraphs begin with their number, so that each one differs from the one before.
      std::string text = i % 24 == 0 ? "\\" : i % 8 == 0 ? "/" : "";
      if (i % 24 == 0) {
        text += std::to_string(i / 24 + 1);
        text += ". ";
      }
      text += words[i % 8];
      lyrics_.push_back(std::move(text));
      lyrics_.emplace_back();
    }
  }
  uint64_t Revision() const override { return 1; }
  const std::vector<std::string>& LyricTexts() const override { return lyrics_; }
  std::string Title() const override { return "A Song"; }
  const TempoMap& Tempo() const override { return tempo_; }
  PreviewPosition Position() const override { return {true, step, 0}; }

  double step = 0;

 private:
  std::vector<std::string> lyrics_;
  TempoMap tempo_{480};
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double MedianRepaintMs(KaraokePreviewWindow& window, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    window.repaint();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<std::size_t>(runs / 2)];
}

// The processor time of the process, in percent of one core, while a timer calls `update` with
// the seconds since it started, every millisecond for `seconds`.
template <class Update>
double CpuShare(QApplication& app, double seconds, Update update) {
  QElapsedTimer clock;
  QTimer updates;
  updates.setInterval(1);
  QObject::connect(&updates, &QTimer::timeout, [&] {
    if constexpr (std::is_invocable_v<Update, double>) {
      update(double(clock.nsecsElapsed()) / 1e9);
    } else {
      update();
    }
  });
  QTimer::singleShot(int(seconds * 1000), &app, &QApplication::quit);
  const double cpuBefore = CpuSeconds();
  clock.start();
  updates.start();
  app.exec();
  const double wall = double(clock.nsecsElapsed()) / 1e9;
  return (CpuSeconds() - cpuBefore) / wall * 100.0;
}

}  // namespace
}  // namespace cantorelle

int main(int argc, char** argv) {
  using namespace cantorelle;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 4.0;

  BenchSource source;
  source.step = 3.0;  // halfway through the second syllable
  KaraokePreviewWindow window(source);
  window.resize(1920, 1080);
  window.show();
  window.Refresh();
  app.processEvents();
  const double repaintMs = MedianRepaintMs(window, 301);
  const bool repaintMet = repaintMs < 2.0;
  std::printf("%-52s median %.3f ms (goal < 2.0 ms) %s\n", "whole repaint at 1920x1080", repaintMs,
              repaintMet ? "met" : "MISSED");

  // A new paragraph: the words laid out and drawn again, then painted (no goal of its own; it
  // happens once a line or paragraph).
  std::vector<double> turns;
  for (int i = 0; i < 51; ++i) {
    source.step = (i % 2 == 0) ? 51.0 : 3.0;
    const auto start = std::chrono::steady_clock::now();
    window.Refresh();
    window.repaint();
    turns.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::nth_element(turns.begin(), turns.begin() + 25, turns.end());
  std::printf("%-52s median %.3f ms\n", "a new paragraph laid out, drawn and painted", turns[25]);
  source.step = 3.0;
  window.Refresh();

  // Following: 8 steps a second (a sixteenth at 120 quarters a minute), an update a millisecond.
  // The same timer without the preview: what the status updates cost by themselves.
  // A first run of the event loop costs more than the ones after it: warm it up.
  CpuShare(app, 0.5, [] {});
  const double following = CpuShare(app, seconds, [&](double elapsed) {
    source.step = elapsed * 8.0;
    window.Refresh();
  });
  const double idle = CpuShare(app, seconds, [] {});
  const double share = following - idle;
  const bool followMet = share < 5.0;
  std::printf(
      "%-52s %.2f %% of one core (%.2f %% with the updates, %.2f %% for the updates "
      "alone) (goal < 5 %%) %s\n",
      "following a playing song, an update a millisecond", share, following, idle,
      followMet ? "met" : "MISSED");
  return repaintMet && followMet ? 0 : 1;
}
