// The Import Song dialog on the offscreen platform: the lyrics it shows in each encoding, what
// the import repaired, and the song that OK gives.
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "model/text_codec.h"
#include "songimport/song_import.h"
#include "tests/support/smf_builder.h"
#include "ui/import_song_dialog.h"

namespace cantorelle {

using testing::Bytes;

namespace {

// "При" "/вет" "\мир" in windows-1251, as lyric events in a note track at steps 0, 4 and 8.
const Bytes kPri = {0xCF, 0xF0, 0xE8};
const Bytes kVet = {0xE2, 0xE5, 0xF2};
const Bytes kMir = {0xEC, 0xE8, 0xF0};

// The end bytes are given as plain ints, so a call can write them in braces; left out, the text
// goes in with nothing after it.
Bytes Lyric(const Bytes& text, std::initializer_list<int> end = {}) {
  Bytes data = text;
  data.insert(data.end(), end.begin(), end.end());
  return data;
}

// One note is held while the lyrics pass. The first argument of each event counts ticks since the
// one before it, so the lyrics fall at ticks 0, 96 and 192, which are steps 0, 4 and 8 at 24 ticks
// a step. A break is written at the end of the syllable before it: 0x0D after the first makes the
// second begin a line, 0x0A after the second makes the third begin a paragraph.
Bytes CyrillicSong(bool damaged) {
  testing::Track track;
  track.NoteOn(0, 0, 60).Meta(0, 0x05, Lyric(kPri, {0x0D}));
  track.Meta(96, 0x05, Lyric(kVet, {0x0A})).Meta(96, 0x05, kMir).NoteOff(96, 0, 60);
  Bytes file = testing::MidiFile({testing::Conductor(), testing::TrackChunk(track.End())});
  if (damaged) {
    // These two bytes belong to no chunk; the repairs test expects them to be counted in its first
    // message.
    testing::Append(file, {0x00, 0x00});
  }
  return file;
}

// With std::nullopt the import has to find the encoding itself; a name fixes it. A failed import
// ends the whole run in qFatal, so Value() is reached only on success.
songimport::ImportedSong Imported(bool damaged, std::optional<std::string_view> encoding) {
  auto imported = songimport::ImportSong(CyrillicSong(damaged), "song.mid", encoding);
  if (!imported) {
    qFatal("the fixture does not import: %s", imported.Message().c_str());
  }
  return std::move(imported.Value());
}

QString Decoded(const Bytes& bytes, std::string_view encoding) {
  return QString::fromStdString(DecodeText(bytes, encoding));
}

// Picks the listed encoding in the dialog's box, as the user would.
void Choose(ImportSongDialog& dialog, const QString& name) {
  // Searches the item data, not the text, because the entry found in the file has a remark added
  // to its text. findData gives -1 for a name that is not listed.
  const int index = dialog.EncodingBox()->findData(name);
  QVERIFY(index >= 0);
  dialog.EncodingBox()->setCurrentIndex(index);
}

// Set when a dialog was left unanswered and the watchdog closed it.
bool gWatchdogFired = false;

// Answers the dialog once it is shown modally: choose is run, then OK or Cancel is clicked. A
// dialog still open after five seconds is rejected, and the watchdog says so.
void AnswerWhenShown(std::function<void(ImportSongDialog&)> choose, bool ok) {
  QTimer::singleShot(5000, [] {
    if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      gWatchdogFired = true;
      open->reject();
    }
  });
  auto* timer = new QTimer;
  timer->setInterval(10);
  // The captures are copies because the lambda runs after this function has returned.
  QObject::connect(timer, &QTimer::timeout, [timer, choose, ok] {
    auto* dialog = qobject_cast<ImportSongDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      return;
    }
    // Stopped before choose runs, so that no later tick answers a second time. The timer is in the
    // middle of its own signal here, hence deleteLater rather than delete.
    timer->stop();
    timer->deleteLater();
    choose(*dialog);
    dialog->Buttons()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
  });
  timer->start();
}

}  // namespace

class ImportSongDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheLyricsDecodedAgainInTheEncodingChosen() {
    ImportSongDialog dialog(Imported(false, "windows-1251"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Import Song"));
    QCOMPARE(dialog.EncodingBox()->currentData().toString(), QString("windows-1251"));
    QCOMPARE(dialog.EncodingBox()->count(), static_cast<int>(TextEncodings().size()));
    QVERIFY(dialog.LyricsView()->isVisible());
    QVERIFY(dialog.LyricsView()->isReadOnly());
    QCOMPARE(dialog.LyricsView()->toPlainText(), QString("При\nвет\n\nмир"));
    // Kept to show later that the view is really painted anew, not just that its text has changed.
    const QImage before = dialog.LyricsView()->viewport()->grab().toImage();

    Choose(dialog, "KOI8-R");
    const QString koi8 =
        Decoded(kPri, "KOI8-R") + "\n" + Decoded(kVet, "KOI8-R") + "\n\n" + Decoded(kMir, "KOI8-R");
    // If both encodings gave the same text, the comparisons below would prove nothing.
    QVERIFY(koi8 != QString("При\nвет\n\nмир"));
    QCOMPARE(dialog.LyricsView()->toPlainText(), koi8);
    QVERIFY(dialog.LyricsView()->viewport()->grab().toImage() != before);
    // The choice has to reach both the import result and the song loaded within it.
    QCOMPARE(QString::fromStdString(dialog.Current().Encoding), QString("KOI8-R"));
    QCOMPARE(QString::fromStdString(dialog.Current().Loaded.TextEncoding), QString("KOI8-R"));
    QVERIFY(!dialog.UndecodableLabel()->isVisible());

    Choose(dialog, "windows-1251");
    QCOMPARE(dialog.LyricsView()->toPlainText(), QString("При\nвет\n\nмир"));

    // The bytes are not UTF-8: each shows as a replacement character, and the dialog says so.
    Choose(dialog, "UTF-8");
    QVERIFY(dialog.UndecodableLabel()->isVisible());
    // Three syllables of three bytes make the 9. Each byte is 0xC0 or above, so none can continue
    // a UTF-8 sequence and every one is undefined by itself. What follows the colon is left open.
    QVERIFY2(dialog.UndecodableLabel()->text().startsWith(
                 "9 bytes undefined in UTF-8 at steps 0, 4 and 8:"),
             qPrintable(dialog.UndecodableLabel()->text()));
  }

  void preselectsTheEncodingFoundInTheFile() {
    const songimport::ImportedSong song = Imported(false, std::nullopt);
    QVERIFY(song.EncodingDetected);
    ImportSongDialog dialog(song);
    // Compared with what the import reported, not with a fixed name, so the test doesn't depend on
    // which encoding the detection settles on.
    QCOMPARE(dialog.EncodingBox()->currentData().toString(), QString::fromStdString(song.Encoding));
    // The box says how sure the import is of its guess.
    const QString certainty = QString::fromUtf8(songimport::CertaintyName(song.Certainty));
    const QString shown = QString("(found in the file: %1)")
                              .arg(certainty == "unsure" ? QString("a guess") : certainty);
    QVERIFY2(dialog.EncodingBox()->currentText().endsWith(shown),
             qPrintable(dialog.EncodingBox()->currentText()));
    // findText gives the first entry with the remark, so no entry above the current one may carry
    // it.
    QCOMPARE(dialog.EncodingBox()->findText("(found in the file", Qt::MatchContains),
             dialog.EncodingBox()->currentIndex());
  }

  // The sections are labelled; a damaged file's repairs stand under "Repairs", a sound file
  // says it needed none.
  void showsWhatWasRepairedInLabelledSections() {
    ImportSongDialog damaged(Imported(true, "windows-1251"));
    damaged.show();
    QVERIFY(QTest::qWaitForWindowExposed(&damaged));
    QCOMPARE(damaged.LyricsSection()->title(), QString("Lyrics"));
    QCOMPARE(damaged.InfoSection()->title(), QString("Information lines"));
    QCOMPARE(damaged.RepairsSection()->title(), QString("Repairs"));
    for (QGroupBox* section :
         {damaged.LyricsSection(), damaged.InfoSection(), damaged.RepairsSection()})
      QVERIFY(section->isVisible());
    QVERIFY(damaged.LyricsSection()->isAncestorOf(damaged.LyricsView()));
    QVERIFY(damaged.RepairsSection()->isAncestorOf(damaged.RepairsList()));
    // The sections stand in order, one below the other.
    QVERIFY(damaged.LyricsSection()->geometry().bottom() < damaged.InfoSection()->geometry().top());
    QVERIFY(damaged.InfoSection()->geometry().bottom() <
            damaged.RepairsSection()->geometry().top());
    QStringList items;
    for (int i = 0; i < damaged.RepairsList()->count(); ++i)
      items << damaged.RepairsList()->item(i)->text();
    QCOMPARE(items.first(), QString("2 bytes behind the last chunk were ignored."));

    const songimport::ImportedSong sound = Imported(false, "windows-1251");
    ImportSongDialog dialog(sound);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The list isn't left empty for a sound file: its single item is the message itself.
    QCOMPARE(dialog.RepairsList()->count(), 1);
    QVERIFY(dialog.RepairsList()->item(0)->text().contains("nothing needed repairing"));
    QCOMPARE(dialog.RemarksList()->count(), static_cast<int>(sound.Remarks.size()));
    QCOMPARE(dialog.RemarksSection()->isVisible(), !sound.Remarks.empty());
  }

  // The information lines under their labels, each line shown only when the file has it; the
  // section says when it has none.
  void theInformationLinesAreLabelled() {
    songimport::ImportedSong song = Imported(false, "windows-1251");
    song.Loaded.SongInfoLines = {"Winter Morning", "", "Public domain"};
    song.Loaded.FileInfoLines = {"", "made by a tool"};
    ImportSongDialog dialog(song);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList shown;
    QFormLayout* form = dialog.InfoForm();
    for (int row = 0; row < form->rowCount(); ++row) {
      // itemAt gives null where a row has nothing in that role, so it is checked before widget()
      // is called.
      auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole) != nullptr
                                              ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                              : nullptr);
      auto* value = form->itemAt(row, QFormLayout::FieldRole) != nullptr
                        ? qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::FieldRole)->widget())
                        : nullptr;
      if (label != nullptr && value != nullptr && value->isVisible())
        shown << label->text() + " " + value->text();
    }
    QCOMPARE(shown, (QStringList{"Title: Winter Morning", "Copyright: Public domain",
                                 "File information 2: made by a tool"}));

    // Lines that are present but empty count as no information at all.
    song.Loaded.SongInfoLines = {"", "", ""};
    song.Loaded.FileInfoLines = {"", ""};
    ImportSongDialog empty(song);
    empty.show();
    QVERIFY(QTest::qWaitForWindowExposed(&empty));
    // findChildren also returns hidden labels, so they are filtered by visibility; the labels of
    // the empty rows must be hidden along with their values.
    const QList<QLabel*> labels = empty.InfoSection()->findChildren<QLabel*>();
    QStringList visible;
    for (QLabel* label : labels) {
      if (label->isVisible())
        visible << label->text();
    }
    QCOMPARE(visible, QStringList{"The file has no information lines."});
  }

  void okGivesTheSongInTheEncodingChosenAndCancelNothing() {
    AnswerWhenShown([](ImportSongDialog& d) { Choose(d, "KOI8-R"); }, true);
    const auto chosen = ImportSongDialog::Run(nullptr, Imported(false, "windows-1251"));
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(chosen->Encoding), QString("KOI8-R"));
    QCOMPARE(QString::fromStdString(chosen->Loaded.TextEncoding), QString("KOI8-R"));
    // Index 4 is the step of the second syllable. Its "/" comes from the 0x0D after the first one
    // and is the same in any encoding chosen.
    QCOMPARE(QString::fromStdString(chosen->Loaded.Lyrics.Text[4]), "/" + Decoded(kVet, "KOI8-R"));

    AnswerWhenShown([](ImportSongDialog& d) { Choose(d, "UTF-8"); }, false);
    QVERIFY(!ImportSongDialog::Run(nullptr, Imported(false, "windows-1251")).has_value());
    // A dialog rejected by the watchdog also gives no song, which would pass for a Cancel; this
    // check tells the two apart.
    QVERIFY(!gWatchdogFired);
  }

  // Qt Test runs the test of the same name once for each row here; the column names must match
  // those in QFETCH.
  void thePreviewShowsTheFirstLinesWithTheirParagraphs_data() {
    QTest::addColumn<QStringList>("lyrics");
    QTest::addColumn<QString>("preview");
    QTest::newRow("syllables join")
        << QStringList{"Hel", "", "lo ", "world"} << QString("Hello world");
    QTest::newRow("a marker first opens no empty line")
        << QStringList{"\\Verse", "/two"} << QString("Verse\ntwo");
    // The lone "/" opens a line without text of its own, and "d" then lands on that line.
    QTest::newRow("paragraphs after an empty line")
        << QStringList{"a", "\\b", "/c", "/", "d"} << QString("a\n\nb\nc\nd");
    QStringList many;
    QStringList shown;
    // Five lines more than the preview holds, so it has to cut them off and end with a line
    // holding just the ellipsis.
    for (int i = 0; i < ImportSongDialog::kPreviewLines + 5; ++i) {
      many << QString("/line %1").arg(i);
      if (i < ImportSongDialog::kPreviewLines) {
        shown << QString("line %1").arg(i);
      }
    }
    shown << QString("…");
    QTest::newRow("the first lines of many") << many << shown.join("\n");
  }
  void thePreviewShowsTheFirstLinesWithTheirParagraphs() {
    QFETCH(QStringList, lyrics);
    QFETCH(QString, preview);
    // One entry per step, as in a song's lyric grid, with empty strings for steps without a
    // syllable.
    std::vector<std::string> grid;
    for (const QString& text : lyrics) {
      grid.push_back(text.toStdString());
    }
    QCOMPARE(ImportSongDialog::PreviewOf(grid), preview);
  }
};

}  // namespace cantorelle

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(cantorelle::ImportSongDialogTest)
#include "import_song_dialog_test.moc"
