// The Lyrics menu of the main window: Import Lyrics... flows a pasted text onto the melody as one
// step of Edit > Undo, shown on the page at once and kept by a save; the syllables that did not
// fit wait in the document; the Melody Track choice; Insert and Delete Syllable Here from the
// lyric box.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QtTest>
#include <map>
#include <string>
#include <vector>

#include "kar/kar_reader.h"
#include "model/midi_reader.h"
#include "score/score_layout.h"
#include "tests/ui/window_harness.h"
#include "ui/import_lyrics_dialog.h"

namespace cantorelle::testing {
namespace {

// Division 96, a step is 24 ticks. The melody (one note track) has eight notes, on steps 0, 4,
// ..., 28; the accompaniment, a second note track, three notes on steps 2, 6 and 10. Step 0
// holds "Hel" and step 30 "lo".
const std::vector<Note> kMelody = {{0, 67},  {4, 69},  {8, 71},  {12, 72},
                                   {16, 71}, {20, 69}, {24, 67}, {28, 65}};
const std::vector<Note> kAccompaniment = {{2, 60}, {6, 62}, {10, 64}};

Bytes KaraokeSong() {
  std::vector<std::string> lyrics(31);
  lyrics[0] = "Hel";
  lyrics[30] = "lo";
  return KarFile(MidiFile(96, {kMelody, kAccompaniment}, 40), lyrics, {"File one", "File two"},
                 {"Title", "Singer", "Words"});
}

constexpr const char* kTwinkle = "Twin-kle twin-kle\nlit-tle star";  // 7 syllables

// The steps that hold a lyric, with their texts.
using Lyrics = std::map<int32_t, std::string>;

Lyrics LyricsOf(const std::vector<std::string>& grid) {
  Lyrics out;
  for (size_t s = 0; s < grid.size(); ++s) {
    if (!grid[s].empty())
      out[static_cast<int32_t>(s)] = grid[s];
  }
  return out;
}
Lyrics LyricsOf(MainWindow& window) {
  return LyricsOf(window.CurrentSong().Lyrics.Text);
}

// The lyrics of a saved karaoke file, read back by the karaoke reader.
Lyrics LyricsOfFile(const QString& path) {
  const Bytes bytes = ReadFile(path);
  Result<MidiLayer> midi = LoadMidiFile(bytes, "saved", true);
  if (!midi)
    return {{-1, "<no MIDI layer>"}};
  Result<KarLayer> kar = LoadKarLyrics(bytes, "saved", midi->Division, midi->Length);
  if (!kar)
    return {{-1, "<no karaoke layer>"}};
  return LyricsOf(kar->Lyrics);
}

// The lyrics that the page shows now: the lyric font's prints in the lyric row since the
// picture was last cleared, by the step of their column (a column drawn again counts last).
Lyrics LyricsOnPage(const WindowHarness& h) {
  Lyrics out;
  const int32_t first = h.window->FirstVisibleStep();
  for (const Print& p : h.LyricPrints()) {
    if (p.y != kLyricRowY)
      continue;
    const int32_t step = (p.x - kFirstColumnX) / kColumnWidth + first;
    if (p.text.empty())
      out.erase(step);
    else
      out[step] = p.text;
  }
  return out;
}

// The part of the lyrics that lies on the page from its first visible step.
Lyrics OnPage(const Lyrics& lyrics, int32_t first) {
  Lyrics out;
  for (const auto& [step, text] : lyrics) {
    if (step >= first && step < first + kStepsPerPage)
      out[step] = text;
  }
  return out;
}

QStringList MessagesSeen(const ModalDriver& driver) {
  QStringList out;
  for (const ModalDriver::Seen& s : driver.seen) {
    if (s.className == "QMessageBox")
      out.append(s.text);
  }
  return out;
}

// Answers the Import Lyrics dialog with a text and OK, after checking what it offers.
ModalDriver::Answer ImportText(QString text, int32_t track, int32_t start) {
  return [text, track, start](QWidget* w) {
    auto* dialog = qobject_cast<ImportLyricsDialog*>(w);
    QVERIFY2(dialog != nullptr, w->metaObject()->className());
    QCOMPARE(dialog->TrackBox()->currentData().toInt(), track);
    QCOMPARE(dialog->StartBox()->value(), start);
    dialog->TextBox()->setPlainText(text);
    QVERIFY(dialog->OkButton()->isEnabled());
    dialog->OkButton()->click();
  };
}

// The window shown and active, so that its shortcuts reach it.
void ShowActive(MainWindow& window) {
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

QStringList EntriesOf(QMenu* menu) {
  QStringList out;
  for (QAction* action : menu->actions())
    out.append(action->text() + (action->isChecked() ? " (checked)" : ""));
  return out;
}

}  // namespace

class WindowLyricsTest : public QObject {
  Q_OBJECT

 private slots:
  // The flow from the edit cursor on is one step: the page and the lyric box show it at once,
  // Ctrl+Z in the lyric box takes it all back, and a save keeps it.
  void anImportIsOneStepShownAtOnceUndoneAndSaved() {
    WindowHarness h;
    ModalDriver driver;
    const QString path = h.Put("song.kar", KaraokeSong());
    h.Load(driver, path, true);
    ShowActive(*h.window);
    QCOMPARE(h.window->Document().MelodyTrack(), 1);
    h.window->Document().SetEditCursor(4);
    const Lyrics before = LyricsOf(*h.window);
    QCOMPARE(before, (Lyrics{{0, "Hel"}, {30, "lo"}}));

    driver.Then(ImportText(QString::fromUtf8(kTwinkle), 1, 4));
    h.surface.ResetLog();
    h.Action("ImportLyrics")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(MessagesSeen(driver), QStringList{});

    const Lyrics flowed{{0, "Hel"},  {4, "Twin"},  {8, "kle"},  {12, " twin"},
                        {16, "kle"}, {20, "/lit"}, {24, "tle"}, {28, " star"}};
    QCOMPARE(LyricsOf(*h.window), flowed);
    QVERIFY(h.window->Document().WaitingSyllables().empty());
    // The page shows the start step with the placed lyrics, the lyric box the cursor's lyric.
    const int32_t first = h.window->FirstVisibleStep();
    QVERIFY(first <= 4 && 4 < first + kStepsPerPage);
    QVERIFY(h.surface.clears > 0);
    QCOMPARE(LyricsOnPage(h), OnPage(flowed, first));
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, 4);
    QCOMPARE(h.window->Text1()->text(), QString("Twin"));
    QCOMPARE(h.Action("Undo")->text(), QString("&Undo Import Lyrics"));
    QVERIFY(h.window->isWindowModified());

    // The window is active again once the dialog has gone.
    QTRY_VERIFY(h.window->isActiveWindow());
    h.window->Text1()->setFocus();
    QTRY_VERIFY(h.window->Text1()->hasFocus());
    h.surface.ResetLog();
    QTest::keyClick(h.window->Text1(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LyricsOf(*h.window), before);
    QCOMPARE(LyricsOnPage(h), OnPage(before, h.window->FirstVisibleStep()));
    QVERIFY(!h.window->Document().CanUndo());
    QVERIFY(!h.window->isWindowModified());
    QCOMPARE(h.Action("Redo")->text(), QString("&Redo Import Lyrics"));

    QTest::keyClick(h.window->Text1(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(LyricsOf(*h.window), flowed);
    h.Action("Save")->trigger();
    QCOMPARE(MessagesSeen(driver), QStringList{});
    QCOMPARE(LyricsOfFile(path), flowed);
  }

  // A start step off the page: after the import the page has scrolled to it.
  void theStartStepOffThePageIsBroughtOntoIt() {
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("song.kar", KaraokeSong()), true);
    ShowActive(*h.window);
    QCOMPARE(h.window->FirstVisibleStep(), 0);
    h.window->Document().SetEditCursor(24);
    driver.Then(ImportText("one two", 1, 24));
    h.surface.ResetLog();
    h.Action("ImportLyrics")->trigger();
    QVERIFY(driver.AllAnswered());
    const int32_t first = h.window->FirstVisibleStep();
    QVERIFY2(first <= 24 && 24 < first + kStepsPerPage, qPrintable(QString::number(first)));
    QCOMPARE(LyricsOnPage(h), (Lyrics{{24, "one"}, {28, " two"}}));
    QCOMPARE(h.window->Text1()->text(), QString("one"));
  }

  // More syllables than notes: one message after the dialog says that they wait for Tap Sync,
  // they wait in the document in order, and the undo of the import takes them back with its
  // lyrics.
  void theSyllablesThatDidNotFitAreCountedAndWait() {
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("song.kar", KaraokeSong()), true);
    ShowActive(*h.window);
    h.window->Document().SetEditCursor(20);
    // Three notes from step 20 on (20, 24, 28), the last one held: three syllables wait.
    driver.Then(ImportText("a-b _ c\nd e", 1, 20));
    driver.Then(ModalDriver::Ok());
    h.Action("ImportLyrics")->trigger();
    QVERIFY(driver.AllAnswered());
    // The dialog counted them; the one message after it says where they wait, not how many.
    const QString waitMessage =
        "The syllables that did not fit wait for Lyrics > Tap Sync " +
        QKeySequence("Ctrl+J").toString(QKeySequence::NativeText).prepend('(').append(')') +
        ", which places them as you tap.";
    QCOMPARE(MessagesSeen(driver), QStringList{waitMessage});
    const Lyrics flowed{{0, "Hel"}, {20, "a"}, {24, "b"}};
    const std::vector<std::string> waiting{" c", "/d", " e"};
    QCOMPARE(LyricsOf(*h.window), flowed);
    QCOMPARE(h.window->Document().WaitingSyllables(), waiting);

    h.Action("Undo")->trigger();
    QCOMPARE(LyricsOf(*h.window), (Lyrics{{0, "Hel"}, {30, "lo"}}));
    QVERIFY(h.window->Document().WaitingSyllables().empty());
    h.Action("Redo")->trigger();
    QCOMPARE(LyricsOf(*h.window), flowed);
    QCOMPARE(h.window->Document().WaitingSyllables(), waiting);

    // One syllable over: the same one message.
    h.window->Document().SetEditCursor(24);
    driver.Then(ImportText("x y z", 1, 24));
    driver.Then(ModalDriver::Ok());
    h.Action("ImportLyrics")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(MessagesSeen(driver), (QStringList{waitMessage, waitMessage}));
    QCOMPARE(h.window->Document().WaitingSyllables(), (std::vector<std::string>{" z"}));
    // Undoing the second import brings back what waited after the first.
    h.Action("Undo")->trigger();
    QCOMPARE(h.window->Document().WaitingSyllables(), waiting);

    // Everything fits: no message at all.
    h.window->Document().SetEditCursor(0);
    driver.Then(ImportText("p q", 1, 0));
    h.Action("ImportLyrics")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QCOMPARE(MessagesSeen(driver).size(), 2);
    QVERIFY(h.window->Document().WaitingSyllables().empty());
  }

  // The commands are greyed until a song is open; the Melody Track menu lists the song's tracks
  // with the picked one checked, is filled again for the next song, and its choice is the track
  // the next import flows onto, kept while the song is open.
  void theMelodyTrackChoiceIsTheFlowsTarget() {
    WindowHarness h;
    ModalDriver driver;
    auto* menu = h.window->findChild<QMenu*>("MelodyTrackMenu");
    QVERIFY(menu != nullptr);
    QCOMPARE(h.window->LyricsMenu()->actions().first(), h.Action("ImportLyrics"));
    QCOMPARE(menu->menuAction(), h.Action("MelodyTrack"));
    for (const char* name : {"ImportLyrics", "MelodyTrack", "InsertSyllable", "DeleteSyllable"}) {
      QVERIFY2(h.Action(name) != nullptr, name);
      QVERIFY2(!h.Action(name)->isEnabled(), name);
    }
    QCOMPARE(h.Action("ImportLyrics")->shortcut(), QKeySequence("Ctrl+L"));
    QCOMPARE(h.Action("InsertSyllable")->shortcut(), QKeySequence("Ctrl+Shift+I"));
    QCOMPARE(h.Action("DeleteSyllable")->shortcut(), QKeySequence("Ctrl+Shift+D"));

    h.Load(driver, h.Put("song.kar", KaraokeSong()), true);
    for (const char* name : {"ImportLyrics", "MelodyTrack", "InsertSyllable", "DeleteSyllable"})
      QVERIFY2(h.Action(name)->isEnabled(), name);
    emit menu->aboutToShow();
    QCOMPARE(EntriesOf(menu), (QStringList{"Track 1 (8 notes) (checked)", "Track 2 (3 notes)"}));

    menu->actions().at(1)->trigger();
    QCOMPARE(h.window->Document().MelodyTrack(), 2);
    emit menu->aboutToShow();
    QCOMPARE(EntriesOf(menu), (QStringList{"Track 1 (8 notes)", "Track 2 (3 notes) (checked)"}));

    // The dialog offers the chosen track, and the syllables land on its notes.
    driver.Then(ImportText("one two three", 2, 0));
    h.Action("ImportLyrics")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(LyricsOf(*h.window), (Lyrics{{2, "one"}, {6, " two"}, {10, " three"}}));
    // An undo is no reason to forget the choice.
    h.Action("Undo")->trigger();
    QCOMPARE(h.window->Document().MelodyTrack(), 2);

    // The next song brings its own tracks and its own pick.
    std::vector<std::string> none(41);
    h.Load(driver,
           h.Put("other.kar",
                 KarFile(MidiFile(96, {{{0, 36}, {1, 36}}, {{0, 72}}, {{4, 74}, {8, 76}}}, 40),
                         none, {"", ""}, {"", "", ""})),
           true);
    QCOMPARE(h.window->Document().MelodyTrack(), 3);
    QCOMPARE(EntriesOf(menu),
             (QStringList{"Track 1 (2 notes)", "Track 2 (1 note)", "Track 3 (2 notes) (checked)"}));
  }

  // The reflow commands from the lyric box: Ctrl+Shift+I puts the box's text on the cursor's
  // note and moves the later lyrics one note on, Ctrl+Shift+D takes the cursor's lyric away and
  // moves them back; each is one step, shown on the page, and neither edits the box's text.
  void insertAndDeleteSyllableFromTheLyricBox() {
    WindowHarness h;
    ModalDriver driver;
    std::vector<std::string> lyrics(31);
    lyrics[0] = "a";
    lyrics[4] = "b";
    lyrics[8] = "c";
    lyrics[24] = "d";
    h.Load(driver,
           h.Put("song.kar", KarFile(MidiFile(96, {kMelody, kAccompaniment}, 40), lyrics, {"", ""},
                                     {"", "", ""})),
           true);
    ShowActive(*h.window);
    h.window->Document().SetEditCursor(4);
    QLineEdit* box = h.window->Text1();
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->clear();
    QTest::keyClicks(box, "x");

    h.surface.ResetLog();
    QTest::keyClick(box, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    const Lyrics inserted{{0, "a"}, {4, "x"}, {8, "b"}, {12, "c"}, {28, "d"}};
    QCOMPARE(LyricsOf(*h.window), inserted);
    QCOMPARE(box->text(), QString("x"));
    QCOMPARE(LyricsOnPage(h), OnPage(inserted, h.window->FirstVisibleStep()));
    QCOMPARE(h.Action("Undo")->text(), QString("&Undo Insert Syllable"));

    h.surface.ResetLog();
    QTest::keyClick(box, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    const Lyrics deleted{{0, "a"}, {4, "b"}, {8, "c"}, {24, "d"}};
    QCOMPARE(LyricsOf(*h.window), deleted);
    QCOMPARE(box->text(), QString("b"));
    QCOMPARE(LyricsOnPage(h), OnPage(deleted, h.window->FirstVisibleStep()));
    QCOMPARE(h.Action("Undo")->text(), QString("&Undo Delete Syllable"));

    // Each took one step.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LyricsOf(*h.window), inserted);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LyricsOf(*h.window), LyricsOf(lyrics));
    QVERIFY(!h.window->Document().CanUndo());
    QCOMPARE(MessagesSeen(driver), QStringList{});
  }

  // Reflow From Here (Ctrl+Shift+R) keeps the lyrics before the cursor and lays the cursor's
  // lyric, the later ones and the waiting syllables again from the cursor's step, as one step.
  void reflowFromHereIsOneStepOfUndo() {
    WindowHarness h;
    ModalDriver driver;
    std::vector<std::string> lyrics(31);
    // The user moved " b" onto the note of step 4; the rest is to follow it.
    lyrics[0] = "a";
    lyrics[4] = " b";
    lyrics[20] = " c";
    lyrics[28] = " d";
    h.Load(driver,
           h.Put("song.kar", KarFile(MidiFile(96, {kMelody, kAccompaniment}, 40), lyrics, {"", ""},
                                     {"", "", ""})),
           true);
    ShowActive(*h.window);
    QCOMPARE(h.Action("ReflowFromHere")->shortcut(), QKeySequence("Ctrl+Shift+R"));
    QVERIFY(h.window->LyricsMenu()->actions().contains(h.Action("ReflowFromHere")));
    h.window->Document().SetWaitingSyllables({" e"});
    h.window->Document().SetEditCursor(4);
    const Lyrics before = LyricsOf(*h.window);
    QTest::keyClick(h.window->Text1(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    const Lyrics reflowed{{0, "a"}, {4, " b"}, {8, " c"}, {12, " d"}, {16, " e"}};
    QCOMPARE(LyricsOf(*h.window), reflowed);
    QVERIFY(h.window->Document().WaitingSyllables().empty());
    QCOMPARE(LyricsOnPage(h), OnPage(reflowed, h.window->FirstVisibleStep()));
    QCOMPARE(h.Action("Undo")->text(), QString("&Undo Reflow From Here"));
    h.Action("Undo")->trigger();
    QCOMPARE(LyricsOf(*h.window), before);
    QCOMPARE(h.window->Document().WaitingSyllables(), (std::vector<std::string>{" e"}));
    QCOMPARE(MessagesSeen(driver), QStringList{});
  }

  // A syllable pushed past the last note is not lost: it waits, and the undo takes it back.
  void aSyllablePushedPastTheLastNoteWaits() {
    WindowHarness h;
    ModalDriver driver;
    std::vector<std::string> lyrics(31);
    for (int32_t s = 0; s <= 28; s += 4)
      lyrics[static_cast<size_t>(s)] = std::string(1, static_cast<char>('a' + s / 4));
    h.Load(driver,
           h.Put("song.kar", KarFile(MidiFile(96, {kMelody, kAccompaniment}, 40), lyrics, {"", ""},
                                     {"", "", ""})),
           true);
    ShowActive(*h.window);
    h.window->Document().SetEditCursor(24);
    h.window->Text1()->setText("new");
    h.Action("InsertSyllable")->trigger();
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[24], std::string("new"));
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[28], std::string("g"));
    QCOMPARE(h.window->Document().WaitingSyllables(), (std::vector<std::string>{"h"}));
    h.Action("Undo")->trigger();
    QCOMPARE(LyricsOf(*h.window), LyricsOf(lyrics));
    QVERIFY(h.window->Document().WaitingSyllables().empty());
  }

  // What the song's text encoding cannot hold is refused before anything is stored, by the
  // import and by Insert Syllable Here; a song saved in UTF-8 takes it.
  void theSongsTextEncodingDecidesWhatCanBeStored() {
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("song.kar", KaraokeSong()), true);
    const QString snow = QString::fromUtf8("let it \u2603");
    QString summary;
    driver.Then([&](QWidget* w) {
      auto* dialog = qobject_cast<ImportLyricsDialog*>(w);
      QVERIFY(dialog != nullptr);
      dialog->TextBox()->setPlainText(snow);
      summary = dialog->SummaryLabel()->text();
      QVERIFY(!dialog->OkButton()->isEnabled());
      dialog->reject();
    });
    h.Action("ImportLyrics")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(summary,
             QString::fromUtf8("Line 1, word \"\u2603\": the character \"\u2603\" cannot be "
                               "stored in the file's windows-1252 text."));
    QCOMPARE(LyricsOf(*h.window), (Lyrics{{0, "Hel"}, {30, "lo"}}));

    h.window->Text1()->setText(QString::fromUtf8("\u2603"));
    driver.Then(ModalDriver::Ok());
    h.Action("InsertSyllable")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(MessagesSeen(driver).size(), 1);
    QVERIFY2(MessagesSeen(driver).first().contains("windows-1252"),
             qPrintable(MessagesSeen(driver).first()));
    QCOMPARE(LyricsOf(*h.window), (Lyrics{{0, "Hel"}, {30, "lo"}}));
    QVERIFY(!h.window->Document().CanUndo());

    h.window->Document().SetSaveFormat("UTF-8", false);
    driver.Then(ImportText(snow, 1, 0));
    h.Action("ImportLyrics")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(LyricsOf(*h.window), (Lyrics{{0, "let"}, {4, " it"}, {8, " \xE2\x98\x83"}}));
  }

  // The sample song's words, pasted: Ctrl+L, Ctrl+V, Tab (out of the text box) and Enter lyric
  // the whole song, each key sent to the widget that has the focus.
  void fourKeysLyricASongFromItsText() {
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("song.kar", KaraokeSong()), true);
    ShowActive(*h.window);
    QApplication::clipboard()->setText(QString::fromUtf8(kTwinkle) + " _");
    driver.Then([](QWidget* w) {
      auto* dialog = qobject_cast<ImportLyricsDialog*>(w);
      QVERIFY(dialog != nullptr);
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->TextBox()));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    h.window->Text1()->setFocus();
    QTRY_VERIFY(h.window->Text1()->hasFocus());
    QTest::keyClick(h.window->Text1(), Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(MessagesSeen(driver), QStringList{});
    QCOMPARE(LyricsOf(*h.window), (Lyrics{{0, "Twin"},
                                          {4, "kle"},
                                          {8, " twin"},
                                          {12, "kle"},
                                          {16, "/lit"},
                                          {20, "tle"},
                                          {24, " star"}}));
  }

  // The closing count of the sample song: its words from samples/sample-lyrics.txt, pasted
  // into the dialog that Ctrl+L opens, Tab and Enter put every syllable on the step that the
  // sample's own lyrics list (samples/sample-lyrics.tsv) gives it, which typing takes one
  // syllable and one Enter for each step to the last syllable.
  void theSampleSongIsLyricedWithFourKeys() {
    const QDir samples(QString::fromUtf8(CANTORELLE_SAMPLES_DIR));
    const QString mid = samples.filePath("sample.mid");
    const Bytes text = ReadFile(samples.filePath("sample-lyrics.txt"));
    const Bytes tsv = ReadFile(samples.filePath("sample-lyrics.tsv"));
    QVERIFY2(!text.empty() && !tsv.empty(), qPrintable(samples.absolutePath()));
    // The sample's lyrics without their spaces and line marks, by step.
    Lyrics expected;
    for (const QString& line : QString::fromUtf8(reinterpret_cast<const char*>(tsv.data()),
                                                 static_cast<qsizetype>(tsv.size()))
                                   .split('\n', Qt::SkipEmptyParts)) {
      const QStringList fields = line.split('\t');
      QCOMPARE(fields.size(), 2);
      expected[fields[0].toInt()] = QString(fields[1]).remove(' ').remove('/').toStdString();
    }
    QCOMPARE(static_cast<int>(expected.size()), 30);

    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, mid, false);
    ShowActive(*h.window);
    QApplication::clipboard()->setText(QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                                                         static_cast<qsizetype>(text.size())));
    driver.Then([](QWidget* w) {
      QVERIFY(qobject_cast<ImportLyricsDialog*>(w) != nullptr);
      QTRY_VERIFY(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()) != nullptr);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    h.window->Text1()->setFocus();
    QTRY_VERIFY(h.window->Text1()->hasFocus());
    QTest::keyClick(h.window->Text1(), Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(MessagesSeen(driver), QStringList{});
    Lyrics placed;
    for (const auto& [step, lyric] : LyricsOf(*h.window))
      placed[step] = QString::fromStdString(lyric).remove(' ').remove('/').toStdString();
    QCOMPARE(placed, expected);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[32], std::string("/Toch"));
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[8], std::string(" sch\xC3\xB6"));
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowLyricsTest)
#include "window_lyrics_test.moc"
