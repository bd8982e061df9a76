// Measures the main window:
//   start-up   the cantorelle program from its start to the first paint of the score picture
//              (it reports the moment itself), and the window built, shown and painted here;
//              then the program given an 11 MB song: from its start to the first paint (the
//              old measure, an empty staff) and to the moment its picture's own pixels show
//              the song's notes (a grab of the picture after the paint that drew them);
//   resize     the window resized so that the page's width changes, until the picture has been
//              painted anew (goal: within 16 ms, a frame);
//   repaint    one scroll-form page repaint (the page scrolled by one step) of a dense page:
//              15 note tracks, a 4-note chord in every track on every step;
//   undo/redo  the Edit menu's Undo and Redo in that window, each with its repaint, its scroll
//              to the step it changed and the lyric box: of single Add Lyric steps spread over
//              the song, and of one bulk step that set every lyric of the song.
// Goals: start-up under 0.5 s, a page repaint under 5 ms, an undo or redo as quick as a repaint.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/midi_load/big_midi_file.h"
#include "platform/fluid_sequencer.h"
#include "ui/main_window.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Big(Bytes& out, uint32_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

void Vlq(Bytes& out, uint32_t value) {
  Bytes groups{static_cast<uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0)
    groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  out.insert(out.end(), groups.begin(), groups.end());
}

void Chunk(Bytes& out, const Bytes& data) {
  for (char c : {'M', 'T', 'r', 'k'})
    out.push_back(static_cast<uint8_t>(c));
  Big(out, static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
}

// 15 note tracks; on every step each plays a chord of four sixteenth notes.
Bytes DenseSong(int steps) {
  const int division = 96;
  Bytes out{'M', 'T', 'h', 'd'};
  Big(out, 6, 4);
  Big(out, 1, 2);
  Big(out, 16, 2);
  Big(out, division, 2);
  Chunk(out, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
  for (int t = 0; t < 15; ++t) {
    Bytes data;
    const auto channel = static_cast<uint8_t>(t < 9 ? t : t + 1);
    for (int s = 0; s < steps; ++s) {
      for (int k = 0; k < 4; ++k) {
        Vlq(data, 0);
        data.insert(data.end(), {static_cast<uint8_t>(0x90 | channel),
                                 static_cast<uint8_t>(40 + t * 3 + k * 4), 90});
      }
      for (int k = 0; k < 4; ++k) {
        Vlq(data, k == 0 ? division / 4 : 0);
        data.insert(data.end(), {static_cast<uint8_t>(0x80 | channel),
                                 static_cast<uint8_t>(40 + t * 3 + k * 4), 0});
      }
    }
    data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
    Chunk(out, data);
  }
  return out;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The settings the spawned programs read (the window's size): a folder of their own.
QProcessEnvironment ProgramEnvironment(const QTemporaryDir& config) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("CANTORELLE_AUDIO_DRIVERS", "none");
  env.insert("XDG_CONFIG_HOME", config.path());
  return env;
}

double Reported(const QByteArray& out, const char* key) {
  const int at = out.indexOf(key);
  if (at < 0)
    return -1;
  return out.mid(at + static_cast<int>(std::strlen(key)) + 1).split('\n').value(0).toDouble();
}

// The program given an 11 MB song: the first paint, and the song's notes on its pixels.
void ProgramStartUpWithSong() {
  QTemporaryDir folder;
  const QString path = folder.filePath("big.mid");
  {
    const Bytes song = cantorelle::bench::MakeBigMidiFile(15, 100'000);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(song.data()), static_cast<qint64>(song.size()));
  }
  const double megabytes = static_cast<double>(QFileInfo(path).size()) / 1e6;
  std::vector<double> firstPaint, songShown;
  for (int run = 0; run < 7; ++run) {
    QProcess program;
    QProcessEnvironment env = ProgramEnvironment(folder);
    env.insert("CANTORELLE_REPORT_FIRST_PAINT", "song");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(CANTORELLE_PROGRAM), {path});
    if (!program.waitForFinished(60000)) {
      std::printf("start-up with a song: the program did not end\n");
      return;
    }
    const QByteArray out = program.readAllStandardOutput();
    firstPaint.push_back(Reported(out, "first-paint-ms"));
    songShown.push_back(Reported(out, "song-shown-ms"));
  }
  std::printf(
      "start-up with a %.1f MB song, program: first paint (the empty staff) %.1f ms; the song's "
      "notes on the picture's pixels %.1f ms after main (medians of 7)\n",
      megabytes, Median(firstPaint), Median(songShown));
}

// The program, from its start until it reports the first paint of its picture and ends.
void ProgramStartUp() {
  std::vector<double> wall;
  std::vector<double> reported;
  for (int run = 0; run < 7; ++run) {
    QProcess program;
    QTemporaryDir config;
    QProcessEnvironment env = ProgramEnvironment(config);
    env.insert("CANTORELLE_REPORT_FIRST_PAINT", "exit");
    program.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(CANTORELLE_PROGRAM), {});
    if (!program.waitForFinished(20000)) {
      std::printf("start-up: the program did not end\n");
      return;
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const QByteArray out = program.readAllStandardOutput();
    const int at = out.indexOf("first-paint-ms ");
    if (at < 0) {
      std::printf("start-up: the program reported no paint\n");
      return;
    }
    wall.push_back(ms);
    reported.push_back(out.mid(at + 15).trimmed().toDouble());
  }
  std::printf(
      "start-up, program: first paint %.1f ms after main (median of 7); start to exit "
      "%.1f ms (goal: under 500 ms)\n",
      Median(reported), Median(wall));
}

class PaintSeen : public QObject {
 public:
  bool seen = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      seen = true;
    return QObject::eventFilter(watched, event);
  }
};

void Report(const char* what, std::vector<double> each) {
  std::sort(each.begin(), each.end());
  std::printf("%s: median %.3f ms, 99th percentile %.3f ms, slowest %.3f ms (goal: under 5 ms)\n",
              what, each[each.size() / 2], each[each.size() * 99 / 100], each.back());
}

// Resizes the window so that the page's width changes each time, and times each until the
// picture has been painted at its new size.
void Resizes(cantorelle::MainWindow& window) {
  PaintSeen paint;
  window.Picture1()->installEventFilter(&paint);
  std::vector<double> each;
  QElapsedTimer timer;
  for (int i = 0; i < 200; ++i) {
    const int width = 1000 + (i % 2 == 0 ? 0 : 600) + (i % 7) * 40;
    const int32_t steps = window.PageSteps();
    paint.seen = false;
    timer.restart();
    window.resize(width, 900);
    while (!paint.seen && timer.elapsed() < 2000)
      QCoreApplication::processEvents();
    if (window.PageSteps() != steps)
      each.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  window.Picture1()->removeEventFilter(&paint);
  std::sort(each.begin(), each.end());
  std::printf(
      "resize that changes the page's width, until the picture is painted (%zu resizes): median "
      "%.2f ms, 99th percentile %.2f ms, slowest %.2f ms (goal: within 16 ms)\n",
      each.size(), each[each.size() / 2], each[each.size() * 99 / 100], each.back());
}

// Times the window's Undo and Redo commands, repaint and scroll included.
void UndoAndRedo(cantorelle::MainWindow& window) {
  QAction* undo = window.findChild<QAction*>("Undo");
  QAction* redo = window.findChild<QAction*>("Redo");
  const auto steps = static_cast<int32_t>(window.CurrentSong().Lyrics.Text.size());
  // 300 Add Lyric steps, every seventh step of the song, so that undo jumps across pages.
  for (int i = 0; i < 300; ++i) {
    window.Document().SetEditCursor((i * 7) % steps);
    window.Text1()->setText(QStringLiteral("la"));
    window.Command1()->click();
  }
  QElapsedTimer timer;
  std::vector<double> undos;
  std::vector<double> redos;
  for (int i = 0; i < 300; ++i) {
    timer.restart();
    undo->trigger();
    undos.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  for (int i = 0; i < 300; ++i) {
    timer.restart();
    redo->trigger();
    redos.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  Report("undo of an Add Lyric in the window", undos);
  Report("redo of an Add Lyric in the window", redos);

  cantorelle::SetLyrics bulk{"Import Lyrics", {}};
  for (int32_t s = 0; s < steps; ++s)
    bulk.Changes.push_back(cantorelle::LyricChange{s, "syl" + std::to_string(s)});
  window.Document().Apply(std::move(bulk));
  undos.clear();
  redos.clear();
  for (int i = 0; i < 50; ++i) {
    timer.restart();
    undo->trigger();
    undos.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    redo->trigger();
    redos.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::printf("bulk step of %d lyrics:\n", static_cast<int>(steps));
  Report("  undo in the window", undos);
  Report("  redo in the window", redos);
}

void InProcessStartUpAndRepaint() {
  QTemporaryDir folder;
  const QString path = folder.filePath("dense.mid");
  {
    const Bytes song = DenseSong(2000);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(song.data()), static_cast<qint64>(song.size()));
  }
  QElapsedTimer timer;
  timer.start();
  cantorelle::FluidSequencer device;
  cantorelle::MainWindow window(device);
  PaintSeen paint;
  window.Picture1()->installEventFilter(&paint);
  window.show();
  while (!paint.seen && timer.elapsed() < 10000)
    QCoreApplication::processEvents();
  std::printf("start-up, in process: device, window, show and first paint %.1f ms\n",
              static_cast<double>(timer.nsecsElapsed()) / 1e6);

  timer.restart();
  if (!window.OpenFromCommandLine(path)) {
    std::printf("repaint: the dense song did not load\n");
    return;
  }
  std::printf("load of the dense song (15 tracks x 4 notes x 2000 steps): %.1f ms\n",
              static_cast<double>(timer.nsecsElapsed()) / 1e6);
  std::vector<double> each;
  for (int step = 1; step <= 600; ++step) {
    timer.restart();
    window.HScroll1()->setValue(step);
    each.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(each.begin(), each.end());
  double sum = 0;
  for (double ms : each)
    sum += ms;
  std::printf(
      "page repaint, scrolled by one step, 15 tracks with 4-note chords on every step: "
      "mean %.3f ms, median %.3f ms, 99th percentile %.3f ms (goal: under 5 ms)\n",
      sum / static_cast<double>(each.size()), each[each.size() / 2], each[each.size() * 99 / 100]);
  UndoAndRedo(window);
  Resizes(window);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("CANTORELLE_AUDIO_DRIVERS", "none");
  QApplication app(argc, argv);
  ProgramStartUp();
  ProgramStartUpWithSong();
  InProcessStartUpAndRepaint();
  return 0;
}
