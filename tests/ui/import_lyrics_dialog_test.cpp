/*
 * Drives the lyrics import dialog and its helpers on one small hand-made song: text typed, pasted
 * or read from a file goes in, and the summary line, the OK button and the resulting edit are
 * checked. Expected splits come from calling libhyphen directly, and the expected flow from the
 * parser and flow functions the test calls itself. Modal dialogs block their caller, so answers
 * are queued in a driver before the call that opens them. The test object and its temporary
 * settings folder live through the whole run, so a language choice or a remembered split made in
 * one test reaches the later ones, and the order of the tests matters.
 */
#include <hyphen.h>

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMetaEnum>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <string>
#include <vector>

#include "edit/song_document.h"
#include "lyrics/melody_track.h"
#include "tests/ui/modal_driver.h"
#include "ui/import_lyrics_dialog.h"
#include "ui/lyrics_shortcuts.h"
#include "ui/melody_track_menu.h"

namespace cantorelle {

using testing::ModalDriver;

namespace {

// A song of 40 steps (division 96, a step is 24 ticks) with three tracks:
//  1 "Piano": chords of three on steps 0, 8 and 16 (9 notes, 3 note starts);
//  2 "Vocals": notes on steps 2, 4, 6, 9, 12, 13 and 20;
//  3 without a name: one note on step 30.
// Steps 2 and 30 hold old lyrics.
Song SmallSong() {
  // Ticks are step * 24, so step 20 lies at tick 480. The grid has 41 lyric entries because both
  // step 0 and step 40 belong to it.
  Song song;
  song.TrackCount = 3;
  song.Division = 96;
  song.Length = 40;
  song.Tracks.resize(3);
  const auto add = [&song](int track, int step, uint8_t pitch) {
    // Callers number tracks from 1, as the dialog does, while the vector counts from 0.
    song.Tracks[static_cast<std::size_t>(track - 1)].Notes.push_back({step * 24, 0x90, pitch, 24});
  };
  for (const int step : {0, 8, 16}) {
    for (const uint8_t pitch : {48, 52, 55})
      add(1, step, pitch);
  }
  for (const int step : {2, 4, 6, 9, 12, 13, 20})
    add(2, step, 67);
  add(3, 30, 72);
  song.Tracks[0].Name = "Piano";
  song.Tracks[1].Name = "Vocals";
  // The note count is stored apart from the notes, so it is set only after every note is in; the
  // track labels such as "(9 notes)" are checked against these numbers.
  for (TrackNotes& track : song.Tracks)
    track.NoteCount = static_cast<int32_t>(track.Notes.size());
  song.Lyrics.Text.resize(41);
  // The two old lyrics lie on either side of the start steps used below: step 2 shows that text
  // before the start survives, step 30 that text after the last sung note is cleared.
  song.Lyrics.Text[2] = "old";
  song.Lyrics.Text[30] = "keep";
  return song;
}

// As many syllables as track 2 has note starts: from step 0 the text fits exactly, from step 4
// only 6 notes remain and one syllable is left over.
constexpr const char* kTwinkle = "Twin-kle twin-kle\nlit-tle star";  // 7 syllables

// What libhyphen itself gives for one lower-case word with the English dictionary.
std::string LibraryHyphenation(const std::string& word) {
  const std::string path = std::string(kHyphenationFolder) + "/hyph_en_US.dic";
  HyphenDict* dict = hnj_hyphen_load(path.c_str());
  // Without a dictionary the result is empty, which can't equal any expected split, so the
  // caller's comparison fails instead of passing unnoticed.
  if (dict == nullptr)
    return {};
  // libhyphen asks for a buffer five bytes longer than the word.
  std::vector<char> hyphens(word.size() + 5);
  // These three receive data only for hyphenations that change the spelling; this function reads
  // just the break marks in the buffer.
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  hnj_hyphen_hyphenate2(dict, word.data(), static_cast<int>(word.size()), hyphens.data(), nullptr,
                        &rep, &pos, &cut);
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    out += word[i];
    // An odd mark means a break is allowed after that letter. In "beautiful" the marks after index
    // 3 and index 5 give "beau-ti-ful". The last letter is left out so that no hyphen can trail
    // the word.
    if ((hyphens[i] & 1) != 0 && i + 1 < word.size())
      out += '-';
  }
  hnj_hyphen_free(dict);
  return out;
}

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i)
    items.append(box->itemText(i));
  return items;
}

// Returns a copy, so a list taken before an edit keeps its old contents to compare with
// afterwards.
std::vector<std::string> LyricsOf(const Song& song) {
  return song.Lyrics.Text;
}

}  // namespace

class ImportLyricsDialogTest : public QObject {
  Q_OBJECT

 private:
  // Shared by all the tests. The inputs point at it rather than copy it, and Input() is const, so
  // the dialogs get it as a constant song.
  Song song_ = SmallSong();
  // The settings (the language chosen) and the user's splits of this run only.
  QTemporaryDir home_;

  // Defaults to the vocals from step 0, which offers 7 notes. Tracks are numbered from 1, so 2 is
  // "Vocals".
  ImportLyricsInput Input(int32_t melody = 2, int32_t cursor = 0) const {
    ImportLyricsInput input;
    input.Song = &song_;
    input.MelodyTrack = melody;
    input.CursorStep = cursor;
    return input;
  }

  static QString Summary(const ImportLyricsDialog& dialog) { return dialog.SummaryLabel()->text(); }

 private slots:
  // Qt Test runs this before the other slots, so both folders point into the temporary directory
  // before the first dialog exists; otherwise the tests would read and change the user's own
  // settings and splits.
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath("data")));
  }

  // From step 4 on the vocals have notes on 4, 6, 9, 12, 13 and 20, hence 6; moving the start to 0
  // adds step 2 and makes it 7. Each change of text, start or track must refresh the summary at
  // once, since nothing but the controls is touched between the checks.
  void showsTheTracksAndTheStartAndCountsWhatIsPasted() {
    ImportLyricsDialog dialog(Input(2, 4));
    QCOMPARE(dialog.windowTitle(), QString("Import Lyrics"));
    QVERIFY(dialog.isModal());
    QCOMPARE(
        Items(dialog.TrackBox()),
        (QStringList{"Track 1: Piano (9 notes)", "Track 2: Vocals (7 notes)", "Track 3 (1 note)"}));
    QCOMPARE(dialog.TrackBox()->currentText(), QString("Track 2: Vocals (7 notes)"));
    QCOMPARE(dialog.StartBox()->value(), 4);
    QCOMPARE(dialog.StartBox()->maximum(), 40);
    // Every control has its access letter: the labels name their controls.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      // An ampersand in a label's text marks an access letter, which in Qt moves the focus only if
      // the label has a buddy widget.
      if (label->text().contains('&'))
        QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
    }
    // Nothing typed yet: nothing to import.
    QCOMPARE(Summary(dialog), QString("0 syllables for 6 notes from step 4 on"));
    QVERIFY(!dialog.OkButton()->isEnabled());

    QTest::keyClicks(dialog.TextBox(), "Twin-kle twin-kle");
    QCOMPARE(Summary(dialog), QString("4 syllables for 6 notes from step 4 on"));
    QVERIFY(dialog.OkButton()->isEnabled());

    dialog.TextBox()->setPlainText(QString::fromUtf8(kTwinkle));
    QCOMPARE(Summary(dialog), QString("7 syllables for 6 notes from step 4 on\n"
                                      "1 syllable did not fit; it waits as the next syllable to "
                                      "place."));
    dialog.StartBox()->setValue(0);
    QCOMPARE(Summary(dialog), QString("7 syllables for 7 notes from step 0 on"));
    // The piano's chords are one note start each.
    dialog.TrackBox()->setCurrentIndex(0);
    QCOMPARE(Summary(dialog), QString("7 syllables for 3 notes from step 0 on\n"
                                      "4 syllables did not fit; they wait as the next syllables to "
                                      "place."));
    // Left-over syllables don't forbid the import; only a text without syllables or with an error
    // greys OK.
    QVERIFY(dialog.OkButton()->isEnabled());
  }

  // Track 0 stands below the first track and 9 above the third, so both ends of the range are
  // covered.
  void aMelodyChoiceOutsideTheSongPreselectsTheFirstTrack() {
    ImportLyricsDialog none(Input(0, 0));
    QCOMPARE(none.TrackBox()->currentIndex(), 0);
    // A cursor past the grid's end starts at its last step.
    ImportLyricsDialog late(Input(9, 500));
    QCOMPARE(late.TrackBox()->currentIndex(), 0);
    QCOMPARE(late.StartBox()->value(), 40);
  }

  // Each message is only the start of the summary: it names the line, counted from 1, and the
  // offending word. The reason that follows is not compared.
  void aTextWithAnErrorShowsItAndGreysOk_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("a karaoke tag")
        << QString("Twin-kle\nlit-tle @Ti-tle") << QString("Line 2, word \"@Ti-tle\"");
    QTest::newRow("outside windows-1252")
        << QString::fromUtf8("star \xE2\x98\x85 light") << QString("Line 1, word \"\xE2\x98\x85\"");
  }

  // Begins with a good text so that OK is enabled first; its greying can then come only from the
  // faulty text that replaces it.
  void aTextWithAnErrorShowsItAndGreysOk() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    ImportLyricsDialog dialog(Input());
    dialog.TextBox()->setPlainText(QString::fromUtf8(kTwinkle));
    QVERIFY(dialog.OkButton()->isEnabled());
    dialog.TextBox()->setPlainText(text);
    QVERIFY2(Summary(dialog).startsWith(message), qPrintable(Summary(dialog)));
    QVERIFY(!dialog.OkButton()->isEnabled());
    QVERIFY(!dialog.Result().has_value());
    // Mended, the text counts again.
    dialog.TextBox()->setPlainText(QString::fromUtf8(kTwinkle));
    QCOMPARE(Summary(dialog), QString("7 syllables for 7 notes from step 0 on"));
    QVERIFY(dialog.OkButton()->isEnabled());
  }

  void splitSyllablesHyphenatesTheUnsplitWordsAsLibhyphenDoes() {
    ImportLyricsDialog dialog(Input());
    // The dictionaries are system packages, so a machine without this one skips the test rather
    // than failing it.
    if (dialog.LanguageBox()->findText("en_US") < 0)
      QSKIP("hyphen-en-us is not installed");
    QCOMPARE(dialog.LanguageBox()->currentText(), QString("en_US"));
    QVERIFY(dialog.SplitButton()->isEnabled());
    const std::string beautiful = LibraryHyphenation("beautiful");
    const std::string morning = LibraryHyphenation("morning");
    // Fixed spellings are checked as well as the library's answer, so a dictionary that splits
    // otherwise fails here and not in the dialog's checks below. This test must also run before
    // the one that stores "beau-tiful" as the user's split.
    QCOMPARE(beautiful, std::string("beau-ti-ful"));
    QCOMPARE(morning, std::string("morn-ing"));

    dialog.TextBox()->setPlainText("Beautiful morning,\ntwi-nkle _ star");
    dialog.SplitButton()->click();
    // Case and punctuation kept; the word split by hand and the held note stay as they were.
    QCOMPARE(dialog.TextBox()->toPlainText(), QString("Beau-ti-ful morn-ing,\ntwi-nkle _ star"));
    // Three syllables for "Beau-ti-ful", two for "morn-ing", two for "twi-nkle" and one for "star"
    // make 8; the held note "_" is not counted as a syllable. The closing line break shows that a
    // further line follows, as not everything fits.
    QVERIFY2(Summary(dialog).startsWith("8 syllables for 7 notes from step 0 on\n"),
             qPrintable(Summary(dialog)));
    // The split is one step of the text box's undo.
    dialog.TextBox()->undo();
    QCOMPARE(dialog.TextBox()->toPlainText(), QString("Beautiful morning,\ntwi-nkle _ star"));
  }

  // The box "One syllable per note" lays the syllables one a note start; without it they follow
  // the phrases: the second line waits for the note after the rest.
  void oneSyllablePerNoteIsAChoice() {
    // Track 2 has notes on 2, 4, 6, 9, 12, 13 and 20, so five syllables laid strictly take the
    // first five of them.
    ImportLyricsDialog dialog(Input());
    QVERIFY(!dialog.StrictBox()->isChecked());
    dialog.TextBox()->setPlainText("a b c d\ne");
    const auto steps = [&dialog] {
      std::vector<int32_t> placed;
      const std::optional<ImportLyricsResult> result = dialog.Result();
      for (const LyricChange& change : result->Flow.Changes.Changes) {
        // Changes with empty text only clear an old lyric, such as the one on step 30, and place
        // no syllable.
        if (!change.Text.empty())
          placed.push_back(change.Step);
      }
      return placed;
    };
    // The lambda dereferences the result unchecked, so its presence is made sure of first.
    QVERIFY(dialog.Result().has_value());
    const std::vector<int32_t> aligned = steps();
    QCOMPARE(aligned.size(), 5u);
    // Only the difference from the strict layout is asserted, not the exact steps, which leaves
    // the phrase alignment free to choose its places.
    QVERIFY(aligned != (std::vector<int32_t>{2, 4, 6, 9, 12}));
    dialog.StrictBox()->click();
    QCOMPARE(steps(), (std::vector<int32_t>{2, 4, 6, 9, 12}));
  }

  // A song where no track looks like a sung line: the best is taken, and the summary says that
  // it is a guess, naming it.
  void aMelodyThatIsAGuessIsSaid() {
    // Twenty notes, all on pitch 30, on every second step: a low, unvarying line that can't pass
    // for singing.
    Song low;
    low.TrackCount = 1;
    low.Division = 96;
    low.Length = 40;
    low.Tracks.resize(1);
    for (int step = 0; step < 40; step += 2)
      low.Tracks[0].Notes.push_back({step * 24, 0x90, 30, 24});
    low.Tracks[0].NoteCount = static_cast<int32_t>(low.Tracks[0].Notes.size());
    low.Tracks[0].Name = "Bass";
    low.Lyrics.Text.resize(41);
    ImportLyricsInput input;
    input.Song = &low;
    input.MelodyTrack = 1;
    ImportLyricsDialog dialog(input);
    dialog.TextBox()->setPlainText("la la");
    QVERIFY2(Summary(dialog).endsWith(
                 "No track looks much like a sung melody: track 1 (Bass) is a guess."),
             qPrintable(Summary(dialog)));
    // A guess is a remark, not an error, so the import stays possible.
    QVERIFY(dialog.OkButton()->isEnabled());
    // A song with a sung line says nothing of the kind.
    ImportLyricsDialog sung(Input());
    sung.TextBox()->setPlainText("la la");
    QVERIFY(!Summary(sung).contains("guess"));
  }

  // The language of a pasted text is offered; once the user chooses one, it stays, also for
  // the next dialog.
  void theLanguageIsGuessedFromTheTextAndTheChoiceKept() {
    ImportLyricsDialog dialog(Input());
    const int german = dialog.LanguageBox()->findText("de");
    const int english = dialog.LanguageBox()->findText("en_US");
    if (german < 0 || english < 0)
      QSKIP("hyphen-de or hyphen-en-us is not installed");
    dialog.TextBox()->setPlainText(
        QString::fromUtf8("Freude, schöner Götterfunken, Tochter aus Elysium,\n"
                          "wir betreten feuertrunken, Himmlische, dein Heiligtum!"));
    QCOMPARE(dialog.LanguageBox()->currentText(), QString("de"));
    dialog.LanguageBox()->setCurrentIndex(english);
    // In Qt, setting the index from code doesn't emit activated; only a choice by the user does.
    // The signal is sent by hand here to stand for that choice.
    emit dialog.LanguageBox()->activated(english);
    dialog.TextBox()->appendPlainText(QString::fromUtf8("Deine Zauber binden wieder"));
    // The added line is German too, yet the chosen language stays: a choice outranks the guess.
    QCOMPARE(dialog.LanguageBox()->currentText(), QString("en_US"));
    // Opened while the first dialog still exists, so the choice must have been stored when it was
    // made, not when the dialog closed.
    ImportLyricsDialog next(Input());
    QCOMPARE(next.LanguageBox()->currentText(), QString("en_US"));
  }

  // A word split by hand otherwise than the dictionary is remembered when the import is
  // accepted, and the next Split Syllables splits it so.
  void aUsersOwnSplitIsRememberedAndUsed() {
    {
      ImportLyricsDialog dialog(Input());
      if (dialog.LanguageBox()->findText("en_US") < 0)
        QSKIP("hyphen-en-us is not installed");
      dialog.LanguageBox()->setCurrentIndex(dialog.LanguageBox()->findText("en_US"));
      dialog.TextBox()->setPlainText("Beau-tiful morn-ing");
      // Called directly, without showing the dialog: accepting is what writes the user's splits to
      // disk.
      dialog.accept();
    }
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         "/Cantorelle/Cantorelle Creator/hyphenation/en_US.txt";
    QFile remembered(file);
    QVERIFY2(remembered.open(QIODevice::ReadOnly), qPrintable(file));
    // Only the word that differs from the dictionary is stored, in lower case; "morn-ing" agrees
    // with it and is left out.
    QCOMPARE(remembered.readAll(), QByteArray("beau-tiful\n"));
    ImportLyricsDialog dialog(Input());
    dialog.LanguageBox()->setCurrentIndex(dialog.LanguageBox()->findText("en_US"));
    dialog.TextBox()->setPlainText("BEAUTIFUL morning");
    dialog.SplitButton()->click();
    // The stored split replaces the dictionary's three parts with two, whatever the case of the
    // word, and the typed capitals are kept; "morning" still comes from the dictionary.
    QCOMPARE(dialog.TextBox()->toPlainText(), QString("BEAU-TIFUL morn-ing"));
  }

  void noDictionaryGreysSplitSyllables() {
    QTemporaryDir empty;
    ImportLyricsInput input = Input();
    // Replaces the system's dictionary folder with an empty one, so the result doesn't depend on
    // the installed packages.
    input.HyphenationFolder = empty.path().toStdString();
    ImportLyricsDialog dialog(input);
    QCOMPARE(dialog.LanguageBox()->count(), 0);
    QVERIFY(!dialog.SplitButton()->isEnabled());
  }

  void openReadsAUtf8FileWithItsByteOrderMark() {
    QTemporaryDir folder;
    const QString path = folder.filePath("song.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The literal is cut after the byte order mark because a hex escape takes in every hex digit
    // that follows: C, a and f of "Caf" would otherwise join the last escape.
    file.write(
        "\xEF\xBB\xBF"
        "Caf\xC3\xA9-s au lait\r\nstar\r\n");
    // Closed here so that the buffered bytes are on disk before the dialog reads the file.
    file.close();

    ImportLyricsDialog dialog(Input());
    dialog.TextBox()->setPlainText("old words");
    ModalDriver driver;
    // Queued before the click, since the click returns only after the file dialog has closed.
    driver.Then(ModalDriver::ChooseFile(path));
    dialog.OpenButton()->click();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    // The byte order mark is gone and each CR LF has become a single line feed, while the last
    // line break stays. The syllables are Café, s, au, lait and star, hence 5.
    QCOMPARE(dialog.TextBox()->toPlainText(), QString::fromUtf8("Caf\xC3\xA9-s au lait\nstar\n"));
    QCOMPARE(Summary(dialog), QString("5 syllables for 7 notes from step 0 on"));
    // Loading replaces the whole text as one undo step, so a single undo brings back what was
    // typed before.
    dialog.TextBox()->undo();
    QCOMPARE(dialog.TextBox()->toPlainText(), QString("old words"));
  }

  void aFileThatGivesNoTextIsNamedWithTheReason_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // empty: no file
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "gone.txt" << QByteArray() << "No such file or directory";
    // The byte E9 opens a three-byte sequence in UTF-8, but a line break follows it, so the second
    // line can't be decoded.
    QTest::newRow("windows-1252") << "latin.txt" << QByteArray("fine\ncaf\xE9\n")
                                  << "line 2 is not UTF-8 text";
  }

  void aFileThatGivesNoTextIsNamedWithTheReason() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (!bytes.isEmpty()) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    ImportLyricsDialog dialog(Input());
    dialog.TextBox()->setPlainText("kept");
    ModalDriver driver;
    driver.Then(ModalDriver::Ok());
    // A failed read must return false, show one warning that names both path and reason, and leave
    // the text box as it was.
    QVERIFY(!dialog.OpenFile(path));
    QCOMPARE(driver.seen.size(), 1);
    QCOMPARE(driver.seen[0].icon, QMessageBox::Warning);
    QVERIFY2(driver.seen[0].text.contains(path), qPrintable(driver.seen[0].text));
    QVERIFY2(driver.seen[0].text.contains(reason), qPrintable(driver.seen[0].text));
    QCOMPARE(dialog.TextBox()->toPlainText(), QString("kept"));
  }

  void acceptGivesTheFlowAsOneUndoableEdit() {
    SongDocument document;
    document.Open(song_);
    ImportLyricsInput input = Input(2, 4);
    // The input points at the document's own song, as the edit made from the result is applied to
    // that document.
    input.Song = &document.CurrentSong();

    ModalDriver driver;
    driver.Then([](QWidget* w) {
      auto* dialog = qobject_cast<ImportLyricsDialog*>(w);
      QVERIFY(dialog != nullptr);
      dialog->TextBox()->setPlainText("Twin-kle twin-kle _ star");
      dialog->OkButton()->click();
    });
    const std::optional<ImportLyricsResult> result = ImportLyricsDialog::Run(nullptr, input);
    QVERIFY(driver.AllAnswered());
    QVERIFY(result.has_value());
    QCOMPARE(result->Track, 2);

    // A copy, not a reference: the document's song changes below, and this one must still show the
    // state before the edit.
    const Song before = document.CurrentSong();
    const auto text = ParseLyricsText("Twin-kle twin-kle _ star", Windows1252Text());
    QVERIFY(text.Ok());
    // Computes the flow without the dialog, so a mismatch points to how the dialog passes on the
    // track, the start step or the text.
    const LyricsFlow expected = FlowLyrics(before.Lyrics, MelodySteps(before, 2), 4, text.Value());
    QVERIFY(result->Flow.Changes.Changes == expected.Changes.Changes);
    QVERIFY(result->Flow.Waiting.empty());

    QVERIFY(document.Apply(result->Edit()).Ok());
    // Starts from the old lyrics, so "old" on step 2, before the start step, must come through
    // unchanged. A leading space marks a syllable that begins a new word, as in " twin"; "kle"
    // continues one and has none.
    std::vector<std::string> after = LyricsOf(before);
    after[4] = "Twin";
    after[6] = "kle";
    after[9] = " twin";
    after[12] = "kle";
    after[20] = " star";  // step 13 is held
    after[30] = "";       // the lyrics from the start step on are replaced
    QVERIFY(LyricsOf(document.CurrentSong()) == after);
    QCOMPARE(document.UndoText(), std::string("Undo Import Lyrics"));
    document.Undo();
    QVERIFY(LyricsOf(document.CurrentSong()) == LyricsOf(before));
    // One undo empties the history, which proves that the whole import was a single edit.
    QVERIFY(!document.CanUndo());
    QVERIFY(!document.IsModified());
  }

  void cancelGivesNothing() {
    ModalDriver driver;
    driver.Then([](QWidget* w) {
      auto* dialog = qobject_cast<ImportLyricsDialog*>(w);
      QVERIFY(dialog != nullptr);
      // The text is a valid one, so the missing result can come only from the rejection.
      dialog->TextBox()->setPlainText(QString::fromUtf8(kTwinkle));
      dialog->reject();
    });
    QVERIFY(!ImportLyricsDialog::Run(nullptr, Input()).has_value());
    QVERIFY(driver.AllAnswered());
  }

  void theSyllablesBeyondTheLastNoteWaitAndTheLineSaysSo() {
    ImportLyricsDialog dialog(Input(2, 9));
    dialog.TextBox()->setPlainText("Twin-kle twin-kle\nhow I won-der");
    QCOMPARE(Summary(dialog), QString("8 syllables for 4 notes from step 9 on\n"
                                      "4 syllables did not fit; they wait as the next syllables to "
                                      "place."));
    QVERIFY(dialog.OkButton()->isEnabled());
    const std::optional<ImportLyricsResult> result = dialog.Result();
    QVERIFY(result.has_value());
    // The notes from step 9 on are 9, 12, 13 and 20, which take the first line's four syllables;
    // the second line waits. Its first syllable carries "/" for the new line, and "der" has no
    // space because it continues "won".
    QVERIFY(result->Flow.Waiting == (std::vector<std::string>{"/how", " I", " won", "der"}));
    // Step 30 has no note on this track, yet its old lyric is cleared, as the import replaces all
    // lyrics from the start step on. Step 2 lies before the start and doesn't appear.
    QVERIFY(
        result->Flow.Changes.Changes ==
        (std::vector<LyricChange>{{9, "Twin"}, {12, "kle"}, {13, " twin"}, {20, "kle"}, {30, ""}}));
  }

  void theMelodyTrackMenuChecksOneTrackAndReportsTheChoice() {
    QMenu menu;
    std::vector<int32_t> chosen;
    const auto record = [&chosen](int32_t track) { chosen.push_back(track); };
    FillMelodyTrackMenu(&menu, song_, 2, record);
    const QList<QAction*> actions = menu.actions();
    QCOMPARE(actions.size(), 3);
    QStringList texts;
    for (QAction* action : actions) {
      texts.append(action->text());
      QVERIFY(action->isCheckable());
      QVERIFY(action->isEnabled());
    }
    QCOMPARE(texts, (QStringList{"Track 1: Piano (9 notes)", "Track 2: Vocals (7 notes)",
                                 "Track 3 (1 note)"}));
    QCOMPARE(actions[1]->isChecked(), true);
    QCOMPARE(actions[0]->isChecked(), false);
    // Filling the menu and checking the current track must not report a choice; only triggering an
    // entry does.
    QVERIFY(chosen.empty());

    actions[2]->trigger();
    // The callback gets the track number counted from 1, so the entry at index 2 reports 3.
    QVERIFY(chosen == std::vector<int32_t>{3});
    QVERIFY(actions[2]->isChecked());
    QVERIFY(!actions[1]->isChecked());
    // Triggering the checked one again keeps it checked: the choice is exclusive.
    actions[2]->trigger();
    QVERIFY(actions[2]->isChecked());

    // Filled again for another song: the old entries and their group go.
    Song other = SmallSong();
    // Tracks and TrackCount are changed together, so the song stays consistent with itself.
    other.Tracks.resize(1);
    other.TrackCount = 1;
    chosen.clear();
    FillMelodyTrackMenu(&menu, other, 1, record);
    QCOMPARE(menu.actions().size(), 1);
    QVERIFY(menu.actions()[0]->isChecked());
    // The group is a child of the menu, so a refill that left the old one behind would show here
    // as a second group.
    QCOMPARE(menu.findChildren<QActionGroup*>().size(), 1);
    menu.actions()[0]->trigger();
    QVERIFY(chosen == std::vector<int32_t>{1});

    // A song without tracks still gives one entry, disabled, instead of an empty menu.
    FillMelodyTrackMenu(&menu, Song{}, 0, record);
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions()[0]->text(), QString("No tracks"));
    QVERIFY(!menu.actions()[0]->isEnabled());
  }

  void theLyricsKeysLeaveALineEditAloneAndDifferFromTheOtherMenus() {
    // The keys of the other menus, listed by hand: a shortcut added there has to be added here
    // too.
    const QList<QKeySequence> taken = {
        QKeySequence("Ctrl+M"), QKeySequence("Ctrl+K"), QKeySequence("Ctrl+A"),
        QKeySequence("Ctrl+S"), QKeySequence("Ctrl+X"), QKeySequence("Ctrl+U"),
        QKeySequence("Ctrl+D"), QKeySequence("Ctrl+T"), QKeySequence("Ctrl+R"),
        QKeySequence("Ctrl+F"), QKeySequence("Ctrl+I"), QKeySequence("Ctrl+O"),
        QKeySequence("Ctrl+Z"), QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")};
    const QList<QKeySequence> keys = {ImportLyricsShortcut(), InsertSyllableShortcut(),
                                      DeleteSyllableShortcut()};
    QCOMPARE(keys, (QList<QKeySequence>{QKeySequence("Ctrl+L"), QKeySequence("Ctrl+Shift+I"),
                                        QKeySequence("Ctrl+Shift+D")}));
    const QMetaEnum standard = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (const QKeySequence& key : keys) {
      QVERIFY2(!taken.contains(key), qPrintable(key.toString()));
      for (int i = 0; i < standard.keyCount(); ++i) {
        const auto role = static_cast<QKeySequence::StandardKey>(standard.value(i));
        // A standard role such as copy or undo may have several key bindings, so each role's whole
        // list is searched. The bindings depend on the platform the test runs on.
        QVERIFY2(!QKeySequence::keyBindings(role).contains(key),
                 qPrintable(key.toString() + " is " + standard.key(i)));
      }
      // The line edit neither claims the key before the menus nor does anything with it.
      QLineEdit box;
      box.setText("hello world");
      // The cursor stands between the two words, with text on both sides, so deleting, inserting
      // or moving in either direction would show.
      box.setCursorPosition(6);
      const QKeyCombination combination = key[0];
      // Qt sends this event to the focused widget before it tries the shortcuts; a widget that
      // accepts it keeps the key for itself and the menu entry doesn't fire.
      QKeyEvent override(QEvent::ShortcutOverride, combination.key(),
                         combination.keyboardModifiers());
      // Starts out ignored, so an accepted event can only be the line edit's doing.
      override.ignore();
      QApplication::sendEvent(&box, &override);
      QVERIFY2(!override.isAccepted(), qPrintable(key.toString()));
      QTest::keyClick(&box, combination.key(), combination.keyboardModifiers());
      QCOMPARE(box.text(), QString("hello world"));
      QCOMPARE(box.cursorPosition(), 6);
      QVERIFY(!box.hasSelectedText());
    }
    // The keys passed over: a line edit uses them.
    for (const char* used : {"Ctrl+Insert", "Ctrl+Delete"}) {
      bool bound = false;
      for (int i = 0; i < standard.keyCount(); ++i) {
        const auto role = static_cast<QKeySequence::StandardKey>(standard.value(i));
        bound = bound || QKeySequence::keyBindings(role).contains(QKeySequence(used));
      }
      // Each of these keys belongs to at least one standard editing role, which is why they are no
      // use as menu shortcuts while a line edit has the focus.
      QVERIFY2(bound, used);
    }
  }
};

}  // namespace cantorelle

// Creates the application object the widgets need, then one test object whose slots run in the
// order they are declared.
QTEST_MAIN(cantorelle::ImportLyricsDialogTest)
#include "import_lyrics_dialog_test.moc"
