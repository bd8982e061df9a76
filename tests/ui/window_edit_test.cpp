// The Edit menu of the main window: undo and redo of what the user typed, its captions and
// greying, the shortcuts from the lyric box, the title's modified mark, and a device that cannot
// open the loaded song.
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QtTest>
#include <string>
#include <vector>

#include "kar/kar_reader.h"
#include "model/midi_reader.h"
#include "tests/ui/info_dialog_driver.h"
#include "tests/ui/window_harness.h"

namespace cantorelle::testing {
namespace {

Bytes KaraokeSong() {
  return KarFile(MidiFile(96, {{{0, 72}, {4, 74}, {8, 76}}}, 40), {"Hel", "", "", "", "lo"},
                 {"File one", "File two"}, {"Title", "Singer", "Words"});
}

// The lyrics of a saved karaoke file, step by step.
std::vector<std::string> LyricsOfFile(const QString& path) {
  const Bytes bytes = ReadFile(path);
  Result<MidiLayer> midi = LoadMidiFile(bytes, "saved", true);
  if (!midi)
    return {"<no MIDI layer>"};
  Result<KarLayer> kar = LoadKarLyrics(bytes, "saved", midi->Division, midi->Length);
  if (!kar)
    return {"<no karaoke layer>"};
  return kar->Lyrics;
}

QStringList MessagesSeen(const ModalDriver& driver) {
  QStringList out;
  for (const ModalDriver::Seen& s : driver.seen) {
    if (s.className == "QMessageBox")
      out.append(s.text);
  }
  return out;
}

// Types a syllable into the lyric box and stores it with Enter, as a user does.
void TypeSyllable(MainWindow& window, const char* text) {
  QTest::keyClicks(window.Text1(), QString::fromLatin1(text));
  QTest::keyClick(window.Text1(), Qt::Key_Return);
}

}  // namespace

class WindowEditTest : public QObject {
  Q_OBJECT

 private slots:
  // Three syllables typed, two taken back, one done again: the file saved holds the first two,
  // and each undo and redo showed its step: the cursor on it and its lyric in the box.
  void undoAndRedoOfTypedSyllablesReachTheSavedFile() {
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put("song.kar", KaraokeSong());
    h.Load(driver, path, true);
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    h.window->Document().SetEditCursor(1);
    h.window->Text1()->setText(QString());
    h.window->Text1()->setFocus();
    TypeSyllable(*h.window, "one");
    TypeSyllable(*h.window, "two");
    TypeSyllable(*h.window, "three");
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, 4);

    QTest::keyClick(h.window->Text1(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[3], std::string());
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, 3);
    QCOMPARE(h.window->Text1()->text(), QString());
    QTest::keyClick(h.window->Text1(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[2], std::string());
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, 2);
    QTest::keyClick(h.window->Text1(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[2], std::string("two"));
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, 2);
    QCOMPARE(h.window->Text1()->text(), QString("two"));
    // The page shows the redone lyric in the cursor's light red.
    bool shown = false;
    for (const Print& p : h.LyricPrints())
      shown = shown || (p.text == "two" && p.color == kLightRed);
    QVERIFY(shown);

    h.Action("Save")->trigger();
    QCOMPARE(MessagesSeen(driver), QStringList{});
    const std::vector<std::string> saved = LyricsOfFile(path);
    QVERIFY(saved.size() > 4);
    QCOMPARE(saved[0], std::string("Hel"));
    QCOMPARE(saved[1], std::string("one"));
    QCOMPARE(saved[2], std::string("two"));
    QCOMPARE(saved[3], std::string());
    QCOMPARE(saved[4], std::string("lo"));
  }

  // Undoing back to the song as loaded leaves nothing to save: Exit asks nothing and closes.
  void undoBackToTheLoadedSongLeavesNothingToAsk() {
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put("song.kar", KaraokeSong());
    h.Load(driver, path, true);
    h.window->show();
    h.window->Text1()->setFocus();
    TypeSyllable(*h.window, "a");
    EditInfoLine(h, driver, "SongInfo", 2, "xy", InfoExit::Ok);
    QVERIFY(driver.AllAnswered());
    QCOMPARE(h.window->CurrentSong().SongInfoLines[1], std::string("Singerxy"));
    QVERIFY(h.window->IsModified());
    h.Action("Undo")->trigger();
    QCOMPARE(h.window->CurrentSong().SongInfoLines[1], std::string("Singer"));
    QCOMPARE(h.window->SongInfo()->Text(2)->text(), QString("Singer"));
    QVERIFY(h.window->IsModified());
    h.Action("Undo")->trigger();
    QVERIFY(!h.window->IsModified());
    const int seenBefore = static_cast<int>(driver.seen.size());
    h.Action("Exit")->trigger();
    QCOMPARE(static_cast<int>(driver.seen.size()), seenBefore);
    QVERIFY(!h.window->isVisible());
  }

  // The information dialogs are a draft of the lines: typing changes nothing of the song. OK
  // (or Enter) applies every box's change as one step; Cancel, Escape and the close box leave the
  // song as it was, unmodified, and the next opening shows the song's lines again.
  void theInfoDialogsChangeTheSongOnlyOnOkAsOneStep_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exit");
    for (const char* command : {"FileInfo", "SongInfo"}) {
      for (InfoExit exit :
           {InfoExit::Ok, InfoExit::Enter, InfoExit::Cancel, InfoExit::Escape, InfoExit::CloseBox})
        QTest::newRow(qPrintable(QString("%1 %2").arg(command, InfoExitName(exit))))
            << command << int(exit);
    }
  }
  void theInfoDialogsChangeTheSongOnlyOnOkAsOneStep() {
    QFETCH(QString, command);
    QFETCH(int, exit);
    const auto how = static_cast<InfoExit>(exit);
    const bool kept = how == InfoExit::Ok || how == InfoExit::Enter;
    const bool file = command == "FileInfo";
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("song.kar", KaraokeSong()), true);
    QVERIFY(driver.AllAnswered());
    h.window->show();
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    auto lines = [&] {
      const Song& song = h.window->CurrentSong();
      return file ? QStringList{QString::fromStdString(song.FileInfoLines[0]),
                                QString::fromStdString(song.FileInfoLines[1])}
                  : QStringList{QString::fromStdString(song.SongInfoLines[0]),
                                QString::fromStdString(song.SongInfoLines[1]),
                                QString::fromStdString(song.SongInfoLines[2])};
    };
    const QStringList before = lines();
    const QByteArray name = command.toLatin1();

    // Two boxes typed in on one opening; the song does not change while the dialog is open.
    QStringList shown;
    bool unchangedWhileOpen = false;
    EditInfoLines(h, driver, name.constData(), {{1, "+1"}, {2, "+2"}}, how, &shown,
                  [&] { unchangedWhileOpen = lines() == before && !h.window->IsModified(); });
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QCOMPARE(shown, before);
    QVERIFY(unchangedWhileOpen);
    QStringList edited = before;
    edited[0] += "+1";
    edited[1] += "+2";
    QCOMPARE(lines(), kept ? edited : before);
    QCOMPARE(h.window->IsModified(), kept);
    QCOMPARE(h.window->isWindowModified(), kept);
    QCOMPARE(h.window->Document().CanUndo(), kept);
    if (kept) {
      // Both boxes' changes are one step.
      QCOMPARE(h.window->Document().UndoText(),
               std::string(file ? "Undo File Info" : "Undo Song Info"));
      h.Action("Undo")->trigger();
      QCOMPARE(lines(), before);
      QVERIFY(!h.window->IsModified());
      QVERIFY(!h.window->Document().CanUndo());
    }
    // The next opening shows the song's lines, not what was typed and cancelled; OK with nothing
    // changed is no step.
    EditInfoLines(h, driver, name.constData(), {}, InfoExit::Ok, &shown);
    QVERIFY(driver.AllAnswered());
    QCOMPARE(shown, before);
    QVERIFY(!h.window->IsModified());
  }

  // The commands say what they take back, greyed when there is nothing; the title carries the
  // file's name and Qt's modified mark.
  void theEditMenuAndTheTitleFollowTheDocument() {
    WindowHarness h;
    ModalDriver driver;
    QAction* undo = h.Action("Undo");
    QAction* redo = h.Action("Redo");
    QVERIFY(undo && redo);
    QCOMPARE(redo->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
    auto state = [&] {
      return QStringList{undo->text() + (undo->isEnabled() ? "" : " (greyed)"),
                         redo->text() + (redo->isEnabled() ? "" : " (greyed)")};
    };
    QCOMPARE(state(), (QStringList{"&Undo (greyed)", "&Redo (greyed)"}));
    QCOMPARE(h.window->windowTitle(), QString("Cantorelle Creator 1.0"));
    QVERIFY(!h.window->isWindowModified());

    const QString path = h.Put("tune.kar", KaraokeSong());
    h.Load(driver, path, true);
    QCOMPARE(h.window->windowTitle(), QString("tune.kar[*] - Cantorelle Creator 1.0"));
    QVERIFY(!h.window->isWindowModified());
    QCOMPARE(state(), (QStringList{"&Undo (greyed)", "&Redo (greyed)"}));

    h.window->Text1()->setText("la");
    h.window->Command1()->click();
    QCOMPARE(state(), (QStringList{"&Undo Add Lyric", "&Redo (greyed)"}));
    QVERIFY(h.window->isWindowModified());
    h.window->Document().SetEditCursor(4);
    h.window->Command2()->click();
    QCOMPARE(state(), (QStringList{"&Undo Clear Lyric", "&Redo (greyed)"}));
    undo->trigger();
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[4], std::string("lo"));
    QCOMPARE(state(), (QStringList{"&Undo Add Lyric", "&Redo Clear Lyric"}));
    undo->trigger();
    QCOMPARE(state(), (QStringList{"&Undo (greyed)", "&Redo Add Lyric"}));
    QVERIFY(!h.window->isWindowModified());

    EditInfoLine(h, driver, "SongInfo", 1, "!", InfoExit::Ok);
    QVERIFY(driver.AllAnswered());
    QCOMPARE(state(), (QStringList{"&Undo Song Info", "&Redo (greyed)"}));
    QVERIFY(h.window->isWindowModified());

    // Save As names the new file in the title; saved, the mark goes.
    const QString other = h.PathOf("other.kar");
    driver.Then(ModalDriver::ChooseFile(other));
    h.Action("SaveKAR")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(h.window->windowTitle(), QString("other.kar[*] - Cantorelle Creator 1.0"));
    QVERIFY(!h.window->isWindowModified());
    QCOMPARE(state(), (QStringList{"&Undo Song Info", "&Redo (greyed)"}));
  }

  // In the lyric box Ctrl+Z first takes back the box's own typing; once it has none, the
  // document's last step.
  void ctrlZInTheLyricBoxUndoesItsTypingFirst() {
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put("song.kar", KaraokeSong());
    h.Load(driver, path, true);
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    h.window->activateWindow();
    h.window->Document().SetEditCursor(1);
    QLineEdit* box = h.window->Text1();
    box->setText(QString());
    box->setFocus();
    TypeSyllable(*h.window, "one");
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, 2);

    QTest::keyClicks(box, "ab");
    QVERIFY(box->isUndoAvailable());
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), QString());  // the box's typing went, the stored syllable stays
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[1], std::string("one"));
    QVERIFY(!box->isUndoAvailable());

    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[1], std::string());
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, 1);
    QVERIFY(!h.window->IsModified());
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[1], std::string("one"));
    QCOMPARE(box->text(), QString("one"));
  }

  // A step far from the page is brought onto it by its undo.
  void undoScrollsToTheStepItChanged() {
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put("song.kar", KaraokeSong());
    h.Load(driver, path, true);
    h.window->Document().SetEditCursor(2);
    h.window->Text1()->setText("far");
    h.window->Command1()->click();
    h.window->HScroll1()->setValue(30);
    h.Action("Undo")->trigger();
    const int first = h.window->HScroll1()->value();
    QVERIFY(first <= 2 && 2 <= first + 12);
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, 2);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[2], std::string());
  }

  // A song the device cannot open is said, naming the file and the device's reason.
  void aSongTheDeviceCannotOpenIsReported() {
    WindowHarness h;
    ModalDriver driver;
    h.device.openFailure = Error{ErrorKind::MidiFile, "The sequencer cannot open the song."};
    const QString path = h.Put("song.kar", KaraokeSong());
    h.device.openLength = LengthOf(ReadFile(path), true);
    driver.Then(ModalDriver::ChooseFile(path));
    driver.Then(ModalDriver::Ok());
    h.Action("LoadKAR")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(MessagesSeen(driver),
             QStringList{path + " cannot be played.\nThe sequencer cannot open the song."});
    QVERIFY(!h.device.CanPlay());
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowEditTest)
#include "window_edit_test.moc"
