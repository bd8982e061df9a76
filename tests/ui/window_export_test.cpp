// File > Export: the LRC, UltraStar and ASS files written through the menu and its dialog, timed
// by the song's tempo map, with the lyrics as they stand in the window; the messages when there
// is nothing to export or a file cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "edit/song_document.h"
#include "model/singers.h"
#include "platform/file_store.h"
#include "platform/song_wav.h"
#include "platform/synth_engine.h"
#include "tests/ui/window_harness.h"
#include "ui/export_commands.h"

namespace cantorelle::testing {
namespace {

constexpr int kDivision = 96;  // 24 ticks a step
constexpr int kSongSteps = 40;

// 120 quarter notes a minute until tick 384 (step 16), 60 from there: 0.125 s a step, then 0.25.
double SecondsOf(int step) {
  return step < 16 ? step * 0.125 : 2.0 + (step - 16) * 0.25;
}

// The lyrics of the song once the test has typed "/end" at step 30, in order, with the shown
// text (markers removed), whether the syllable starts a line, and the melody note (track 2)
// that sounds at it (-1: none).
struct Syllable {
  int step;
  const char* stored;
  const char* shown;
  bool startsLine;
  int pitch;
};
const std::vector<Syllable> kSyllables = {
    {0, "\\Twin", "Twin", true, 60}, {2, "kle ", "kle ", false, 62},
    {4, "/lit", "lit", true, 64},    {8, "tle ", "tle ", false, 65},
    {20, "/star", "star", true, 67}, {24, "\\How ", "How ", true, 69},
    {28, "I", "I", false, -1},       {30, "/end", "end", true, 71},
};
constexpr int kTypedStep = 30;  // the syllable typed in the window, not in the file

// Track 1: a bass note through the whole song. Track 2: the melody, one note under every
// syllable but "I", each two steps long.
Bytes SongMidi() {
  const Bytes conductor = TrackChunk(Track().Tempo(0, 500000).Tempo(384, 1000000).End());
  std::vector<Note> melody;
  for (const Syllable& s : kSyllables) {
    if (s.pitch >= 0)
      melody.push_back({s.step, static_cast<uint8_t>(s.pitch), 2});
  }
  return MidiFile({conductor, Chunk("MTrk", NoteTrack(kDivision, {{0, 36, kSongSteps}}, 0)),
                   Chunk("MTrk", NoteTrack(kDivision, melody, kSongSteps))},
                  kDivision);
}

// The karaoke file the test loads: every syllable but the one it types.
Bytes SongKar() {
  std::vector<std::string> lyrics(kSongSteps + 1);
  for (const Syllable& s : kSyllables) {
    if (s.step != kTypedStep)
      lyrics[static_cast<size_t>(s.step)] = s.stored;
  }
  return KarFile(SongMidi(), lyrics, {"", ""}, {"Little Star", "Anon", ""});
}

// "mm:ss.xx" and "h:mm:ss.xx" of a time, in whole centiseconds.
int Centis(double seconds) {
  return static_cast<int>(std::lround(seconds * 100));
}
QString MinutesClock(int cs) {
  return QString::asprintf("%02d:%02d.%02d", cs / 6000, cs / 100 % 60, cs % 100);
}
QString HoursClock(int cs) {
  return QString::asprintf("%d:%02d:%02d.%02d", cs / 360000, cs / 6000 % 60, cs / 100 % 60,
                           cs % 100);
}

// When the note of syllable i ends, in seconds: its melody note (two steps) or, without one, a
// quarter note (four steps), never past the next syllable.
double NoteEndOf(size_t i) {
  const int end = kSyllables[i].step + (kSyllables[i].pitch >= 0 ? 2 : 4);
  const double seconds = SecondsOf(end);
  return i + 1 < kSyllables.size() ? std::min(seconds, SecondsOf(kSyllables[i + 1].step)) : seconds;
}

// The karaoke lines of kSyllables: indexes into it.
std::vector<std::vector<size_t>> Lines() {
  std::vector<std::vector<size_t>> lines;
  for (size_t i = 0; i < kSyllables.size(); ++i) {
    if (kSyllables[i].startsLine)
      lines.emplace_back();
    lines.back().push_back(i);
  }
  return lines;
}

QString TextOf(const QString& path) {
  const Bytes bytes = ReadFile(path);
  return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<qsizetype>(bytes.size()));
}

QStringList MessagesSeen(const ModalDriver& driver) {
  QStringList out;
  for (const ModalDriver::Seen& s : driver.seen) {
    if (s.className == "QMessageBox")
      out.append(s.text);
  }
  return out;
}

// What the window hands to the renderer, and the WAV it writes.
struct FakeRenderer {
  struct Shared {
    std::mutex mutex;
    std::vector<Bytes> songs;
    std::vector<std::string> paths;
    std::atomic<bool> stopped{false};
  };
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();

  static inline const Bytes kWav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};

  // Writes kWav atomically, as the synthesizer's renderer writes its audio.
  WavRenderer Writing() const {
    return [shared = shared](std::span<const uint8_t> song, const std::string& path,
                             const std::function<bool()>&) -> Result<std::string> {
      {
        std::lock_guard lock(shared->mutex);
        shared->songs.emplace_back(song.begin(), song.end());
        shared->paths.push_back(path);
      }
      if (const Result<Done> written = WriteFileAtomically(path, kWav); !written)
        return Result<std::string>::Failure(written.Error());
      return std::string();
    };
  }
  // Fails as a full disk would, after writing nothing.
  static WavRenderer Failing() {
    return [](std::span<const uint8_t>, const std::string& path,
              const std::function<bool()>&) -> Result<std::string> {
      return Result<std::string>::Failure(ErrorKind::Io,
                                          "cannot write " + path + ": No space left on device");
    };
  }
  // Renders until told to stop (at most ten seconds), then writes nothing.
  WavRenderer UntilStopped() const {
    return [shared = shared](std::span<const uint8_t>, const std::string& path,
                             const std::function<bool()>& keepGoing) -> Result<std::string> {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (keepGoing() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      shared->stopped = !keepGoing();
      return Result<std::string>::Failure("the render of " + path + " was stopped");
    };
  }
};

// The window with the song loaded and "/end" typed at step 30 into the lyric box, unsaved.
struct ExportHarness : WindowHarness {
  ModalDriver driver;
  QString song;
  bool exposed = false;

  ExportHarness() {
    song = Put("song.kar", SongKar());
    Load(driver, song, true);
    window->show();
    exposed = QTest::qWaitForWindowExposed(window.get());
    window->Document().SetEditCursor(kTypedStep);
    window->Text1()->setText(QString());
    window->Text1()->setFocus();
    QTest::keyClicks(window->Text1(), QStringLiteral("/end"));
    QTest::keyClick(window->Text1(), Qt::Key_Return);
  }

  // The window is on screen and holds the typed syllable.
  bool Ready() const {
    return exposed && window->CurrentSong().Lyrics.Text.at(kTypedStep) == "/end" &&
           window->IsModified();
  }

  ExportCommands& Commands() { return *ExportCommands::Of(*window); }

  // Runs the export command through its dialog, choosing target.
  void Export(const char* command, const QString& target) {
    driver.Then(ModalDriver::ChooseFile(target));
    Action(command)->trigger();
  }
};

// The UltraStar text as its players read it.
struct UltraStarSong {
  struct NoteLine {
    char kind = 0;  // ':' or 'F'
    int start = 0;
    int length = 0;
    int pitch = 0;
    QString text;
    int breaksBefore = 0;  // "- BEAT" lines since the previous note
    int breakBeat = 0;
  };
  std::map<QString, QString> tags;
  std::vector<NoteLine> notes;
  bool ended = false;
  QStringList stray;  // lines it does not understand
};

UltraStarSong ParseUltraStar(const QString& text) {
  UltraStarSong song;
  int breaks = 0;
  int breakBeat = 0;
  for (const QString& line : text.split('\n')) {
    if (line.isEmpty() || song.ended) {
      if (!line.isEmpty())
        song.stray.append(line);
      continue;
    }
    if (line.startsWith('#')) {
      const qsizetype colon = line.indexOf(':');
      song.tags[line.mid(1, colon - 1)] = line.mid(colon + 1);
    } else if (line.startsWith("- ")) {
      ++breaks;
      breakBeat = line.mid(2).toInt();
    } else if (line == "E") {
      song.ended = true;
    } else if (line.startsWith(": ") || line.startsWith("F ")) {
      const QStringList fields = line.mid(2).split(' ');
      if (fields.size() < 4) {
        song.stray.append(line);
        continue;
      }
      UltraStarSong::NoteLine note;
      note.kind = line[0].toLatin1();
      note.start = fields[0].toInt();
      note.length = fields[1].toInt();
      note.pitch = fields[2].toInt();
      note.text = line.mid(2 + fields[0].size() + fields[1].size() + fields[2].size() + 3);
      note.breaksBefore = std::exchange(breaks, 0);
      note.breakBeat = breakBeat;
      song.notes.push_back(note);
    } else {
      song.stray.append(line);
    }
  }
  return song;
}

}  // namespace

class WindowExportTest : public QObject {
  Q_OBJECT

 private slots:
  // File > Export sits after Save, above the separator before Exit, with its three formats.
  void theExportMenuFollowsSave() {
    WindowHarness h;
    const QList<QAction*> file = h.window->FileMenu()->actions();
    // The File menu's own commands and Export, in order (Import Song, Song Library and Open Recent
    // are checked by their own tests).
    QStringList names;
    for (const QAction* a : file) {
      const QString name = a->menu() != nullptr ? a->menu()->objectName() : a->objectName();
      if (name != "ImportSong" && name != "SongLibrary" && name != "OpenRecentMenu")
        names << name;
    }
    QCOMPARE(names, (QStringList{"LoadMID", "LoadKAR", "Separator", "SaveKAR", "Save", "Export",
                                 "Separator1", "Exit"}));
    QMenu* menu = h.window->FileMenu()->findChild<QMenu*>("Export");
    QCOMPARE(menu->title(), QString("&Export"));
    QStringList captions;
    for (const QAction* a : menu->actions())
      captions << a->objectName() + '=' + a->text() + '=' + a->shortcut().toString();
    QCOMPARE(
        captions,
        (QStringList{
            "ExportLrc=&LRC Lyrics (.lrc)...=Ctrl+E",
            "ExportUltraStar=&UltraStar Song (.txt)...=", "ExportAss=&ASS Subtitles (.ass)...=",
            "ExportVideo=Karaoke &Video (.mp4)...=", "ExportCdg=&CD+G (.cdg + .mp3)...="}));
  }

  // The dialog names the format, filters its files and offers the song's name with the format's
  // extension beside the song; cancelling it writes nothing and says nothing.
  void theDialogOffersTheSongsNameWithTheFormatsExtension_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::newRow("LRC") << "ExportLrc"
                         << "Export LRC Lyrics"
                         << "LRC Lyrics (*.lrc)"
                         << "song.lrc";
    QTest::newRow("UltraStar") << "ExportUltraStar"
                               << "Export UltraStar Song"
                               << "UltraStar Song (*.txt)"
                               << "song.txt";
    QTest::newRow("ASS") << "ExportAss"
                         << "Export ASS Subtitles"
                         << "ASS Subtitles (*.ass)"
                         << "song.ass";
  }
  void theDialogOffersTheSongsNameWithTheFormatsExtension() {
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, name);
    ExportHarness h;
    QVERIFY(h.Ready());
    FakeRenderer renderer;
    h.Commands().SetWavRenderer(renderer.Writing());
    QString shownName, shownFolder;
    QStringList filters;
    h.driver.Then([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY(dialog != nullptr);
      filters = dialog->nameFilters();
      shownName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
      shownFolder = dialog->directory().absolutePath();
      dialog->reject();
    });
    h.Action(qPrintable(command))->trigger();
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(h.driver.seen.size(), 2);  // the load's dialog and this one
    QCOMPARE(h.driver.seen[1].title, title);
    QCOMPARE(filters, QStringList{filter});
    QCOMPARE(shownName, name);
    QCOMPARE(shownFolder, QDir(h.folder.path()).absolutePath());
    QCOMPARE(QDir(h.folder.path()).entryList(QDir::Files), QStringList{"song.kar"});
    QCOMPARE(h.driver.strays, 0);
  }

  // LRC: the title and artist, a line stamp at each line's first syllable and a word stamp
  // before each syllable, at the times of the tempo map, the markers gone; the syllable typed
  // in the window and never saved is there, and the song stays unsaved.
  void lrcHasEveryLineAndSyllableAtItsTime() {
    ExportHarness h;
    QVERIFY(h.Ready());
    const QString target = h.PathOf("out.lrc");
    h.Export("ExportLrc", target);
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(MessagesSeen(h.driver), QStringList());

    QString expected = "[ti:Little Star]\n[ar:Anon]\n";
    for (const std::vector<size_t>& line : Lines()) {
      expected += '[' + MinutesClock(Centis(SecondsOf(kSyllables[line[0]].step))) + ']';
      for (size_t i : line)
        expected += '<' + MinutesClock(Centis(SecondsOf(kSyllables[i].step))) + '>' +
                    QString::fromUtf8(kSyllables[i].shown);
      // The line ends with its last syllable's note.
      expected += '<' + MinutesClock(Centis(NoteEndOf(line.back()))) + ">\n";
    }
    QCOMPARE(TextOf(target), expected);
    // The typed syllable, after 0:02, its note two steps of 0.25 s.
    QVERIFY(expected.contains("[00:05.50]<00:05.50>end<00:06.00>\n"));
    // The status bar, on screen below the score, names the written file.
    QVERIFY(h.window->statusBar()->isVisible());
    QCOMPARE(h.window->statusBar()->currentMessage(),
             "Exported " + QDir::toNativeSeparators(target));
    QVERIFY(h.window->IsModified());
    QCOMPARE(h.window->CurrentSong().SavePath, h.song.toStdString());  // Save still writes there
  }

  // ASS: one Dialogue line per karaoke line, two at a time in alternating places (MarginV 200
  // and 80): the first two from 1 s before the first syllable, each later one once the line two
  // before it has ended (at most 1 s before its own first syllable, unless the line before it
  // showed earlier), each until its last syllable's note ends; a \k tag for each syllable up to
  // its note's end, and empty ones for the wait before the first syllable and for rests.
  void assHasADialogueLinePerKaraokeLine() {
    ExportHarness h;
    QVERIFY(h.Ready());
    const QString target = h.PathOf("out.ass");
    h.Export("ExportAss", target);
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(MessagesSeen(h.driver), QStringList());

    const QString text = TextOf(target);
    QVERIFY2(text.startsWith("[Script Info]\nTitle: Little Star\n"), qPrintable(text));
    QVERIFY(text.contains("\n[V4+ Styles]\n"));
    QVERIFY(text.contains("\nStyle: Default,"));
    QStringList dialogues;
    for (const QString& line : text.split('\n')) {
      if (line.startsWith("Dialogue: "))
        dialogues << line;
    }
    QStringList expected;
    const std::vector<std::vector<size_t>> lines = Lines();
    std::vector<int> shownFrom(lines.size());
    for (size_t l = 0; l < lines.size(); ++l) {
      const int first = Centis(SecondsOf(kSyllables[lines[l].front()].step));
      int from = std::max(0, first - 100);
      if (l > 0)
        from = std::min(from, shownFrom[l - 1]);
      if (l > 1)
        from = std::max(from, Centis(NoteEndOf(lines[l - 2].back())));
      shownFrom[l] = from;
      const int end = Centis(NoteEndOf(lines[l].back()));
      QString d = "Dialogue: 0," + HoursClock(from) + ',' + HoursClock(end) + ",Default,,0,0," +
                  (l % 2 == 0 ? "200" : "80") + ",,";
      int at = from;
      for (size_t i : lines[l]) {
        const int start = Centis(SecondsOf(kSyllables[i].step));
        if (start > at)
          d += QString("{\\k%1}").arg(start - at);
        at = Centis(NoteEndOf(i));
        d += QString("{\\kf%1}").arg(at - start) + QString::fromUtf8(kSyllables[i].shown);
      }
      expected << d;
    }
    QCOMPARE(dialogues, expected);
    // Spot checks of the computation above: "star" at 0:03 shows from 0:00.50, when the first
    // line ends, waits 2.5 s and fills half a second; the typed "end" shows from 0:03.50, when
    // "star" ends, in the upper place.
    QCOMPARE(expected[2],
             "Dialogue: 0,0:00:00.50,0:00:03.50,Default,,0,0,200,,{\\k250}{\\kf50}star");
    QVERIFY(expected[4].startsWith("Dialogue: 0,0:00:03.50,0:00:06.00,Default,,0,0,200,,{\\k200}"));
  }

  // UltraStar: the song's tags, #MP3 naming the WAV rendered beside the text from the song's
  // bytes, every note at the beat nearest its time (within half a beat), its pitch from the
  // window's melody track ("F" where none sounds), a line break before each line after the
  // first, and "E".
  void ultraStarNotesFollowTheMelodyTrackAndTheTempoMap_data() {
    QTest::addColumn<int>("melodyTrack");
    QTest::newRow("melody on track 2") << 2;
    QTest::newRow("melody chosen on track 1, the bass") << 1;
  }
  void ultraStarNotesFollowTheMelodyTrackAndTheTempoMap() {
    QFETCH(int, melodyTrack);
    ExportHarness h;
    QVERIFY(h.Ready());
    FakeRenderer renderer;
    h.Commands().SetWavRenderer(renderer.Writing());
    h.window->Document().SetMelodyTrack(melodyTrack);
    const QString target = h.PathOf("out.txt");
    h.Export("ExportUltraStar", target);
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(MessagesSeen(h.driver), QStringList());
    QCOMPARE(h.driver.strays, 0);

    // The WAV beside the text, rendered from the bytes of the loaded file.
    QCOMPARE(renderer.shared->paths, std::vector<std::string>{h.PathOf("out.wav").toStdString()});
    QVERIFY(renderer.shared->songs.at(0) == ReadFile(h.song));
    QVERIFY(ReadFile(h.PathOf("out.wav")) == FakeRenderer::kWav);

    const UltraStarSong song = ParseUltraStar(TextOf(target));
    QCOMPARE(song.stray, QStringList());
    QVERIFY(song.ended);
    QCOMPARE(song.tags.at("TITLE"), QString("Little Star"));
    QCOMPARE(song.tags.at("ARTIST"), QString("Anon"));
    QCOMPARE(song.tags.at("MP3"), QString("out.wav"));
    QCOMPARE(song.tags.at("AUDIO"), QString("out.wav"));
    QVERIFY(TextOf(target).startsWith("#VERSION:1.0.0\n"));
    bool ok = false;
    const double bpm = song.tags.at("BPM").toDouble(&ok);
    QVERIFY(ok && bpm > 0);
    const double gapSeconds = song.tags.at("GAP").toDouble(&ok) / 1000;
    QVERIFY(ok);
    const double beat = 15.0 / bpm;  // the file's beats are quarters of its BPM's

    QCOMPARE(song.notes.size(), kSyllables.size());
    for (size_t i = 0; i < kSyllables.size(); ++i) {
      const Syllable& s = kSyllables[i];
      const UltraStarSong::NoteLine& n = song.notes[i];
      const QString where = QString("syllable %1 at step %2").arg(i).arg(s.step);
      // A line's last syllable ends its word with a space.
      const bool lineEnds = i + 1 == kSyllables.size() || kSyllables[i + 1].startsLine;
      const QString shown = QString::fromUtf8(s.shown);
      QCOMPARE(n.text, lineEnds && !shown.endsWith(' ') ? shown + ' ' : shown);
      const double off = std::abs(gapSeconds + n.start * beat - SecondsOf(s.step));
      QVERIFY2(off <= beat / 2 + 1e-3, qPrintable(where + QString(" off by %1 s").arg(off)));
      QVERIFY2(n.length >= 1, qPrintable(where));
      if (i + 1 < kSyllables.size())
        QVERIFY2(n.start + n.length <= song.notes[i + 1].start, qPrintable(where));
      // Track 1 holds one bass note (MIDI 36) under the whole song.
      const int pitch = melodyTrack == 1 ? 36 : s.pitch;
      QCOMPARE(n.kind, pitch < 0 ? 'F' : ':');
      if (pitch >= 0)
        QCOMPARE(n.pitch, pitch - 60);
      QCOMPARE(n.breaksBefore, s.startsLine && i > 0 ? 1 : 0);
      if (n.breaksBefore > 0) {
        QVERIFY2(n.breakBeat <= n.start, qPrintable(where));
        QVERIFY2(n.breakBeat >= song.notes[i - 1].start, qPrintable(where));
      }
    }
  }

  // A duet's second singer sings on their own melody track (here the best one the first singer
  // does not take: the bass on track 1), not on freestyle notes.
  void ultraStarDuetPartsSingOnTheirSingersMelody() {
    ExportHarness h;
    QVERIFY(h.Ready());
    FakeRenderer renderer;
    h.Commands().SetWavRenderer(renderer.Writing());
    SongDocument& document = h.window->Document();
    document.SetMelodyTrack(2);
    QVERIFY(document.Apply(SetSingers{{DefaultSinger(0), DefaultSinger(1)}, {}}).Ok());
    QVERIFY(document.Apply(SetLyric{kSyllables[1].step, "\\bass", 1}).Ok());
    QCOMPARE(document.MelodyTrackOf(1), 1);
    const QString target = h.PathOf("duet.txt");
    h.Export("ExportUltraStar", target);
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(MessagesSeen(h.driver), QStringList());
    const QString text = TextOf(target);
    const qsizetype second = text.indexOf("\nP2\n");
    QVERIFY2(second > 0, qPrintable(text));
    // Track 1 holds one bass note, MIDI 36: 24 semitones below C4.
    QVERIFY2(QRegularExpression("^: \\d+ \\d+ -24 bass $", QRegularExpression::MultilineOption)
                 .match(text.mid(second))
                 .hasMatch(),
             qPrintable(text));
  }

  // With the synthesizer's renderer, as the program gives it: the WAV beside the text holds the
  // whole song, 8 s of 16-bit stereo at 44.1 kHz through its tempo change.
  void ultraStarRendersTheSongWithTheSynthesizer() {
    ExportHarness h;
    QVERIFY(h.Ready());
    h.Commands().SetWavRenderer(&RenderSongBytesToWav);
    const QString target = h.PathOf("sung.txt");
    h.Export("ExportUltraStar", target);
    QTRY_VERIFY(QFile::exists(target));
    QCOMPARE(MessagesSeen(h.driver), QStringList());
    QCOMPARE(ParseUltraStar(TextOf(target)).tags.at("MP3"), QString("sung.wav"));
    QCOMPARE(h.window->statusBar()->currentMessage(),
             "Exported " + QDir::toNativeSeparators(target) + " and " +
                 QDir::toNativeSeparators(h.PathOf("sung.wav")));
    const Bytes wav = ReadFile(h.PathOf("sung.wav"));
    const size_t frames = static_cast<size_t>(std::lround(SecondsOf(kSongSteps) * 44100));
    QCOMPARE(wav.size(), 44 + frames * 4);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(wav.data()), 4), QByteArray("RIFF"));
    QVERIFY(std::any_of(wav.begin() + 44, wav.end(), [](uint8_t b) { return b != 0; }));
  }

  // A soundfont that is no SoundFont 2 file (a pipe must not hang the render) writes neither
  // file: the message names the WAV, the text and the soundfont with the reason.
  void ultraStarWithoutALoadableSoundfontWritesNothing() {
    ExportHarness h;
    QVERIFY(h.Ready());
    h.Commands().SetWavRenderer(&RenderSongBytesToWav);
    const QByteArray before = qgetenv(kSoundfontVariable);
    const QString fifo = h.PathOf("pipe.sf2");
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
    qputenv(kSoundfontVariable, fifo.toLocal8Bit());
    const QString target = h.PathOf("sung.txt");
    h.driver.Then(ModalDriver::ChooseFile(target));
    h.driver.Then(ModalDriver::Ok());
    h.Action("ExportUltraStar")->trigger();
    if (before.isNull())
      qunsetenv(kSoundfontVariable);
    else
      qputenv(kSoundfontVariable, before);
    QVERIFY(h.driver.AllAnswered());
    const QStringList shown = MessagesSeen(h.driver);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0], QDir::toNativeSeparators(h.PathOf("sung.wav")) + " was not written, so " +
                           QDir::toNativeSeparators(target) + " was not exported.\n" +
                           "cannot load the soundfont " + fifo +
                           ": it is a pipe, not a regular file; without it the WAV file would "
                           "be silent");
    QCOMPARE(QDir(h.folder.path()).entryList(QDir::Files | QDir::System),
             (QStringList{"pipe.sf2", "song.kar"}));
    QCOMPARE(h.window->statusBar()->currentMessage(), QString());
  }

  // Ctrl+E exports LRC also while the lyric box has the focus.
  void ctrlEExportsLrcFromTheLyricBox() {
    ExportHarness h;
    QVERIFY(h.Ready());
    QVERIFY(h.window->Text1()->hasFocus());
    const QString target = h.PathOf("keys.lrc");
    h.driver.Then(ModalDriver::ChooseFile(target));
    QTest::keyClick(h.window->Text1(), Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY(QFile::exists(target));
    QCOMPARE(h.driver.seen.size(), 2);
    QCOMPARE(h.driver.seen[1].title, QString("Export LRC Lyrics"));
    QVERIFY(TextOf(target).startsWith("[ti:Little Star]\n"));
    QCOMPARE(h.window->Text1()->text(), QString());  // no "e" typed into the box
  }

  // Without lyrics, or without a song, each export says so before any dialog and writes nothing.
  void nothingToExportIsSaidAndNothingWritten_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("message");
    for (const char* command : {"ExportLrc", "ExportUltraStar", "ExportAss"}) {
      QTest::newRow(qPrintable(QString(command) + " of a song without lyrics"))
          << command << true << "The song has no lyrics to export.";
      QTest::newRow(qPrintable(QString(command) + " without a song"))
          << command << false << "There is no song to export. Load a MIDI or karaoke file first.";
    }
  }
  void nothingToExportIsSaidAndNothingWritten() {
    QFETCH(QString, command);
    QFETCH(bool, loaded);
    QFETCH(QString, message);
    WindowHarness h;
    ModalDriver driver;
    FakeRenderer renderer;
    ExportCommands::Of(*h.window)->SetWavRenderer(renderer.Writing());
    if (loaded)
      h.Load(driver, h.Put("plain.mid", SongMidi()), false);
    const int dialogsBefore = static_cast<int>(driver.seen.size());
    driver.Then(ModalDriver::Ok());
    h.Action(qPrintable(command))->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(static_cast<int>(driver.seen.size()), dialogsBefore + 1);
    QCOMPARE(driver.seen.last().className, QString("QMessageBox"));
    QCOMPARE(driver.seen.last().text, message);
    QCOMPARE(driver.seen.last().icon, QMessageBox::Warning);
    QCOMPARE(QDir(h.folder.path()).entryList(QDir::Files),
             loaded ? QStringList{"plain.mid"} : QStringList());
    QVERIFY(renderer.shared->paths.empty());
  }

  // A file that cannot be written: the message names it and the reason, nothing is left
  // half-written, and a file already there stays as it was. The UltraStar text is written only
  // after its WAV, so a failed render leaves the old text too.
  void aFailedExportNamesTheFileAndKeepsTheOldOne_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");    // relative to the test's folder
    QTest::addColumn<QString>("renderer");  // "writing", "failing" or "none"
    QTest::addColumn<QString>("failed");    // the file the message names first
    QTest::addColumn<QString>("reason");
    QTest::newRow("LRC into a missing folder") << "ExportLrc"
                                               << "missing/out.lrc"
                                               << "writing"
                                               << "missing/out.lrc"
                                               << "No such file or directory";
    QTest::newRow("ASS under a regular file") << "ExportAss"
                                              << "plain.txt/out.ass"
                                              << "writing"
                                              << "plain.txt/out.ass"
                                              << "Not a directory";
    QTest::newRow("UltraStar into a missing folder") << "ExportUltraStar"
                                                     << "missing/out.txt"
                                                     << "writing"
                                                     << "missing/out.wav"
                                                     << "No such file or directory";
    QTest::newRow("UltraStar whose render fails") << "ExportUltraStar"
                                                  << "old.txt"
                                                  << "failing"
                                                  << "old.wav"
                                                  << "No space left on device";
    QTest::newRow("UltraStar without a renderer")
        << "ExportUltraStar"
        << "old.txt"
        << "none"
        << "old.wav"
        << "This build of the editor cannot render audio.";
    QTest::newRow("LRC over the song itself") << "ExportLrc"
                                              << "song.kar"
                                              << "writing"
                                              << "song.kar"
                                              << "It is the song itself";
    QTest::newRow("UltraStar whose WAV would be the song")
        << "ExportUltraStar"
        << "song.txt"
        << "writing"
        << "song.txt"
        << "the WAV file beside the UltraStar text, is the song itself";
    QTest::newRow("UltraStar text named as its own WAV") << "ExportUltraStar"
                                                         << "old.wav"
                                                         << "writing"
                                                         << "old.wav"
                                                         << "It is the name of the song's WAV";
    QTest::newRow("LRC in a read-only folder") << "ExportLrc"
                                               << "locked/old.lrc"
                                               << "writing"
                                               << "locked/old.lrc"
                                               << "Permission denied";
  }
  void aFailedExportNamesTheFileAndKeepsTheOldOne() {
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, renderer);
    QFETCH(QString, failed);
    QFETCH(QString, reason);
    ExportHarness h;
    QVERIFY(h.Ready());
    FakeRenderer fake;
    if (renderer == "writing")
      h.Commands().SetWavRenderer(fake.Writing());
    else if (renderer == "failing")
      h.Commands().SetWavRenderer(FakeRenderer::Failing());
    else
      h.Commands().SetWavRenderer(nullptr);
    const Bytes old = {'o', 'l', 'd'};
    h.Put("plain.txt", Bytes{'x'});
    h.Put("old.txt", old);
    h.Put("old.wav", old);
    // song.wav is another name of the song itself.
    QVERIFY(QFile::link(h.song, h.PathOf("song.wav")));
    QVERIFY(QDir(h.folder.path()).mkdir("locked"));
    h.Put("locked/old.lrc", old);
    const QString locked = h.PathOf("locked");
    QVERIFY(::chmod(locked.toLocal8Bit().constData(), 0555) == 0);
    if (target.startsWith("locked/") && ::geteuid() == 0) {
      ::chmod(locked.toLocal8Bit().constData(), 0755);
      QSKIP("the superuser writes into a read-only folder");
    }
    const QString path = h.PathOf(target);
    // Replacing is asked before the export (a text named as its own WAV is refused first).
    const bool replaces = QFile::exists(path) && target != "old.wav";
    h.driver.Then(ModalDriver::ChooseFile(path));
    if (replaces)
      h.driver.Then(ModalDriver::Click(QMessageBox::Yes));  // the dialog asks before replacing
    h.driver.Then(ModalDriver::Ok());
    const QStringList before =
        QDir(h.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    h.Action(qPrintable(command))->trigger();
    ::chmod(locked.toLocal8Bit().constData(), 0755);
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(h.driver.strays, 0);

    QStringList shown = MessagesSeen(h.driver);
    QCOMPARE(shown.size(), replaces ? 2 : 1);
    shown.removeFirst();
    if (!replaces)
      shown = MessagesSeen(h.driver);
    const QString head =
        QDir::toNativeSeparators(h.PathOf(failed)) +
        (failed == target ? QString(" was not exported.\n")
                          : QString(" was not written, so ") + QDir::toNativeSeparators(path) +
                                " was not exported.\n");
    QVERIFY2(shown[0].startsWith(head), qPrintable(shown[0]));
    QVERIFY2(shown[0].mid(head.size()).contains(reason), qPrintable(shown[0]));

    QCOMPARE(h.window->statusBar()->currentMessage(), QString());  // nothing said exported
    // Nothing new in the folders, and the old files as they were.
    QCOMPARE(QDir(h.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"old.lrc"});
    for (const char* name : {"old.txt", "old.wav", "locked/old.lrc"})
      QVERIFY2(ReadFile(h.PathOf(name)) == old, name);
    QVERIFY(ReadFile(h.song) == SongKar());
  }

  // An UltraStar song is two files: when either is there, one question names both and the one
  // that exists, before anything is rendered; No leaves both as they were, Yes replaces both.
  void ultraStarAsksOnceNamingBothFilesBeforeReplacing_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("first");  // the question's first line
    QTest::newRow("the WAV alone, No") << QStringList{"out.wav"} << false << "%W already exists.";
    QTest::newRow("the WAV alone, Yes") << QStringList{"out.wav"} << true << "%W already exists.";
    QTest::newRow("the text alone, No") << QStringList{"out.txt"} << false << "%T already exists.";
    QTest::newRow("both, Yes") << QStringList{"out.txt", "out.wav"} << true
                               << "%T and %W already exist.";
  }
  void ultraStarAsksOnceNamingBothFilesBeforeReplacing() {
    QFETCH(QStringList, existing);
    QFETCH(bool, agree);
    QFETCH(QString, first);
    ExportHarness h;
    QVERIFY(h.Ready());
    FakeRenderer renderer;
    h.Commands().SetWavRenderer(renderer.Writing());
    const Bytes mine = {'m', 'i', 'n', 'e'};
    for (const QString& name : existing)
      h.Put(name, mine);
    const QString text = QDir::toNativeSeparators(h.PathOf("out.txt"));
    const QString wav = QDir::toNativeSeparators(h.PathOf("out.wav"));
    h.driver.Then(ModalDriver::ChooseFile(h.PathOf("out.txt")));
    h.driver.Then(ModalDriver::Click(agree ? QMessageBox::Yes : QMessageBox::No));
    h.Action("ExportUltraStar")->trigger();
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(h.driver.strays, 0);
    const QStringList shown = MessagesSeen(h.driver);
    QCOMPARE(shown.size(), 1);  // the file dialog asked nothing of its own
    const QString it = existing.size() == 2 ? QStringLiteral("them") : QStringLiteral("it");
    QCOMPARE(shown[0], QString(first).replace("%T", text).replace("%W", wav) +
                           "\nThe UltraStar song is written as two files: the song text " + text +
                           " and its audio " + wav + ".\nDo you want to replace " + it + "?");
    if (!agree) {
      QVERIFY(renderer.shared->paths.empty());  // nothing rendered
      for (const QString& name : existing)
        QVERIFY2(ReadFile(h.PathOf(name)) == mine, qPrintable(name));
      QCOMPARE(QFile::exists(h.PathOf("out.txt")), existing.contains("out.txt"));
      QCOMPARE(QFile::exists(h.PathOf("out.wav")), existing.contains("out.wav"));
      return;
    }
    QVERIFY(ReadFile(h.PathOf("out.wav")) == FakeRenderer::kWav);
    QVERIFY(TextOf(h.PathOf("out.txt")).contains("#MP3:out.wav"));
  }

  // A long render runs on a worker thread behind a progress dialog naming the WAV; Cancel stops
  // it, and neither file is written.
  void aRenderCanBeCancelled() {
    ExportHarness h;
    QVERIFY(h.Ready());
    FakeRenderer renderer;
    h.Commands().SetWavRenderer(renderer.UntilStopped());
    QString label;
    h.driver.Then(ModalDriver::ChooseFile(h.PathOf("long.txt")));
    h.driver.ThenProgress([&](QWidget* w) {
      auto* progress = qobject_cast<QProgressDialog*>(w);
      QVERIFY(progress != nullptr);
      label = progress->findChild<QLabel*>()->text();
      QVERIFY(!renderer.shared->stopped);  // still rendering while the dialog shows
      progress->findChild<QPushButton*>()->click();
    });
    h.Action("ExportUltraStar")->trigger();
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(label, "Rendering " + QDir::toNativeSeparators(h.PathOf("long.wav")) + "...");
    QTRY_VERIFY(renderer.shared->stopped);
    QCOMPARE(MessagesSeen(h.driver), QStringList());
    QCOMPARE(QDir(h.folder.path()).entryList(QDir::Files), QStringList{"song.kar"});
    QCOMPARE(h.driver.strays, 0);
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowExportTest)
#include "window_export_test.moc"
