// Measures opening a big song in the window against the tool on the same file:
//   tool     cantorelle-kar inspect --summary FILE, as a whole process (wall time, peak memory);
//   window   the window built in a process of its own (offscreen, the device on its silent
//            clock), the song opened as from the command line: the time until the song is shown
//            (the open has returned), until the window's own pixels show the song's notes (a
//            grab of the score picture after the paint that drew them differs from the empty
//            staff), then until the device's playback schedule is ready too, and the process's
//            peak memory with both; and the longest stall of the window thread meanwhile (the
//            longest gap between the ticks of a 1 ms timer), which must stay under 100 ms.
// On two generated files (bench/midi_load's generator): 1.5 million notes, and about 100 MB.
// Goal: the window's load within 2 times the tool's time and 3 times its peak memory (medians of
// five runs).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/midi_load/big_midi_file.h"
#include "platform/fluid_sequencer.h"
#include "ui/main_window.h"

extern char** environ;

namespace {

struct Run {
  double Seconds = 0;
  long PeakKilobytes = 0;
};

Run Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  Run run;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.PeakKilobytes = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
    std::exit(1);
  }
  return run;
}

constexpr int kRuns = 5;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Run MedianRun(const std::vector<Run>& runs) {
  std::vector<double> seconds, peaks;
  for (const Run& run : runs) {
    seconds.push_back(run.Seconds);
    peaks.push_back(static_cast<double>(run.PeakKilobytes));
  }
  return {Median(seconds), static_cast<long>(Median(peaks))};
}

QImage PictureOnScreen(cantorelle::MainWindow& window) {
  return window.Picture1()->grab().toImage();
}

// The longest gap between two ticks of a 1 ms timer on the window thread: how long the window
// could not paint or take input.
class StallWatch : public QObject {
 public:
  StallWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_.start(1);
    clock_.start();
  }
  double LongestMs() const { return longest_ / 1e6; }

 private:
  void Tick() {
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

// The window process: opens the song, writes "shown-seconds notes-seconds ready-seconds length
// stall-ms" to `report`.
int WindowMain(int argc, char** argv) {
  QApplication app(argc, argv);
  cantorelle::FluidSequencer device(cantorelle::SoundfontFromEnvironment(), {});
  cantorelle::MainWindow window(device);
  window.show();
  QApplication::processEvents();
  const QImage emptyStaff = PictureOnScreen(window);
  QElapsedTimer clock;
  clock.start();
  StallWatch stalls;
  if (!window.OpenFromCommandLine(QString::fromLocal8Bit(argv[2])))
    return 1;
  const double shown = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  // The paint that shows the notes comes from the event loop; each paint is then grabbed.
  double notes = 0;
  while (notes == 0 && clock.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (PictureOnScreen(window) != emptyStaff)
      notes = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  }
  const double stall = stalls.LongestMs();
  device.Run(cantorelle::SequencerCommand::Stop);  // waits for the device's playback schedule
  const int32_t length = device.Length();
  const double ready = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::ofstream(argv[3]) << shown << ' ' << notes << ' ' << ready << ' ' << length << ' ' << stall
                         << '\n';
  return 0;
}

// Writes the generated file from a child process, so that this process never holds it: Linux
// counts the parent's peak memory into a spawned child's.
void WriteSong(const std::string& path, int notesPerTrack) {
  const pid_t pid = fork();
  if (pid == 0) {
    const std::vector<uint8_t> bytes = cantorelle::bench::MakeBigMidiFile(15, notesPerTrack);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--window")
    return WindowMain(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char folder[] = "/tmp/bench-window-load-XXXXXX";
  if (mkdtemp(folder) == nullptr)
    return 1;
  const std::string self = "/proc/self/exe";
  char exe[4096] = {};
  if (readlink(self.c_str(), exe, sizeof exe - 1) < 0)
    return 1;
  bool ok = true;
  struct File {
    const char* name;
    int notesPerTrack;
  };
  std::vector<File> files = {{"1.5M notes", 100'000}, {"100 MB", 910'000}};
  // CANTORELLE_BENCH_NOTES_PER_TRACK=N measures a file of 15 tracks of N notes as well.
  if (const char* notes = std::getenv("CANTORELLE_BENCH_NOTES_PER_TRACK"))
    files.push_back({"requested", std::atoi(notes)});
  for (const File& file : files) {
    const std::string path = std::string(folder) + "/song.mid";
    const std::string report = std::string(folder) + "/report.txt";
    WriteSong(path, file.notesPerTrack);
    std::ifstream sized(path, std::ios::binary | std::ios::ate);
    const double megabytes = static_cast<double>(sized.tellg()) / 1e6;
    // The median of five runs of each: the machine's load moves single runs by a factor of two.
    std::vector<Run> tools, windows;
    std::vector<double> shownRuns, notesRuns, readyRuns, stallRuns;
    int length = 0;
    for (int k = 0; k < kRuns; ++k) {
      tools.push_back(Spawn({CANTORELLE_KAR_TOOL, "inspect", "--summary", path}));
      windows.push_back(Spawn({exe, "--window", path, report}));
      double shownRun = 0, notesRun = 0, readyRun = 0, stallRun = 0;
      std::ifstream(report) >> shownRun >> notesRun >> readyRun >> length >> stallRun;
      shownRuns.push_back(shownRun);
      notesRuns.push_back(notesRun);
      readyRuns.push_back(readyRun);
      stallRuns.push_back(stallRun);
    }
    const Run tool = MedianRun(tools);
    const Run window = MedianRun(windows);
    const double shown = Median(shownRuns);
    const double ready = Median(readyRuns);
    const double notes = Median(notesRuns);
    const double stall = Median(stallRuns);
    const double timeRatio = shown / tool.Seconds;
    const double memoryRatio =
        static_cast<double>(window.PeakKilobytes) / static_cast<double>(tool.PeakKilobytes);
    const bool met = timeRatio <= 2.0 && memoryRatio <= 3.0 && stall < 100.0 && notes > 0;
    ok = ok && met;
    std::printf(
        "%s (%.1f MB, %d steps): inspect --summary %.2f s, %.0f MB peak; window: song shown in "
        "%.2f s (%.2fx), device ready in %.2f s, process %.2f s, %.0f MB peak (%.2fx): %s\n",
        file.name, megabytes, length, tool.Seconds, tool.PeakKilobytes / 1024.0, shown, timeRatio,
        ready, window.Seconds, window.PeakKilobytes / 1024.0, memoryRatio,
        met ? "goal met" : "GOAL MISSED");
    std::printf(
        "  notes on screen (a grab of the picture) in %.2f s; the window thread's longest "
        "stall %.0f ms (goal < 100 ms)\n",
        notes, stall);
    std::remove(path.c_str());
    std::remove(report.c_str());
  }
  rmdir(folder);
  return ok ? 0 : 1;
}
