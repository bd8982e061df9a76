// The window's files when the file system gets in the way: a full disk, a second window on the
// same file, links, pipes and devices, the longest names, and names that are not valid UTF-8.
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kar/kar_reader.h"
#include "tests/support/full_disk.h"
#include "tests/ui/window_harness.h"
#include "ui/file_names.h"

namespace cantorelle::testing {
namespace {

Bytes KaraokeSong() {
  return KarFile(MidiFile(96, {{{0, 72}, {4, 74}, {8, 76}}}, 32), {"Hel", "", "", "", "lo"},
                 {"File one", "File two"}, {"Title", "Singer", "Words"});
}

QStringList MessagesSeen(const ModalDriver& driver) {
  QStringList out;
  for (const ModalDriver::Seen& s : driver.seen) {
    if (s.className == "QMessageBox")
      out.append(s.text);
  }
  return out;
}

std::string LyricOf(const Bytes& bytes, int32_t step) {
  Result<MidiLayer> midi = LoadMidiFile(bytes, "saved", true);
  if (!midi)
    return "<no MIDI layer>";
  Result<KarLayer> kar = LoadKarLyrics(bytes, "saved", midi->Division, midi->Length);
  if (!kar)
    return "<no karaoke layer>";
  return kar->Lyrics.at(static_cast<size_t>(step));
}

std::string LyricOfFile(const QString& path, int32_t step) {
  return LyricOf(ReadFile(path), step);
}

// The file of a name given as the system's bytes, read and written past Qt's name encoding.
Bytes ReadNative(const std::string& native) {
  std::ifstream in(native, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteNative(const std::string& native, const Bytes& bytes) {
  std::ofstream(native, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Types a lyric into the box at the edit cursor's step and stores it with Enter, as a user does.
void TypeLyric(WindowHarness& h, const QString& text) {
  QLineEdit* box = h.window->findChild<QLineEdit*>("Text1");
  QVERIFY(box != nullptr);
  box->setFocus();
  QTRY_VERIFY(box->hasFocus());
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
  QVERIFY(h.window->IsModified());
}

// Clicks the button of a message box that carries the text.
ModalDriver::Answer ClickButton(const QString& text) {
  return [text](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    QVERIFY(box != nullptr);
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().remove('&') == text) {
        button->click();
        return;
      }
    }
    QFAIL(qPrintable("no button " + text));
  };
}

}  // namespace

class WindowFileFaultsTest : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+S on a full disk: the file keeps its bytes, the message names the file and the
  // system's reason, the song stays modified; Exit then Save that fails does not quit.
  void aSaveOnAFullDiskSaysWhyAndLosesNothing() {
    FullDisk disk;
    if (const std::string reason = disk.Mount(); !reason.empty())
      QSKIP(reason.c_str());
    WindowHarness h;
    ModalDriver driver;
    const Bytes original = KaraokeSong();
    const QString path = QString::fromStdString(disk.File("song.kar"));
    QVERIFY(WriteFile(path, original));
    h.Load(driver, path, true);
    h.window->show();
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    TypeLyric(h, "new");
    QVERIFY(disk.Fill());

    driver.Then(ModalDriver::Ok());
    QTest::keyClick(h.window->findChild<QLineEdit*>("Text1"), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(driver.AllAnswered());
    const QString failed = path + " was not saved.\nNo space left on device";
    QCOMPARE(MessagesSeen(driver), QStringList{failed});
    QVERIFY(ReadFile(path) == original);
    QVERIFY(h.window->IsModified());

    driver.Then(ModalDriver::Click(QMessageBox::Save));  // save the changes first?
    driver.Then(ModalDriver::Ok());                      // the save fails
    const size_t commandsBefore = h.device.commands.size();
    h.Action("Exit")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(MessagesSeen(driver).size(), 3);
    QCOMPARE(MessagesSeen(driver).last(), failed);
    QVERIFY(h.window->isVisible());
    QCOMPARE(h.device.commands.size(), commandsBefore);  // the sequencer was not closed
    QVERIFY(ReadFile(path) == original);

    disk.Unfill();
    h.Action("Save")->trigger();
    QCOMPARE(MessagesSeen(driver).size(), 3);
    QCOMPARE(LyricOfFile(path, 0), std::string("new"));
    QVERIFY(!h.window->IsModified());
    QCOMPARE(driver.strays, 0);
  }

  // Two windows on one file: the second to save is asked before it replaces what the first saved;
  // Overwrite replaces it, Save As writes elsewhere, Cancel keeps both the file and the changes.
  void aFileChangedOnDiskIsNotReplacedWithoutAsking_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("Overwrite") << "Overwrite";
    QTest::newRow("Save As") << "Save As...";
    QTest::newRow("Cancel") << "Cancel";
  }
  void aFileChangedOnDiskIsNotReplacedWithoutAsking() {
    QFETCH(QString, answer);
    WindowHarness first;
    WindowHarness second;
    ModalDriver driver;
    const QString path = first.Put("song.kar", KaraokeSong());
    first.Load(driver, path, true);
    second.Load(driver, path, true);
    first.window->Document().Apply(SetLyric{1, "first"});
    first.Action("Save")->trigger();
    QCOMPARE(LyricOfFile(path, 1), std::string("first"));
    // Saving again from the same window asks nothing: the file is as that window left it.
    first.window->Document().Apply(SetLyric{1, "first again"});
    first.Action("Save")->trigger();
    QCOMPARE(MessagesSeen(driver).size(), 0);

    second.window->Document().Apply(SetLyric{2, "second"});
    driver.Then(ClickButton(answer));
    const QString elsewhere = first.PathOf("elsewhere.kar");
    if (answer == "Save As...")
      driver.Then(ModalDriver::ChooseFile(elsewhere));
    second.Action("Save")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    const QStringList shown = MessagesSeen(driver);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith(path + " has been changed by another program"),
             qPrintable(shown[0]));
    QCOMPARE(LyricOfFile(path, 1), std::string(answer == "Overwrite" ? "" : "first again"));
    QCOMPARE(LyricOfFile(path, 2), std::string(answer == "Overwrite" ? "second" : ""));
    QCOMPARE(second.window->IsModified(), answer == "Cancel");
    if (answer == "Save As...") {
      QCOMPARE(LyricOfFile(elsewhere, 2), std::string("second"));
      QCOMPARE(second.window->CurrentSong().SavePath, elsewhere.toStdString());
    }
    if (answer == "Overwrite") {
      // The window wrote the file itself: the next save asks nothing.
      second.Action("Save")->trigger();
      QCOMPARE(MessagesSeen(driver).size(), 1);
    }
  }

  // Save through a link writes the file the link names; a pipe put in the file's place is not
  // replaced, and the message says why.
  void saveFollowsLinksAndRefusesSpecialFiles() {
    WindowHarness h;
    ModalDriver driver;
    const QString real = h.Put("real.kar", KaraokeSong());
    const QString link = h.PathOf("link.kar");
    QVERIFY(QFile::link("real.kar", link));
    h.Load(driver, link, true);
    h.window->Document().Apply(SetLyric{0, "linked"});
    h.Action("Save")->trigger();
    QCOMPARE(MessagesSeen(driver), QStringList{});
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(LyricOfFile(real, 0), std::string("linked"));

    QVERIFY(QFile::remove(real));
    QCOMPARE(::mkfifo(QFile::encodeName(real).constData(), 0600), 0);
    h.window->Document().Apply(SetLyric{0, "linked again"});
    driver.Then(ClickButton("Overwrite"));  // the file has changed: it is a pipe now
    driver.Then(ModalDriver::Ok());
    h.Action("Save")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(MessagesSeen(driver).size(), 2);
    QVERIFY(MessagesSeen(driver)[0].startsWith(link + " has been changed by another program"));
    QCOMPARE(MessagesSeen(driver)[1], link + " was not saved.\nit is a pipe, not a regular file");
    QVERIFY(h.window->IsModified());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
  }

  // A name of 255 bytes, the longest a name can be, saves, and saves again.
  void theLongestNameSavesAgainAndAgain() {
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put(QString(251, 'n') + ".kar", KaraokeSong());
    h.Load(driver, path, true);
    for (const char* lyric : {"one", "two"}) {
      h.window->Document().Apply(SetLyric{0, lyric});
      h.Action("Save")->trigger();
      QCOMPARE(MessagesSeen(driver), QStringList{});
      QCOMPARE(LyricOfFile(path, 0), std::string(lyric));
    }
    QCOMPARE(QDir(h.folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  // A pipe with no writer, an endless device and a file over the limit are refused at once with
  // the reason, then the load's own message; the open song stays.
  void specialAndHugeFilesAreRefused() {
    WindowHarness h;
    ModalDriver driver;
    const QString fifo = h.PathOf("pipe.kar");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = h.Put("huge.mid", Bytes{});
    QVERIFY(QFile::resize(huge, (qint64{512} << 20) + 1));
    const QString song = h.Put("song.kar", KaraokeSong());
    QVERIFY(h.window->OpenFromCommandLine(song));
    const std::vector<std::pair<QString, QString>> cases = {
        {fifo, "it is a pipe, not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
        {huge, "the file holds 536870913 bytes, more than the 512 MB this program reads"},
    };
    for (const auto& [path, reason] : cases) {
      driver.seen.clear();
      driver.Then(ModalDriver::Ok());
      driver.Then(ModalDriver::Ok());
      QVERIFY(!h.window->OpenFromCommandLine(path));
      QVERIFY(driver.AllAnswered());
      QCOMPARE(MessagesSeen(driver),
               (QStringList{"cannot read " + path + ": " + reason,
                            "An error has occured while loading " + path + "."}));
      QCOMPARE(h.window->CurrentSong().SourcePath, song.toStdString());
    }
  }

  // A file whose name is not valid UTF-8 opens, its messages show the name as the system gives
  // it, and Save writes it under its own name.
  void aNameThatIsNotUtf8Opens() {
    WindowHarness h;
    ModalDriver driver;
    const std::string native = NativePath(h.folder.path()) + "/\xff\xfe bad.kar";
    const QString path = PathFromNative(native);
    WriteNative(native, KaraokeSong());
    // Qt's own decoding of the name loses the bytes: that name does not open.
    QVERIFY(!QFile::exists(QFile::decodeName(QByteArray::fromStdString(native))));
    QCOMPARE(NativePath(path), native);

    QVERIFY(h.window->OpenFromCommandLine(path));
    QCOMPARE(h.window->CurrentSong().SourcePath, native);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[4], std::string("lo"));
    h.window->Document().Apply(SetLyric{0, "saved"});
    h.Action("Save")->trigger();
    QCOMPARE(MessagesSeen(driver), QStringList{});
    QCOMPARE(LyricOf(ReadNative(native), 0), std::string("saved"));
    const auto entries = [&] {
      std::vector<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(NativePath(h.folder.path())))
        names.push_back(e.path().filename().string());
      return names;
    };
    QCOMPARE(entries(), std::vector<std::string>{"\xff\xfe bad.kar"});

    const std::string garbage = NativePath(h.folder.path()) + "/\xff garbage.mid";
    WriteNative(garbage, Bytes{'R', 'I', 'F', 'F'});
    driver.Then(ModalDriver::Ok());
    driver.Then(ModalDriver::Ok());
    QVERIFY(!h.window->OpenFromCommandLine(PathFromNative(garbage)));
    const QString shown = h.folder.path() + "/\uFFFD garbage.mid";
    QCOMPARE(MessagesSeen(driver).last(), "An error has occured while loading " + shown + ".");
    // Qt cannot name these files to remove them with the test's folder.
    std::filesystem::remove(native);
    std::filesystem::remove(garbage);
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowFileFaultsTest)
#include "window_file_faults_test.moc"
