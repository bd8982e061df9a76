// Lyrics > Tap Sync in the window, on the scripted sequencer whose position the test sets: the
// keys that tap, take back and stop, snapping to the melody's note starts, the syllables given
// back at the end, the session as one step of Undo, the lyric box and what the page prints; the
// speed choice; the four nudges, each one step of Undo.
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <map>
#include <string>
#include <vector>

#include "kar/kar_reader.h"
#include "model/midi_reader.h"
#include "score/score_layout.h"
#include "tests/ui/classic_page.h"
#include "tests/ui/window_harness.h"
#include "ui/karaoke_preview_window.h"
#include "ui/view_commands.h"

namespace cantorelle::testing {
namespace {

// The melody's notes start every four steps from 36 to 60; the song ends at step 96.
const std::vector<Note> kMelody{{36, 72, 2}, {40, 74, 2}, {44, 76, 2}, {48, 77, 2},
                                {52, 76, 2}, {56, 74, 2}, {60, 72, 2}};

// The karaoke song: "Hey" on step 36, then "one", " two", " three" on the notes of 40, 44, 48.
Bytes TapSong() {
  std::vector<std::string> lyrics(49);
  lyrics[36] = "Hey";
  lyrics[40] = "one";
  lyrics[44] = " two";
  lyrics[48] = " three";
  return KarFile(MidiFile(96, {kMelody}, 96), lyrics, {"", ""}, {"", "", ""});
}

// The lyrics of the grid that are not empty, by step.
std::map<int32_t, std::string> LyricsOf(MainWindow& window) {
  std::map<int32_t, std::string> out;
  const std::vector<std::string>& text = window.CurrentSong().Lyrics.Text;
  for (size_t s = 0; s < text.size(); ++s) {
    if (!text[s].empty())
      out[static_cast<int32_t>(s)] = text[s];
  }
  return out;
}

// The lyrics of a saved karaoke file, step by step.
std::vector<std::string> LyricsOfFile(const QString& path) {
  const Bytes bytes = ReadFile(path);
  Result<MidiLayer> midi = LoadMidiFile(bytes, "saved", true);
  if (!midi)
    return {};
  Result<KarLayer> kar = LoadKarLyrics(bytes, "saved", midi->Division, midi->Length);
  return kar ? kar->Lyrics : std::vector<std::string>();
}

const std::map<int32_t, std::string> kLoaded{
    {36, "Hey"}, {40, "one"}, {44, " two"}, {48, " three"}};

// The window with the song loaded and shown, its edit cursor on a step.
struct TapWindow {
  WindowHarness h;
  ModalDriver driver;

  explicit TapWindow(int32_t cursor) {
    h.Load(driver, h.Put("tap.kar", TapSong()), true);
    h.window->show();
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    SetCursor(cursor);
  }
  MainWindow& Window() { return *h.window; }
  QLineEdit* Box() { return h.window->Text1(); }
  QPushButton* TapButton() { return h.window->findChild<QPushButton*>("TapButton"); }
  void SetCursor(int32_t step) {
    h.window->Document().SetEditCursor(step);
    h.window->SetLyricBoxText(h.window->CurrentSong().Lyrics.Text[size_t(step)]);
  }
  // The device sounds this step, and says so to the window.
  void Follow(int32_t step) {
    h.device.position = step;
    h.window->StatusUpdate();
  }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Box(), key, modifiers);
  }
  // The lyric prints in the lyric row since the last ResetLog, by text.
  std::vector<Print> LyricRowPrints(const std::string& text) const {
    std::vector<Print> out;
    for (const Print& p : h.LyricPrints()) {
      if (p.text == text && p.y == kLyricRowY)
        out.push_back(p);
    }
    return out;
  }
};

}  // namespace

class WindowTapTest : public QObject {
  Q_OBJECT

 private slots:
  // The commands' places: Tap Sync and the nudges in the Lyrics menu with their keys, the speed
  // choice in the gap between Clear Lyric and the transport.
  void theCommandsAndTheSpeedChoiceArePlaced() {
    WindowHarness h;
    struct Command {
      const char* name;
      const char* keys;
    };
    for (Command c :
         {Command{"TapSync", "Ctrl+J"}, Command{"NudgeEarlier", "Alt+Left"},
          Command{"NudgeLater", "Alt+Right"}, Command{"NudgeAllEarlier", "Alt+Shift+Left"},
          Command{"NudgeAllLater", "Alt+Shift+Right"}}) {
      QAction* action = h.Action(c.name);
      QVERIFY2(action != nullptr, c.name);
      QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(c.keys)));
      QVERIFY2(h.window->LyricsMenu()->actions().contains(action), c.name);
    }
    QCOMPARE(h.Action("TapSync")->text().remove('&'), QString("Tap Sync"));

    auto* speed = h.window->findChild<QComboBox*>("SpeedBox");
    QVERIFY(speed != nullptr);
    QCOMPARE(speed->parentWidget(), h.window->Client());
    QCOMPARE(speed->geometry(), QRect(4890 / 15, 4680 / 15, 1035 / 15, 495 / 15));
    QVERIFY(speed->geometry().left() >= h.window->Command2()->geometry().right());
    QVERIFY(speed->geometry().right() < h.window->MMControl1()->geometry().left());
    QStringList items;
    for (int i = 0; i < speed->count(); ++i)
      items << speed->itemText(i);
    QCOMPARE(items, (QStringList{"100 %", "75 %", "50 %"}));
    QCOMPARE(speed->currentText(), QString("100 %"));
    QVERIFY(!h.window->findChild<QPushButton*>("TapButton")->isVisible());
  }

  // The speed chosen is the device's, for Play and Tap Sync alike.
  void theSpeedChoiceSetsTheDevicesSpeed() {
    TapWindow t(40);
    auto* speed = t.Window().findChild<QComboBox*>("SpeedBox");
    const int32_t percents[] = {100, 75, 50};
    for (int index : {2, 1, 0, 2}) {
      speed->setCurrentIndex(index);
      QCOMPARE(t.h.device.Speed(), percents[index]);
    }
    t.Press(Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(t.h.device.commands.back(), std::string("Play"));
    QCOMPARE(t.h.device.Speed(), 50);
  }

  // Tapping: the syllables go at the steps heard (snapped to the melody's note starts within
  // two steps), Backspace takes the last back, Escape stops; the syllables left go back, and one
  // Undo takes the whole session back.
  void tapsPlaceTheSyllablesAndOneUndoTakesTheSessionBack() {
    TapWindow t(40);
    QCOMPARE(LyricsOf(t.Window()), kLoaded);
    t.Press(Qt::Key_J, Qt::ControlModifier);

    // The song plays from two bars (32 steps) before the cursor, the page from there.
    QCOMPARE(t.h.device.commands.back(), std::string("Play"));
    QCOMPARE(t.h.device.From(), 8);
    QCOMPARE(t.h.device.To(), t.h.device.Length());
    QCOMPARE(t.h.device.UpdateInterval(), 1);
    QCOMPARE(t.Window().FirstVisibleStep(), 8);
    QVERIFY(t.TapButton()->isVisible());
    // The lyrics from the cursor on have left the grid; nothing is an edit yet.
    QCOMPARE(LyricsOf(t.Window()), (std::map<int32_t, std::string>{{36, "Hey"}}));
    QVERIFY(!t.Window().IsModified());
    QVERIFY(!t.Window().Document().CanUndo());
    QCOMPARE(t.Box()->text(), QString("one"));

    // The page turns at step 36, showing "Hey" and none of the syllables to tap; the box keeps
    // showing the next syllable, not the one being sung.
    t.Follow(36);
    QCOMPARE(t.Window().FirstVisibleStep(), 36);
    QVERIFY(!t.LyricRowPrints("Hey").empty());
    for (const char* hidden : {"one", " two", " three"})
      QVERIFY2(t.LyricRowPrints(hidden).empty(), hidden);
    QCOMPARE(t.Box()->text(), QString("one"));

    // A tap during the lead-in places nothing.
    t.Follow(33);
    t.Press(Qt::Key_Space);
    QCOMPARE(t.Box()->text(), QString("one"));

    // Step 41 heard: "one" goes to the note start of 40, printed at once under the green column.
    t.Follow(41);
    t.h.surface.ResetLog();
    t.Press(Qt::Key_Space);
    QCOMPARE(LyricsOf(t.Window()).at(40), std::string("one"));
    QCOMPARE(t.LyricRowPrints("one"),
             (std::vector<Print>{{"one", ColumnX(40, 36), kLyricRowY, kLightGreen, kLyricFontName,
                                  kLyricFontSize}}));
    QCOMPARE(t.Box()->text(), QString(" two"));

    // Step 47: " two" goes to the note of 48, one step ahead (black until it is heard).
    t.Follow(47);
    t.h.surface.ResetLog();
    t.Press(Qt::Key_Space);
    QCOMPARE(LyricsOf(t.Window()).at(48), std::string(" two"));
    QCOMPARE(t.LyricRowPrints(" two").size(), size_t{1});
    QCOMPARE(t.LyricRowPrints(" two")[0].color, int{kBlack});
    QCOMPARE(t.LyricRowPrints(" two")[0].x, ColumnX(48, 36));
    QCOMPARE(t.Box()->text(), QString(" three"));

    // Backspace takes it back: erased from the page, the next to tap again.
    t.h.surface.ResetLog();
    t.Press(Qt::Key_Backspace);
    QVERIFY(LyricsOf(t.Window()).count(48) == 0);
    const std::vector<Print> erased = t.LyricRowPrints(" two");
    QCOMPARE(erased.size(), size_t{1});
    QCOMPARE(erased[0].color, int{kBrightWhite});
    QCOMPARE(erased[0].x, ColumnX(48, 36));
    QCOMPARE(t.Box()->text(), QString(" two"));

    // Step 51: nearest note start 52, off the page.
    t.Follow(51);
    t.Press(Qt::Key_Space);
    QCOMPARE(t.Box()->text(), QString(" three"));

    // Escape stops the song and ends the session: " three" came from 48, before the last tap,
    // and goes onto the next note after it, 56.
    t.Press(Qt::Key_Escape);
    QCOMPARE(t.h.device.commands.back(), std::string("Stop"));
    QCOMPARE(t.h.device.UpdateInterval(), 0);
    QVERIFY(!t.TapButton()->isVisible());
    const std::map<int32_t, std::string> tapped{
        {36, "Hey"}, {40, "one"}, {52, " two"}, {56, " three"}};
    QCOMPARE(LyricsOf(t.Window()), tapped);
    QVERIFY(t.Window().IsModified());
    QCOMPARE(t.Window().Document().UndoText(), std::string("Undo Tap Sync"));
    QCOMPARE(t.h.Action("Undo")->text().remove('&'), QString("Undo Tap Sync"));
    QCOMPARE(t.Window().CurrentSong().Lyrics.Current, 40);
    QCOMPARE(t.Box()->text(), QString("one"));

    // One undo: the song as loaded.
    t.Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LyricsOf(t.Window()), kLoaded);
    QVERIFY(!t.Window().IsModified());
    QVERIFY(!t.Window().Document().CanUndo());
    t.Press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(LyricsOf(t.Window()), tapped);
  }

  // While tapping the keys never reach the lyric box, and no shortcut or click but the
  // transport's, the speed's and the Tap button's runs; the song's end ends the session. A
  // session that leaves every syllable where it was is no edit.
  // With the karaoke preview in front, the window's keys still work as in the window: Ctrl+J
  // starts Tap Sync (the song plays), Space taps, Undo does not run while tapping, Escape stops
  // tapping, and Ctrl+Z then takes the session back.
  void thePreviewPassesTheWindowsKeysOn() {
    TapWindow t(40);
    t.Window().findChild<QAction*>(QStringLiteral("KaraokePreview"))->trigger();
    KaraokePreviewWindow* preview = t.Window().findChild<ViewCommands*>()->Preview();
    QVERIFY(preview != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(preview));
    const auto press = [preview](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(preview, key, modifiers);
    };
    press(Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(t.h.device.commands.back(), std::string("Play"));
    QVERIFY(t.TapButton()->isVisible());
    QCOMPARE(LyricsOf(t.Window()), (std::map<int32_t, std::string>{{36, "Hey"}}));

    t.Follow(41);
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Space);
    QCOMPARE(LyricsOf(t.Window()).at(40), std::string("one"));
    QCOMPARE(t.Box()->text(), QString(" two"));
    t.Follow(51);
    press(Qt::Key_Space);
    QVERIFY(!preview->isFullScreen());
    press(Qt::Key_Escape);
    QVERIFY(!t.TapButton()->isVisible());
    QCOMPARE(LyricsOf(t.Window()), (std::map<int32_t, std::string>{
                                       {36, "Hey"}, {40, "one"}, {52, " two"}, {56, " three"}}));
    QCOMPARE(t.Window().Document().UndoText(), std::string("Undo Tap Sync"));
    QVERIFY(preview->isVisible());

    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LyricsOf(t.Window()), kLoaded);
    QVERIFY(!t.Window().Document().CanUndo());
  }

  void theSessionHoldsTheKeysAndClicksUntilTheSongEnds() {
    TapWindow t(40);
    QVERIFY(t.Window().Document().Apply(SetLyric{10, "x"}).Ok());
    t.Press(Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(t.Box()->text(), QString("one"));
    const size_t logged = t.h.device.log.size();

    t.Press(Qt::Key_Backspace);  // no tap to take back; the box keeps its text
    t.Press(Qt::Key_A);
    t.Press(Qt::Key_Z, Qt::ControlModifier);  // Undo does not run
    t.Press(Qt::Key_Return);                  // nor Add Lyric
    t.Press(Qt::Key_Right, Qt::AltModifier);  // nor a nudge
    QTest::mouseClick(t.Window().Command1(), Qt::LeftButton);
    QTest::mouseClick(t.Window().Picture1(), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(t.Box()->text(), QString("one"));
    QCOMPARE(LyricsOf(t.Window()), (std::map<int32_t, std::string>{{10, "x"}, {36, "Hey"}}));
    QCOMPARE(t.Window().Document().History().Count(), size_t{1});
    QCOMPARE(t.h.device.log.size(), logged);  // no preview played
    QVERIFY(t.TapButton()->isVisible());

    // The Tap button taps on its press.
    t.Follow(40);
    QTest::mousePress(t.TapButton(), Qt::LeftButton);
    QCOMPARE(LyricsOf(t.Window()).at(40), std::string("one"));
    QTest::mouseRelease(t.TapButton(), Qt::LeftButton);
    QCOMPARE(t.Box()->text(), QString(" two"));

    // The song ends by itself: " two" and " three" go back to their own steps, after the tap.
    t.h.device.mode = SequencerMode::Stopped;
    t.h.device.position = 96;
    t.Window().StatusUpdate();
    QVERIFY(!t.TapButton()->isVisible());
    QCOMPARE(LyricsOf(t.Window()),
             (std::map<int32_t, std::string>{
                 {10, "x"}, {36, "Hey"}, {40, "one"}, {44, " two"}, {48, " three"}}));
    QCOMPARE(t.Window().Document().UndoText(), std::string("Undo Add Lyric"));
    QCOMPARE(t.Window().Document().History().Count(), size_t{1});

    // The keys are the box's again.
    t.Box()->setText(QString());
    t.Box()->setFocus();
    QTest::keyClicks(t.Box(), "a b");
    QCOMPARE(t.Box()->text(), QString("a b"));
  }

  // The syllables waiting from a lyrics import are tapped after the grid's; those left go onto
  // the next notes, and those that find none stay waiting. Undo gives the waiting ones back and
  // Redo takes them again.
  void waitingSyllablesAreTappedAndTheRestKeptThroughUndo() {
    TapWindow t(44);
    const std::vector<std::string> waiting{"four", "five", "six", "seven"};
    t.Window().Document().SetWaitingSyllables(waiting);
    t.Press(Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(t.h.device.From(), 12);
    QCOMPARE(t.Box()->text(), QString(" two"));
    t.Follow(45);
    t.Press(Qt::Key_Space);
    QCOMPARE(t.Box()->text(), QString(" three"));

    // The transport's stop: following ends, the device stops, the view is restored.
    t.Window().UpdatesOff();
    t.h.device.Run(SequencerCommand::Stop);
    t.Window().Restore();
    QVERIFY(!t.TapButton()->isVisible());
    QCOMPARE(LyricsOf(t.Window()), (std::map<int32_t, std::string>{{36, "Hey"},
                                                                   {40, "one"},
                                                                   {44, " two"},
                                                                   {48, " three"},
                                                                   {52, "four"},
                                                                   {56, "five"},
                                                                   {60, "six"}}));
    QCOMPARE(t.Window().Document().WaitingSyllables(), std::vector<std::string>{"seven"});

    t.h.Action("Undo")->trigger();
    QCOMPARE(LyricsOf(t.Window()), kLoaded);
    QCOMPARE(t.Window().Document().WaitingSyllables(), waiting);
    t.h.Action("Redo")->trigger();
    QCOMPARE(LyricsOf(t.Window()).at(60), std::string("six"));
    QCOMPARE(t.Window().Document().WaitingSyllables(), std::vector<std::string>{"seven"});
  }

  // Closing the window while tapping ends the session first: the question about unsaved
  // changes is asked of the song with the session's edit, and Save writes it.
  void closingTheWindowWhileTappingSavesTheSession() {
    TapWindow t(40);
    const QString path = t.h.PathOf("tap.kar");
    t.Press(Qt::Key_J, Qt::ControlModifier);
    t.Follow(43);
    t.Press(Qt::Key_Space);  // "one" on the note of 44
    t.driver.Then(ModalDriver::Click(QMessageBox::Save));
    QVERIFY(t.Window().close());
    QVERIFY(t.driver.AllAnswered());
    QVERIFY(t.driver.seen.back().text.contains("have changed"));
    QVERIFY(!t.TapButton()->isVisible());
    // " two" came from 44, the last tap's step: it goes onto the next note, 48, and " three"
    // onto the one after.
    const std::vector<std::string> saved = LyricsOfFile(path);
    QVERIFY(saved.size() > 52);
    std::map<int32_t, std::string> lyrics;
    for (size_t s = 0; s < saved.size(); ++s) {
      if (!saved[s].empty())
        lyrics[static_cast<int32_t>(s)] = saved[s];
    }
    QCOMPARE(lyrics, (std::map<int32_t, std::string>{
                         {36, "Hey"}, {44, "one"}, {48, " two"}, {52, " three"}}));
  }

  // The transport's back button stops the song without a status update; the session ends with
  // the click.
  void theBackButtonEndsTheSession() {
    TapWindow t(40);
    t.Press(Qt::Key_J, Qt::ControlModifier);
    t.Follow(45);
    t.Press(Qt::Key_Space);  // "one" on the note of 44
    QVERIFY(t.TapButton()->isVisible());
    // As the back button does: the window's rewind stops the device; no status update follows.
    auto* back = new QPushButton(t.Window().MMControl1());
    QObject::connect(back, &QPushButton::clicked, &t.Window(), [&t] {
      bool cancel = false;
      t.Window().Rewind(cancel);
    });
    back->show();
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(t.h.device.mode, SequencerMode::Stopped);
    QTRY_VERIFY(!t.TapButton()->isVisible());
    QCOMPARE(t.Window().Document().UndoText(), std::string("Undo Tap Sync"));
    QCOMPARE(LyricsOf(t.Window()).at(44), std::string("one"));
  }

  // With nothing at or after the cursor and nothing waiting there is nothing to tap: a message
  // says so and the song does not play.
  void nothingToTapIsSaid() {
    TapWindow t(70);
    t.driver.Then(ModalDriver::Ok());
    t.Press(Qt::Key_J, Qt::ControlModifier);
    QTRY_VERIFY(t.driver.AllAnswered());
    QCOMPARE(t.driver.seen.size(), qsizetype{2});  // the file dialog, then the message
    QVERIFY(t.driver.seen.back().text.contains("nothing to tap"));
    QVERIFY(std::find(t.h.device.commands.begin(), t.h.device.commands.end(), "Play") ==
            t.h.device.commands.end());
    QVERIFY(!t.TapButton()->isVisible());
  }

  // Each nudge moves the cursor's lyric (or it and every later one) one step, the cursor with
  // it, printed on the page; a nudge onto another lyric or with no lyric to move does nothing.
  // Each is one step of Undo.
  void nudgesMoveLyricsOneStepEachOneUndo() {
    struct Case {
      const char* name;
      int32_t cursor;
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      std::map<int32_t, std::string> lyrics;  // after the nudge
      int32_t cursorAfter;
      const char* undo;
    };
    const Case cases[] = {
        {"one later",
         40,
         Qt::Key_Right,
         Qt::AltModifier,
         {{36, "Hey"}, {41, "one"}, {44, " two"}, {48, " three"}},
         41,
         "Undo Move Lyric Later"},
        {"one earlier",
         40,
         Qt::Key_Left,
         Qt::AltModifier,
         {{36, "Hey"}, {39, "one"}, {44, " two"}, {48, " three"}},
         39,
         "Undo Move Lyric Earlier"},
        {"following later",
         40,
         Qt::Key_Right,
         Qt::AltModifier | Qt::ShiftModifier,
         {{36, "Hey"}, {41, "one"}, {45, " two"}, {49, " three"}},
         41,
         "Undo Move Lyrics Later"},
        {"following earlier",
         44,
         Qt::Key_Left,
         Qt::AltModifier | Qt::ShiftModifier,
         {{36, "Hey"}, {40, "one"}, {43, " two"}, {47, " three"}},
         43,
         "Undo Move Lyrics Earlier"},
        {"no lyric at the cursor", 42, Qt::Key_Right, Qt::AltModifier, kLoaded, 42, "Undo"},
    };
    for (const Case& c : cases) {
      TapWindow t(c.cursor);
      t.Window().SetFirstVisibleStep(36);
      t.h.surface.ResetLog();
      t.Press(c.key, c.modifiers);
      QVERIFY2(LyricsOf(t.Window()) == c.lyrics, c.name);
      QVERIFY2(t.Window().CurrentSong().Lyrics.Current == c.cursorAfter, c.name);
      QVERIFY2(t.Window().Document().UndoText() == c.undo, c.name);
      const std::string moved = t.Window().CurrentSong().Lyrics.Text[size_t(c.cursorAfter)];
      QVERIFY2(t.Box()->text().toStdString() == moved, c.name);
      if (!moved.empty()) {
        // The page shows the lyric on its new step, in the cursor's light red.
        bool shown = false;
        for (const Print& p : t.LyricRowPrints(moved))
          shown = shown || (p.x == ColumnX(c.cursorAfter, 36) && p.color == kLightRed);
        QVERIFY2(shown, c.name);
        t.Press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(LyricsOf(t.Window()) == kLoaded, c.name);
        QVERIFY2(!t.Window().Document().CanUndo(), c.name);
      }
    }
  }

  // A nudge onto another lyric is refused; two in a row are two steps of Undo.
  void aNudgeNeverMovesOntoAnotherLyric() {
    TapWindow t(40);
    for (int i = 0; i < 3; ++i)
      t.Press(Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(LyricsOf(t.Window()).at(43), std::string("one"));
    t.Press(Qt::Key_Right, Qt::AltModifier);  // 44 holds " two"
    QCOMPARE(LyricsOf(t.Window()).at(43), std::string("one"));
    QCOMPARE(t.Window().CurrentSong().Lyrics.Current, 43);
    QCOMPARE(t.Window().Document().History().Count(), size_t{3});
    t.Press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LyricsOf(t.Window()).at(42), std::string("one"));
  }

  // On the picture box's own image: the tapped syllable reaches the screen in its column of the
  // lyric row, and Backspace takes it off again.
  void theTappedSyllableIsPaintedOnTheScreen() {
    FakeSequencer device;
    MainWindow window(device);
    cantorelle::testing::UseClassicPage(window);
    QTemporaryDir folder;
    const QString path = folder.filePath("tap.kar");
    QVERIFY(WriteFile(path, TapSong()));
    device.openLength = LengthOf(TapSong(), true);
    QVERIFY(window.OpenFromCommandLine(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Document().SetEditCursor(40);
    window.Text1()->setFocus();
    QTest::keyClick(window.Text1(), Qt::Key_J, Qt::ControlModifier);
    device.position = 36;
    window.StatusUpdate();
    QCOMPARE(window.FirstVisibleStep(), 36);

    // Dark pixels in the lyric row under the column of a step, on the widget as painted.
    const auto inkUnder = [&window](int32_t step) {
      const QImage image = window.Picture1()->grab().toImage();
      const double ratio = image.devicePixelRatio();
      const int x0 = static_cast<int>(ColumnX(step, 36) / 15.0 * ratio);
      const int x1 = static_cast<int>((ColumnX(step, 36) + 400) / 15.0 * ratio);
      const int y0 = static_cast<int>(kLyricRowY / 15.0 * ratio);
      const int y1 = static_cast<int>((kLyricRowY + 400) / 15.0 * ratio);
      int dark = 0;
      for (int y = y0; y < y1 && y < image.height(); ++y) {
        for (int x = x0; x < x1 && x < image.width(); ++x)
          dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
      }
      return dark;
    };
    QCOMPARE(inkUnder(44), 0);
    device.position = 43;
    window.StatusUpdate();
    QTest::keyClick(window.Text1(), Qt::Key_Space);  // "one" at 44, snapped
    QCOMPARE(window.CurrentSong().Lyrics.Text[44], std::string("one"));
    QTRY_VERIFY(inkUnder(44) > 20);
    QTest::keyClick(window.Text1(), Qt::Key_Backspace);
    QTRY_COMPARE(inkUnder(44), 0);
    QTest::keyClick(window.Text1(), Qt::Key_Escape);
    window.close();
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowTapTest)
#include "window_tap_test.moc"
