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
    h.window->SongInfo()->Text(2)->setFocus();
    QTest::keyClicks(h.window->SongInfo()->Text(2), "xy");
    QVERIFY(h.window->IsModified());
    // Two characters typed in one box are one step.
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

  // Typing in one information box is one step while the box keeps the focus; typing in it again
  // after it lost the focus, or after the dialog was closed, is a step of its own.
  void typingInABoxIsOneStepUntilItLosesTheFocus() {
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put("song.kar", KaraokeSong());
    h.Load(driver, path, true);
    SongInfoDialog* dialog = h.window->SongInfo();
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto typeInto = [&](int box, const char* text) {
      dialog->Text(box)->setFocus();
      QTRY_VERIFY(dialog->Text(box)->hasFocus());
      QTest::keyClicks(dialog->Text(box), QString::fromLatin1(text));
    };
    typeInto(1, "ab");
    typeInto(2, "cd");
    typeInto(1, "ef");
    typeInto(2, "");  // the focus visits box 2 without typing
    typeInto(1, "ij");
    dialog->accept();
    dialog->show();
    typeInto(1, "gh");
    dialog->accept();
    const std::vector<std::string> expected[] = {
        {"Titleabefij", "Singercd", "Words"}, {"Titleabef", "Singercd", "Words"},
        {"Titleab", "Singercd", "Words"},     {"Titleab", "Singer", "Words"},
        {"Title", "Singer", "Words"},
    };
    for (const std::vector<std::string>& lines : expected) {
      QCOMPARE(h.window->Document().UndoText(), std::string("Undo Song Info"));
      h.Action("Undo")->trigger();
      const auto& song = h.window->CurrentSong().SongInfoLines;
      QCOMPARE((std::vector<std::string>(song.begin(), song.end())), lines);
      QCOMPARE(dialog->Text(1)->text().toStdString(), lines[0]);
    }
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

    h.window->SongInfo()->Text(1)->setFocus();
    QTest::keyClicks(h.window->SongInfo()->Text(1), "!");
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
