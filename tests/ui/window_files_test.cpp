// The File menu: loading through the file dialog, the readers' failures, saving, and the
// question before changed lyrics are dropped.
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <future>

#include "kar/kar_reader.h"
#include "tests/ui/info_dialog_driver.h"
#include "tests/ui/window_harness.h"

namespace cantorelle::testing {
namespace {

// Two note tracks: the treble one on steps 0, 4 and 8, the bass one on step 0; 32 steps.
Bytes TwoTrackSong() {
  return MidiFile(96, {{{0, 72}, {4, 74}, {8, 76}}, {{0, 48, 4}}}, 32);
}

Bytes KaraokeSong() {
  return KarFile(TwoTrackSong(), {"Hel", "", "", "", "lo"}, {"File one", "File two"},
                 {"Title", "Singer", "Words"});
}

struct Message {
  QString title;
  QString text;
  QMessageBox::Icon icon;
};

QList<Message> MessagesSeen(const ModalDriver& driver) {
  QList<Message> out;
  for (const ModalDriver::Seen& s : driver.seen) {
    if (s.className == "QMessageBox")
      out.append({s.title, s.text, s.icon});
  }
  return out;
}

std::array<int, 16> BoxValues(const TracksDialog& form) {
  std::array<int, 16> values{};
  for (int t = 1; t <= 16; ++t)
    values[static_cast<size_t>(t - 1)] = form.TrackBoxValue(t);
  return values;
}

std::string LyricOfFile(const QString& path, int32_t step) {
  const Bytes bytes = ReadFile(path);
  Result<MidiLayer> midi = LoadMidiFile(bytes, "saved", true);
  if (!midi)
    return "<no MIDI layer>";
  Result<KarLayer> kar = LoadKarLyrics(bytes, "saved", midi->Division, midi->Length);
  if (!kar)
    return "<no karaoke layer>";
  return kar->Lyrics.at(static_cast<size_t>(step));
}

const QString kTitle = QStringLiteral("Cantorelle Creator");

// Counts the paint events that reach a widget.
struct PaintCount : QObject {
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
  int count = 0;
};

}  // namespace

class WindowFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void loadingAMidFileOpensAndPaintsIt() {
    WindowHarness h;
    ModalDriver driver;
    const Bytes bytes = TwoTrackSong();
    const QString path = h.Put("song.mid", bytes);
    const int32_t length = LengthOf(bytes);
    h.Load(driver, path, false);
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.seen.size(), 1);  // the file dialog, and no message

    const Song& song = h.window->CurrentSong();
    QCOMPARE(song.TrackCount, 2);
    QCOMPARE(song.SourcePath, path.toStdString());
    QVERIFY(!song.SourceIsKar);
    QCOMPARE(song.SavePath, std::string());
    QCOMPARE(song.Lyrics.Text.size(), static_cast<size_t>(length) + 1);
    QCOMPARE(song.Lyrics.Current, 0);
    QVERIFY(song.SourceBytes == bytes);
    QVERIFY(!h.window->IsModified());
    // The device is given the bytes read, not the file's name to read again.
    QCOMPARE(h.device.log, (std::vector<std::string>{"Close", "DeviceType=Sequencer", "Open",
                                                     "TimeFormat=16385", "UpdateInterval=0"}));
    QVERIFY(h.device.openedBytes == bytes);
    QCOMPARE(h.device.To(), length);
    QScrollBar* bar = h.window->HScroll1();
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), length);
    QCOMPARE(bar->singleStep(), 1);
    QCOMPARE(bar->pageStep(), 12);
    QCOMPARE(bar->value(), 0);
    std::array<int, 16> boxes;
    boxes.fill(2);
    boxes[0] = boxes[1] = 1;
    QVERIFY(BoxValues(*h.window->Tracks()) == boxes);
    // The first page: notes of steps 0, 4 and 8, then the edit cursor's column in light red.
    QCOMPARE(h.NoteColumnsIn(kBlack), (std::vector<int32_t>{600, 2600, 4600}));
    QCOMPARE(h.NoteColumnsIn(kLightRed), (std::vector<int32_t>{600}));
    size_t redNotes = 0;
    for (const Print& p : h.PrintsIn(kLightRed))
      redNotes += p.font == kMusicFontName ? 1 : 0;
    QCOMPARE(redNotes, size_t{2});  // both tracks' notes of step 0
    QCOMPARE(h.surface.ForeColor(), int{kBlack});
  }

  void loadingAKarFileBringsItsLyricsAndInformation() {
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put("song.kar", KaraokeSong());
    h.window->SetLyricBoxText("typed before the load");
    h.Load(driver, path, true);
    QCOMPARE(driver.seen.size(), 1);
    // The lyric box shows the cursor's lyric, not what was typed for the song before.
    QCOMPARE(h.window->LyricBoxText(), std::string("Hel"));
    const Song& song = h.window->CurrentSong();
    QVERIFY(song.SourceIsKar);
    QCOMPARE(song.TrackCount, 2);
    QCOMPARE(song.SavePath, path.toStdString());
    QCOMPARE(song.Lyrics.Text.at(0), std::string("Hel"));
    QCOMPARE(song.Lyrics.Text.at(4), std::string("lo"));
    QCOMPARE(song.FileInfoLines, (std::array<std::string, 2>{"File one", "File two"}));
    QCOMPARE(h.window->FileInfo()->Text(2)->text(), QString("File two"));
    QCOMPARE(h.window->SongInfo()->Text(3)->text(), QString("Words"));
    std::vector<std::pair<std::string, int32_t>> lyrics;
    for (const Print& p : h.LyricPrints()) {
      if (!p.text.empty())
        lyrics.emplace_back(p.text, p.x);
    }
    // The lyric row of the page, then the cursor column's lyric again in red.
    QCOMPARE(lyrics, (std::vector<std::pair<std::string, int32_t>>{
                         {"Hel", 600}, {"lo", 2600}, {"Hel", 600}}));
    QCOMPARE(h.LyricPrints().back().color, int{kLightRed});
  }

  // A lyric of the file longer than QLineEdit's default limit of 32,767 characters is shown and
  // stored back whole.
  void aLongLyricOfTheFileShowsWholeAndEnterStoresItWhole() {
    WindowHarness h;
    ModalDriver driver;
    const std::string lyric = std::string(39'997, 'a') + "end";
    const QString path = h.Put("long.kar", KarFile(TwoTrackSong(), {lyric}, {}, {}));
    h.Load(driver, path, true);
    QCOMPARE(h.window->Text1()->text().size(), qsizetype{40'000});
    QCOMPARE(h.window->LyricBoxText(), lyric);
    QTest::keyClick(h.window->Text1(), Qt::Key_Return);
    const Song& song = h.window->CurrentSong();
    QCOMPARE(song.Lyrics.Current, 1);
    QCOMPARE(song.Lyrics.Text.at(0), lyric);
  }

  // A load that takes long runs while the window goes on painting and its timers fire; after
  // half a second a progress dialog offers Cancel, which leaves the open song as it was.
  void aSlowLoadShowsProgressKeepsPaintingAndCancelKeepsTheSong() {
    WindowHarness h;
    ModalDriver driver;
    const QString first = h.Put("first.kar", KaraokeSong());
    const QString second = h.Put("second.mid", MidiFile(96, {{{2, 60}, {6, 62}}}, 16));
    h.Load(driver, first, true);
    const std::vector<int32_t> firstNotes = h.NoteColumnsIn(kBlack);
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));

    // The read of the next file waits until the test opens the gate.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    h.window->SetBeforeReadForTests([opened] { opened.wait(); });
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    PaintCount paints(h.window->Picture1());
    bool cancelled = false;
    bool gateOpen = false;
    QTimer::singleShot(0, [&] {
      // Should a check fail here, the load is let through, so that the test ends at once.
      const auto letThrough = qScopeGuard([&] {
        if (!cancelled && !gateOpen) {
          gate.set_value();
          gateOpen = true;
        }
      });
      // Inside the load: the window is painted and timers fire while the worker waits.
      const int paintsBefore = paints.count;
      h.window->Picture1()->update();
      QTRY_VERIFY(paints.count > paintsBefore);
      const int ticksBefore = ticks;
      QTRY_VERIFY(ticks > ticksBefore);
      // Input for the window is held back: Add Lyric does not run in the middle of the load.
      QTest::mouseClick(h.window->Command1(), Qt::LeftButton);
      QCOMPARE(h.window->CurrentSong().Lyrics.Current, 0);
      QProgressDialog* progress = nullptr;
      QTRY_VERIFY((progress = h.window->findChild<QProgressDialog*>()) != nullptr &&
                  progress->isVisible());
      QVERIFY(progress->labelText().contains(QStringLiteral("second.mid")));
      auto* cancel = progress->findChild<QPushButton*>();
      QVERIFY(cancel != nullptr);
      QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
      // A click as the mouse gives it: through the dialog's window, where the platform delivers
      // it, to the button under the pointer.
      QWindow* dialogWindow = progress->windowHandle();
      QVERIFY(dialogWindow != nullptr);
      QTest::mouseClick(dialogWindow, Qt::LeftButton, {},
                        cancel->mapTo(progress->window(), cancel->rect().center()));
      QTRY_VERIFY(progress->wasCanceled());
      cancelled = true;
    });
    QVERIFY(!h.window->OpenFromCommandLine(second));
    QVERIFY(cancelled);
    QVERIFY(h.window->findChild<QProgressDialog*>() == nullptr);
    const Song& song = h.window->CurrentSong();
    QCOMPARE(song.SourcePath, first.toStdString());
    QCOMPARE(song.SongInfoLines[0], std::string("Title"));
    QCOMPARE(song.Lyrics.Text.at(4), std::string("lo"));
    QCOMPARE(h.NoteColumnsIn(kBlack), firstNotes);
    QVERIFY(MessagesSeen(driver).isEmpty());

    // With the gate open the same load goes through.
    if (!gateOpen)
      gate.set_value();
    h.device.openLength = LengthOf(ReadFile(second));
    QVERIFY(h.window->OpenFromCommandLine(second));
    QCOMPARE(h.window->CurrentSong().SourcePath, second.toStdString());
    QCOMPARE(h.NoteColumnsIn(kBlack), (std::vector<int32_t>{1600, 3600}));
  }

  // "*.MID" lists song.mid and SONG.MID alike; the load dialogs start from the last chosen path
  // (one for both), Save As from the song's name with the .kar extension in its folder, never
  // the .MID's own name; cancelling changes nothing.
  void fileDialogsMatchBothCasesAndKeepTheLastPath() {
    WindowHarness h;
    for (const char* name : {"a.mid", "B.MID", "c.Mid", "d.kar", "e.txt"})
      h.Put(name, TwoTrackSong());
    QStringList listed;
    ModalDriver driver;
    driver.Then([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY(dialog);
      dialog->setDirectory(h.folder.path());
      auto* view = dialog->findChild<QListView*>("listView");
      QVERIFY(view);
      QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
      for (int r = 0; r < 3; ++r)
        listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
      dialog->reject();
    });
    h.Action("LoadMID")->trigger();
    listed.sort(Qt::CaseInsensitive);
    QCOMPARE(listed, (QStringList{"a.mid", "B.MID", "c.Mid"}));

    const QString path = h.PathOf("B.MID");
    h.Load(driver, path, false);
    const std::vector<std::string> log = h.device.log;
    const std::string lyricsBefore = "x";
    h.window->Document().Apply(SetLyric{1, lyricsBefore});
    h.window->Document().MarkSaved(h.window->CurrentSong().SavePath);  // no question first
    const std::vector<std::pair<const char*, QString>> proposals = {
        {"LoadKAR", path}, {"SaveKAR", h.PathOf("B.kar")}, {"LoadMID", path}};
    for (const auto& [command, proposed] : proposals) {
      QStringList selected;
      driver.Then([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        selected = dialog->selectedFiles();
        dialog->reject();
      });
      h.Action(command)->trigger();
      QCOMPARE(selected, QStringList{proposed});
    }
    QCOMPARE(h.device.log, log);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[1], lyricsBefore);
    QCOMPARE(h.window->CurrentSong().SourcePath, path.toStdString());
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
  }

  // A failed load shows the reader's own message, if it has one, then the generic one, and
  // leaves the open song as it was.
  void aFailedLoadReportsAndChangesNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("kar");
    auto raw = [](const Bytes& b) {
      return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    };
    Bytes cut = TwoTrackSong();
    cut.resize(cut.size() - 10);
    QTest::newRow("not a MIDI file") << QByteArray("This is not a MIDI file at all.") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("track cut short") << raw(cut) << false;
    QTest::newRow("MIDI file without karaoke tracks") << raw(TwoTrackSong()) << true;
    Bytes noWords = KaraokeSong();
    QTest::newRow("karaoke file cut short")
        << raw(Bytes(noWords.begin(), noWords.begin() + 60)) << true;
  }
  void aFailedLoadReportsAndChangesNothing() {
    QFETCH(QByteArray, content);
    QFETCH(bool, kar);
    WindowHarness h;
    ModalDriver driver;
    const QString good = h.Put("good.kar", KaraokeSong());
    h.Load(driver, good, true);
    h.window->Tracks()->SetTrackBoxValue(2, 0);
    h.window->Document().Apply(SetLyric{2, "typed"});
    h.window->HScroll1()->setValue(3);
    const Song before = h.window->CurrentSong();
    const auto boxes = BoxValues(*h.window->Tracks());
    const std::vector<std::string> log = h.device.log;

    const QString bad = h.Put(kar ? "bad.kar" : "bad.mid", Bytes(content.begin(), content.end()));
    // What the readers say of these bytes, in the order the load runs them.
    const Bytes bytes(content.begin(), content.end());
    QList<Message> expected;
    Result<MidiLayer> midi = LoadMidiFile(bytes, bad.toStdString(), kar);
    // A failure without a message box of the reader's own gives its reason on the generic
    // message's second line.
    QString reason;
    if (!midi && HasMessage(midi.Error()))
      expected.append({kTitle, QString::fromStdString(midi.Message()), QMessageBox::Warning});
    else if (!midi)
      reason = "\n" + QString::fromStdString(midi.Message());
    if (midi && kar) {
      Result<KarLayer> layer =
          LoadKarLyrics(bytes, bad.toStdString(), midi->Division, midi->Length);
      QVERIFY(!layer);
      if (!layer.Message().empty())
        expected.append({QString::fromStdString(std::string(MessageTitle(layer.Kind()))),
                         QString::fromStdString(layer.Message()), QMessageBox::Warning});
    }
    expected.append(
        {kTitle, "An error has occured while loading " + bad + "." + reason, QMessageBox::Warning});
    if (QByteArray(QTest::currentDataTag()) == "not a MIDI file")
      QCOMPARE(expected.size(), 2);  // the header message, then the generic one
    if (QByteArray(QTest::currentDataTag()) == "MIDI file without karaoke tracks")
      QVERIFY(reason.contains(QStringLiteral("leaves no note track")));

    // The question about the typed lyric comes first; Discard goes on with the load.
    driver.Then(ModalDriver::Click(QMessageBox::Discard));
    driver.Then(ModalDriver::ChooseFile(bad));
    for (int i = 0; i < expected.size(); ++i)
      driver.Then(ModalDriver::Ok());
    h.Action(kar ? "LoadKAR" : "LoadMID")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QList<Message> shown = MessagesSeen(driver);
    shown.removeFirst();
    QCOMPARE(shown.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
      QCOMPARE(shown[i].title, expected[i].title);
      QCOMPARE(shown[i].text, expected[i].text);
      QCOMPARE(shown[i].icon, expected[i].icon);
    }
    for (const ModalDriver::Seen& s : driver.seen)
      QVERIFY(!s.busyPointer);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    const Song& after = h.window->CurrentSong();
    QCOMPARE(after.SourcePath, before.SourcePath);
    QCOMPARE(after.SavePath, before.SavePath);
    QCOMPARE(after.SourceIsKar, before.SourceIsKar);
    QCOMPARE(after.Lyrics.Text, before.Lyrics.Text);
    QCOMPARE(after.FileInfoLines, before.FileInfoLines);
    QCOMPARE(after.SongInfoLines, before.SongInfoLines);
    QCOMPARE(after.TrackCount, before.TrackCount);
    QVERIFY(after.SourceBytes == before.SourceBytes);
    QCOMPARE(h.window->FileInfo()->Lines(), before.FileInfoLines);
    QVERIFY(BoxValues(*h.window->Tracks()) == boxes);
    QCOMPARE(h.device.log, log);
    QCOMPARE(h.window->HScroll1()->value(), 3);
    QVERIFY(h.window->IsModified());
  }

  void aMissingFileGivesTheGenericMessageAndSaysSo() {
    WindowHarness h;
    ModalDriver driver;
    driver.Then(ModalDriver::Ok());
    const QString missing = h.PathOf("gone.mid");
    QVERIFY(!h.window->OpenFromCommandLine(missing));
    const QList<Message> shown = MessagesSeen(driver);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text,
             "An error has occured while loading " + missing + ".\nThe file does not exist.");
    QVERIFY(!h.device.CanPlay());
  }

  void theCommandLineOpensByExtensionInAnyCase() {
    WindowHarness h;
    const QString kar = h.Put("song.Kar", KaraokeSong());
    const QString mid = h.Put("song.MiD", TwoTrackSong());
    h.device.openLength = LengthOf(TwoTrackSong());
    QVERIFY(h.window->OpenFromCommandLine(kar));
    QVERIFY(h.window->CurrentSong().SourceIsKar);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text.at(4), std::string("lo"));
    QVERIFY(h.window->OpenFromCommandLine(mid));
    QVERIFY(!h.window->CurrentSong().SourceIsKar);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text.at(4), std::string());
    QCOMPARE(h.window->LastDialogPath(), mid);
  }

  // Save writes over the loaded .KAR without a dialog; Save As elsewhere writes the same bytes;
  // both are what the karaoke writer makes of the song.
  void saveOverTheLoadedKarAndSaveAsElsewhereAgree() {
    WindowHarness h;
    ModalDriver driver;
    const Bytes original = KaraokeSong();
    const QString path = h.Put("song.kar", original);
    h.Load(driver, path, true);
    h.window->Document().Apply(SetLyric{3, "new"});
    const Song& song = h.window->CurrentSong();
    std::vector<std::string> lyrics = song.Lyrics.Text;
    KarSaveInput input{
        original, true, song.Division, &lyrics, song.FileInfoLines, song.SongInfoLines, {}, -1};
    const Bytes expected = SaveKarFile(input)->Bytes;

    h.Action("Save")->trigger();
    QCOMPARE(driver.seen.size(), 1);  // the load's dialog only
    QVERIFY(ReadFile(path) == expected);
    QVERIFY(!h.window->IsModified());
    QVERIFY(!QFile::exists(h.PathOf("TEMP.001")) && !QFile::exists("TEMP.001"));

    const QString copy = h.PathOf("copy.kar");
    driver.Then(ModalDriver::ChooseFile(copy));
    h.Action("SaveKAR")->trigger();
    QVERIFY(ReadFile(copy) == expected);
    QCOMPARE(song.SavePath, copy.toStdString());
    QCOMPARE(LyricOfFile(copy, 3), std::string("new"));
    // Saving again copies the tracks of the file as loaded, not the karaoke tracks just written.
    h.Action("Save")->trigger();
    QVERIFY(ReadFile(copy) == expected);
    QCOMPARE(driver.strays, 0);
  }

  // After a .MID load the first Save asks for a name, taken as typed; later Saves write there.
  void theFirstSaveOfAMidSongAsksForAName() {
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("song.mid", TwoTrackSong()), false);
    const QString target = h.PathOf("no_extension");
    driver.Then(ModalDriver::ChooseFile(target));
    h.Action("Save")->trigger();
    QVERIFY(QFile::exists(target));
    QCOMPARE(h.window->CurrentSong().SavePath, target.toStdString());
    QVERIFY(QFile::remove(target));
    h.Action("Save")->trigger();
    QVERIFY(QFile::exists(target));
    QCOMPARE(driver.seen.size(), 2);
    QCOMPARE(LyricOfFile(target, 0), std::string());
  }

  // Save As onto an existing file asks first; No leaves it and the dialog stays open.
  void saveAsAsksBeforeReplacingAFile() {
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("song.mid", TwoTrackSong()), false);
    const QString existing = h.Put("there.kar", Bytes{1, 2, 3});
    driver.Then(ModalDriver::ChooseFile(existing));
    driver.Then(ModalDriver::Click(QMessageBox::No));
    driver.Then(ModalDriver::Reject());
    h.Action("SaveKAR")->trigger();
    QVERIFY(driver.AllAnswered());
    QVERIFY(ReadFile(existing) == (Bytes{1, 2, 3}));
    QCOMPARE(h.window->CurrentSong().SavePath, std::string());

    driver.Then(ModalDriver::ChooseFile(existing));
    driver.Then(ModalDriver::Click(QMessageBox::Yes));
    h.Action("SaveKAR")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(LyricOfFile(existing, 0), std::string());
    QCOMPARE(h.window->CurrentSong().SavePath, existing.toStdString());
    QCOMPARE(driver.strays, 0);
  }

  // A save that fails names the file and the reason, writes nothing and keeps the song's state.
  void aFailedSaveIsReportedAndChangesNothing_data() {
    QTest::addColumn<QString>("target");  // relative to the test folder; empty: Save in place
    QTest::addColumn<QString>("lyric");
    QTest::newRow("folder that does not exist") << "missing/out.kar"
                                                << "la";
    QTest::newRow("parent is a regular file") << "plain.txt/out.kar"
                                              << "la";
    QTest::newRow("lyric outside the 8-bit set") << ""
                                                 << "\u4e2d";
  }
  void aFailedSaveIsReportedAndChangesNothing() {
    QFETCH(QString, target);
    QFETCH(QString, lyric);
    WindowHarness h;
    ModalDriver driver;
    const Bytes original = KaraokeSong();
    const QString path = h.Put("song.kar", original);
    h.Put("plain.txt", Bytes{'x'});
    h.Load(driver, path, true);
    h.window->Document().Apply(SetLyric{2, lyric.toStdString()});
    const QString written = target.isEmpty() ? path : h.PathOf(target);
    if (!target.isEmpty())
      driver.Then(ModalDriver::ChooseFile(written));
    driver.Then(ModalDriver::Ok());
    h.Action(target.isEmpty() ? "Save" : "SaveKAR")->trigger();
    QVERIFY(driver.AllAnswered());
    const QList<Message> shown = MessagesSeen(driver);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, kTitle);
    QCOMPARE(shown[0].icon, QMessageBox::Warning);
    QVERIFY2(shown[0].text.startsWith(written + " was not saved.\n"), qPrintable(shown[0].text));
    QVERIFY(shown[0].text.size() > written.size() + 16);  // a reason follows
    QCOMPARE(h.window->CurrentSong().SavePath, path.toStdString());
    QVERIFY(h.window->IsModified());
    QVERIFY(ReadFile(path) == original);
    if (!target.isEmpty())
      QVERIFY(!QFile::exists(written));
    QCOMPARE(QDir(h.folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"plain.txt", "song.kar"}));
  }

  void saveAndSaveAsAreRefusedWithoutASong() {
    WindowHarness h;
    ModalDriver driver;
    for (const char* command : {"Save", "SaveKAR"}) {
      driver.Then(ModalDriver::Ok());
      h.Action(command)->trigger();
    }
    QCOMPARE(driver.seen.size(), 2);
    for (const ModalDriver::Seen& s : driver.seen) {
      QCOMPARE(s.className, QString("QMessageBox"));
      QCOMPARE(s.text, QString("There is no song to save. Load a MIDI or karaoke file first."));
    }
  }

  // A source chunk that is not "MTrk" is copied with an "Uh oh." for each. The reader reads at
  // most 16 chunks, so such chunks can stand behind the fifteenth note track.
  void foreignChunksAreReportedOncePerChunk() {
    Bytes song = MidiFile(96, std::vector<std::vector<Note>>(15, {{0, 60}}), 8);
    song[10] = 0;
    song[11] = 18;  // the header counts the two chunks below
    Append(song, Chunk("JUNK", Bytes{1, 2}));
    Append(song, Chunk("XTRA", Bytes{}));
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("junk.mid", song), false);
    QCOMPARE(h.window->CurrentSong().TrackCount, 15);
    driver.Then(ModalDriver::ChooseFile(h.PathOf("out.kar")));
    driver.Then(ModalDriver::Ok());
    driver.Then(ModalDriver::Ok());
    h.Action("SaveKAR")->trigger();
    QVERIFY(driver.AllAnswered());
    const QList<Message> shown = MessagesSeen(driver);
    QCOMPARE(shown.size(), 2);
    for (const Message& m : shown) {
      QCOMPARE(m.text, QString("Uh oh."));
      QCOMPARE(m.title, kTitle);
      QCOMPARE(m.icon, QMessageBox::NoIcon);
    }
    QVERIFY(QFile::exists(h.PathOf("out.kar")));
  }

  // Changed lyrics or information lines are not dropped without asking: Exit, the close box and
  // the load commands ask first; Save saves, Discard goes on, Cancel stops the command.
  void changesAreSavedDiscardedOrKept_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    for (const char* command : {"Exit", "close box", "LoadMID"}) {
      for (auto [name, button] :
           {std::pair{"Save", QMessageBox::Save}, std::pair{"Discard", QMessageBox::Discard},
            std::pair{"Cancel", QMessageBox::Cancel}})
        QTest::newRow(qPrintable(QString::fromLatin1(command) + ' ' + QString::fromLatin1(name)))
            << command << int(button);
    }
  }
  void changesAreSavedDiscardedOrKept() {
    QFETCH(QString, command);
    QFETCH(int, answer);
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put("song.kar", KaraokeSong());
    const QString other = h.Put("other.mid", MidiFile(96, {{{0, 60}}}, 16));
    h.Load(driver, path, true);
    h.window->show();
    // A line typed into File Info changes the song and counts as a change.
    EditInfoLine(h, driver, "FileInfo", 1, "!", InfoExit::Ok);
    QVERIFY(driver.AllAnswered());
    QCOMPARE(h.window->CurrentSong().FileInfoLines[0], std::string("File one!"));
    QVERIFY(h.window->IsModified());

    const auto button = static_cast<QMessageBox::StandardButton>(answer);
    driver.Then(ModalDriver::Click(button));
    const bool goesOn = button != QMessageBox::Cancel;
    if (command == "LoadMID" && goesOn) {
      h.device.openLength = LengthOf(ReadFile(other));
      driver.Then(ModalDriver::ChooseFile(other));
    }
    const size_t commandsBefore = h.device.commands.size();
    if (command == "Exit")
      h.Action("Exit")->trigger();
    else if (command == "close box")
      h.window->close();
    else
      h.Action("LoadMID")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    const QList<Message> shown = MessagesSeen(driver);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, kTitle);
    QVERIFY(shown[0].text.contains("song.kar"));

    Result<MidiLayer> saved = LoadMidiFile(ReadFile(path), "saved", true);
    Result<KarLayer> layer = LoadKarLyrics(ReadFile(path), "saved", saved->Division, saved->Length);
    QCOMPARE(layer->FileInfoLines[0],
             std::string(button == QMessageBox::Save ? "File one!" : "File one"));
    if (command == "LoadMID") {
      QCOMPARE(h.window->CurrentSong().SourcePath, (goesOn ? other : path).toStdString());
      QCOMPARE(h.window->IsModified(), !goesOn);
    } else {
      QCOMPARE(h.window->isVisible(), !goesOn);
      QCOMPARE(h.device.commands.size(), commandsBefore + (goesOn ? 1 : 0));
    }
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowFilesTest)
#include "window_files_test.moc"
