// Duets in the main window: Lyrics > Singers... adds, renames, recolours and removes singers as
// one step of Undo; Lyrics > Singer (Ctrl+1 to Ctrl+4) makes one current, and every lyric
// command then works on that singer's lane; the score shows the other singers' lyrics in their
// colours on a second row, and the lyric box's title names the lane.
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>
#include <map>
#include <string>
#include <vector>

#include "edit/song_document.h"
#include "model/singers.h"
#include "platform/image_surface.h"
#include "score/drawing_passes.h"
#include "score/page_layout.h"
#include "score/score_layout.h"
#include "tests/ui/window_harness.h"
#include "ui/import_lyrics_dialog.h"
#include "ui/lyrics_commands.h"
#include "ui/shortcuts_window.h"
#include "ui/singers_dialog.h"

namespace cantorelle::testing {
namespace {

constexpr uint32_t kBoColour = 0xD9366B;

// Division 96. Track 1, the first singer's melody, has a tune on the even steps 0..14; track 2,
// the second singer's, notes on steps 1, 5, 9 and 13. Step 0 holds "Hel" and step 2 "lo" of the
// first singer.
const std::vector<Note> kTune = {{0, 67}, {2, 69},  {4, 71},  {6, 72},
                                 {8, 74}, {10, 72}, {12, 71}, {14, 69}};

Bytes DuetSong() {
  const std::vector<Note> second = {{1, 60}, {5, 62}, {9, 60}, {13, 59}};
  std::vector<std::string> lyrics(17);
  lyrics[0] = "Hel";
  lyrics[2] = "lo";
  return KarFile(MidiFile(96, {kTune, second}, 16), lyrics, {}, {"Duet", "", ""});
}

// The steps of a lane that hold a lyric, with their texts.
using Lane = std::map<int32_t, std::string>;

Lane LaneOfSinger(const MainWindow& w, int32_t singer) {
  Lane out;
  const Song& song = const_cast<MainWindow&>(w).Document().CurrentSong();
  if (singer >= SingerCount(song))
    return {{-1, "<no such singer>"}};
  const LyricGrid& lane = LaneOf(song, singer);
  for (size_t s = 0; s < lane.Text.size(); ++s) {
    if (!lane.Text[s].empty())
      out[static_cast<int32_t>(s)] = lane.Text[s];
  }
  return out;
}

void ShowActive(MainWindow& window) {
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Opens the song as the command line does, track 1 chosen as the first singer's melody (as
// Lyrics > Melody Track does): the second singer's is then track 2.
void Open(WindowHarness& h, const Bytes& song) {
  const QString path = h.Put(QStringLiteral("duet.kar"), song);
  h.device.openLength = LengthOf(song, true);
  QVERIFY(h.window->OpenFromCommandLine(path));
  h.window->Document().SetMelodyTrack(1);
}

// Two singers, Ann and Bo, as the Singers edit makes them; Bo's lane empty.
void MakeDuet(MainWindow& w) {
  SingerPart ann = DefaultSinger(0);
  ann.Name = "Ann";
  SingerPart bo = DefaultSinger(1);
  bo.Name = "Bo";
  bo.Colour = kBoColour;
  QVERIFY(w.Document().Apply(SetSingers{{ann, bo}, {0, -1}}));
}

// The duet song open in the window, shown and active, with Ann and Bo as its singers.
void OpenShownDuet(WindowHarness& h) {
  Open(h, DuetSong());
  ShowActive(*h.window);
  MakeDuet(*h.window);
}

void PutLyric(MainWindow& w, int32_t singer, int32_t step, const std::string& text) {
  QVERIFY(w.Document().Apply(SetLyric{step, text, singer}));
}

QStringList EntriesOf(const QMenu* menu) {
  QStringList out;
  for (const QAction* action : menu->actions())
    out.append(action->text() + (action->isChecked() ? " (checked)" : ""));
  return out;
}

QLabel* Title(const MainWindow& w) {
  return w.findChild<QLabel*>(QStringLiteral("LyricBoxTitle"));
}

// The lyric prints of the page since it was last cleared, by row: the lyric row's and the
// second row's, each print with its step, text and colour.
struct RowPrint {
  int32_t step;
  std::string text;
  int color;
  bool operator==(const RowPrint&) const = default;
};
std::vector<RowPrint> RowPrints(const WindowHarness& h, int32_t y, double size) {
  std::vector<RowPrint> out;
  const int32_t first = h.window->FirstVisibleStep();
  for (const Print& p : h.LyricPrints()) {
    if (p.y == y && p.size == size && !p.text.empty())
      out.push_back({(p.x - kFirstColumnX) / kColumnWidth + first, p.text, p.color});
  }
  return out;
}

// The centre of a step's column in the lyric row, in the picture's pixels at 100 %.
QPoint LyricRowPoint(int32_t step) {
  return QPoint((kFirstColumnX + kColumnWidth * step + kColumnWidth / 2) / kTwipsPerPixel,
                (kLyricRowY + 150) / kTwipsPerPixel);
}

int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
  return count;
}

// A step's column between two heights in twips, in pixels at 100 %.
QRect ColumnBand(int32_t step, int32_t top, int32_t bottom) {
  return QRect((kFirstColumnX + kColumnWidth * step) / kTwipsPerPixel + 1, top / kTwipsPerPixel,
               kColumnWidth / kTwipsPerPixel - 2, (bottom - top) / kTwipsPerPixel);
}

}  // namespace

class WindowDuetTest : public QObject {
  Q_OBJECT

 private slots:
  // On screen: the current singer's syllables in black on the lyric row, the other's in their
  // colour on the row below, and Ctrl+2 trades them.
  void theSecondRowShowsTheOtherSingerInTheirColourOnScreen() {
    FakeSequencer device;
    MainWindow w(device);
    UseClassicPage(w);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("duet.kar"));
    QVERIFY(WriteFile(path, DuetSong()));
    device.openLength = LengthOf(DuetSong(), true);
    QVERIFY(w.OpenFromCommandLine(path));
    ShowActive(w);
    MakeDuet(w);
    PutLyric(w, 1, 5, "la");
    // The cursor's column, in light red, off the syllables.
    w.Document().SetEditCursor(10);
    w.PageRepaint(RepaintForm::Full);
    const auto grab = [&w] {
      return w.Picture1()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QRgb bo = 0xff000000u | kBoColour;
    const QRgb ann = 0xff000000u | kSingerPalette[0];
    const QRgb black = 0xff000000u;
    const int32_t row = kLyricRowY;
    const int32_t second = kLyricRowY + kLyricLineHeight;
    const int32_t end = second + kSecondRowHeight;
    QImage image = grab();
    // Ann's "Hel" on the lyric row in black; Bo's "la" under it in Bo's colour, and nowhere else.
    QVERIFY(CountColour(image, ColumnBand(0, row, second), black) > 10);
    QVERIFY(CountColour(image, ColumnBand(5, second, end), bo) > 10);
    QCOMPARE(CountColour(image, ColumnBand(5, row, second), bo), 0);
    QCOMPARE(CountColour(image, ColumnBand(5, second, end), black), 0);
    QCOMPARE(CountColour(image, ColumnBand(0, second, end), ann), 0);
    // The second row prints smaller: Bo's "la" is less tall than Ann's "lo" above it.
    const auto inkHeight = [](const QImage& img, const QRect& area, QRgb colour) {
      int top = area.bottom() + 1;
      int bottom = area.top() - 1;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
          if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      return bottom - top + 1;
    };
    QVERIFY(inkHeight(image, ColumnBand(5, second, end), bo) <
            inkHeight(image, ColumnBand(2, row, second), black));

    QTest::keyClick(&w, Qt::Key_2, Qt::ControlModifier);
    QTRY_COMPARE(w.CurrentSinger(), 1);
    image = grab();
    QVERIFY(CountColour(image, ColumnBand(5, row, second), black) > 10);
    QVERIFY(CountColour(image, ColumnBand(0, second, end), ann) > 10);
    QCOMPARE(CountColour(image, ColumnBand(5, second, end), bo), 0);
  }

  // With one singer there is no second row at all. With the lyric row below the notes, the
  // second row lies below it, under the lowest note of the page (track 3's C1 at step 3), and the
  // picture grows to hold it.
  void theSecondRowStaysClearOfTheNotes() {
    WindowHarness h;
    const Bytes song = KarFile(MidiFile(96, {kTune, {{1, 64}}, {{3, 24}}}, 16),
                               std::vector<std::string>{"Hel"}, {}, {"Low", "", ""});
    Open(h, song);
    MainWindow& w = *h.window;
    w.PageRepaint(RepaintForm::Full);
    for (const Print& p : h.LyricPrints())
      QCOMPARE(p.size, kLyricFontSize);

    MakeDuet(w);
    PutLyric(w, 1, 5, "la");
    QAction* below = h.Action("LyricsBelowNotes");
    QVERIFY(below != nullptr);
    below->setChecked(true);
    w.Document().SetEditCursor(10);
    w.PageRepaint(RepaintForm::Full);
    const int32_t rowY = PageLyricRowY(w.Score(), w.FirstVisibleStep());
    const int32_t lowestHeadBottom = NoteY(24, 0) + 550 + 90;
    QVERIFY(rowY >= lowestHeadBottom);
    QCOMPARE(RowPrints(h, rowY, kLyricFontSize), (std::vector<RowPrint>{{0, "Hel", kBlack}}));
    QCOMPARE(RowPrints(h, rowY + kLyricLineHeight, kSecondRowFontSize),
             (std::vector<RowPrint>{{5, "la", RgbColour(kBoColour)}}));
    QVERIFY(rowY + kLyricLineHeight + kSecondRowHeight <=
            kPictureHeight + w.Picture1()->Footroom());
  }

  // Ctrl+2 makes Bo current: Add Lyric writes Bo's lane (Ann's stays), the lyric box shows Bo's
  // lyric of the step, and Undo takes it back. Ctrl+3 with two singers does nothing.
  void addLyricWritesTheCurrentSingersLaneAndUndoTakesItBack() {
    WindowHarness h;
    OpenShownDuet(h);
    MainWindow& w = *h.window;
    auto* menu = w.findChild<QMenu*>(QStringLiteral("SingerMenu"));
    QVERIFY(menu != nullptr);
    QCOMPARE(EntriesOf(menu), (QStringList{"&1 Ann (checked)", "&2 Bo"}));

    w.Text1()->setFocus();
    QTest::keyClick(w.Text1(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(w.CurrentSinger(), 1);
    QCOMPARE(EntriesOf(menu), (QStringList{"&1 Ann", "&2 Bo (checked)"}));
    // The edit cursor is on step 0, where Ann sings "Hel" and Bo nothing.
    QCOMPARE(w.Text1()->text(), QString());
    QTest::keyClick(w.Text1(), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(w.CurrentSinger(), 1);

    w.Text1()->setText(QStringLiteral("Hey"));
    w.Command1()->click();
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{0, "Hey"}}));
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));
    QCOMPARE(h.Action("Undo")->text(), QString("&Undo Add Lyric"));
    // The status bar speaks of Bo's melody and lyrics.
    QTRY_VERIFY2(w.StatusLine()->text().endsWith("Melody: track 2    1 lyric"),
                 qPrintable(w.StatusLine()->text()));

    // Back on Ann, the undo of Bo's lyric makes Bo current again, to show what it took back.
    QTest::keyClick(w.Text1(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(w.CurrentSinger(), 0);
    QCOMPARE(w.Text1()->text(), QString());  // the cursor moved on to step 1
    h.Action("Undo")->trigger();
    QCOMPARE(LaneOfSinger(w, 1), Lane{});
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));
    QCOMPARE(w.CurrentSinger(), 1);
    QCOMPARE(EntriesOf(menu), (QStringList{"&1 Ann", "&2 Bo (checked)"}));
    QCOMPARE(w.Document().CurrentSong().Lyrics.Current, 0);

    // Clear Lyric likewise clears only the current singer's lyric of the step.
    PutLyric(w, 1, 2, "oh");
    w.Document().SetEditCursor(2);
    w.Command2()->click();
    QCOMPARE(LaneOfSinger(w, 1), Lane{});
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));
  }

  // The title over the lyric box names the lane with two singers or more and is gone with one;
  // a song opened makes the first singer current again.
  void theLyricBoxTitleNamesTheLane() {
    WindowHarness h;
    Open(h, DuetSong());
    MainWindow& w = *h.window;
    ShowActive(w);
    QLabel* title = Title(w);
    QVERIFY(title != nullptr);
    QVERIFY(!title->isVisible());
    MakeDuet(w);
    QVERIFY(title->isVisible());
    QCOMPARE(title->text(), QString::fromUtf8("Lyric \xE2\x80\x94 Ann"));
    h.Action("Singer2")->trigger();
    QCOMPARE(title->text(), QString::fromUtf8("Lyric \xE2\x80\x94 Bo"));
    // It stands above the lyric box, clear of it and of the scroll bar.
    QVERIFY(title->geometry().bottom() < w.Text1()->geometry().top());
    QVERIFY(title->geometry().top() > w.HScroll1()->geometry().bottom());
    h.Action("Undo")->trigger();  // the singers, back to one
    QVERIFY(!title->isVisible());
    QCOMPARE(w.CurrentSinger(), 0);

    MakeDuet(w);
    h.Action("Singer2")->trigger();
    QCOMPARE(w.CurrentSinger(), 1);
    Open(h, DuetSong());
    QCOMPARE(w.CurrentSinger(), 0);
    QVERIFY(!title->isVisible());
  }

  // Insert Syllable and Reflow From Here on Bo's lane move Bo's syllables along Bo's melody
  // (track 2) and leave Ann's lane as it was; Delete Syllable takes Bo's back.
  void theReflowCommandsWorkOnTheCurrentSingersLaneAndMelody() {
    WindowHarness h;
    OpenShownDuet(h);
    MainWindow& w = *h.window;
    QCOMPARE(w.Document().MelodyTrack(), 1);
    QCOMPARE(w.Document().MelodyTrackOf(1), 2);
    PutLyric(w, 1, 1, "one");
    PutLyric(w, 1, 5, "two");
    h.Action("Singer2")->trigger();
    w.Document().SetEditCursor(1);
    const Lane ann{{0, "Hel"}, {2, "lo"}};

    w.Text1()->setText(QStringLiteral("new"));
    h.Action("InsertSyllable")->trigger();
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{1, "new"}, {5, "one"}, {9, "two"}}));
    QCOMPARE(LaneOfSinger(w, 0), ann);
    QCOMPARE(h.Action("Undo")->text(), QString("&Undo Insert Syllable"));

    h.Action("DeleteSyllable")->trigger();
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{1, "one"}, {5, "two"}}));
    QCOMPARE(LaneOfSinger(w, 0), ann);

    // Syllables off the melody's notes flow back onto Bo's notes from the cursor on.
    PutLyric(w, 1, 6, "three");
    h.Action("ReflowFromHere")->trigger();
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{1, "one"}, {5, "two"}, {9, "three"}}));
    QCOMPARE(LaneOfSinger(w, 0), ann);
    h.Action("Undo")->trigger();
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{1, "one"}, {5, "two"}, {6, "three"}}));
  }

  // Import Lyrics on Bo's lane offers Bo's melody and flows onto its notes, replacing Bo's
  // lyrics from the start step on; Ann's lane stays.
  void importLyricsFlowsOntoTheCurrentSingersMelody() {
    WindowHarness h;
    OpenShownDuet(h);
    MainWindow& w = *h.window;
    PutLyric(w, 1, 13, "old");
    h.Action("Singer2")->trigger();
    ModalDriver driver;
    driver.Then([](QWidget* widget) {
      auto* dialog = qobject_cast<ImportLyricsDialog*>(widget);
      QVERIFY2(dialog != nullptr, widget->metaObject()->className());
      QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Import Lyrics \xE2\x80\x94 Bo"));
      QCOMPARE(dialog->TrackBox()->currentData().toInt(), 2);
      QCOMPARE(dialog->StartBox()->value(), 0);
      dialog->TextBox()->setPlainText(QStringLiteral("sing a song"));
      dialog->OkButton()->click();
    });
    h.Action("ImportLyrics")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{1, "sing"}, {5, " a"}, {9, " song"}}));
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));
    h.Action("Undo")->trigger();
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{13, "old"}}));
  }

  // Tap Sync on Bo's lane takes Bo's syllables from the cursor on, snaps them to Bo's melody,
  // and leaves Ann's lane (and her syllables on the page) alone; one Undo takes it back.
  void tapSyncTapsTheCurrentSingersLane() {
    WindowHarness h;
    OpenShownDuet(h);
    MainWindow& w = *h.window;
    PutLyric(w, 1, 1, "one");
    PutLyric(w, 1, 3, "two");
    h.Action("Singer2")->trigger();
    w.Document().SetEditCursor(1);
    w.Text1()->setFocus();
    QTest::keyClick(w.Text1(), Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(w.Text1()->text(), QString("one"));
    // Bo's syllables wait to be tapped; Ann's stay in her lane.
    QCOMPARE(LaneOfSinger(w, 1), Lane{});
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));
    const auto tapAt = [&](int32_t step) {
      h.device.position = step;
      w.StatusUpdate();
      QTest::keyClick(w.Text1(), Qt::Key_Space);
    };
    tapAt(4);  // snapped to Bo's note of step 5
    tapAt(9);
    QTest::keyClick(w.Text1(), Qt::Key_Escape);
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{5, "one"}, {9, "two"}}));
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));
    QCOMPARE(h.Action("Undo")->text(), QString("&Undo Tap Sync"));
    h.Action("Undo")->trigger();
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{1, "one"}, {3, "two"}}));
  }

  // A syllable dragged in the lyric row moves in the current singer's lane; Ann's syllable on
  // the target step's lane is no obstacle, and stays.
  void aDragMovesTheCurrentSingersSyllable() {
    WindowHarness h;
    OpenShownDuet(h);
    MainWindow& w = *h.window;
    PutLyric(w, 1, 5, "la");
    h.Action("Singer2")->trigger();
    QTest::mousePress(w.Picture1(), Qt::LeftButton, {}, LyricRowPoint(5));
    QTest::mouseMove(w.Picture1(), LyricRowPoint(2));
    QTest::mouseRelease(w.Picture1(), Qt::LeftButton, {}, LyricRowPoint(2));
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{2, "la"}}));
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));
    QCOMPARE(w.Text1()->text(), QString("la"));
    h.Action("Undo")->trigger();
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{5, "la"}}));
  }

  // The nudges move the current singer's syllable.
  void theNudgesMoveTheCurrentSingersSyllable() {
    WindowHarness h;
    OpenShownDuet(h);
    MainWindow& w = *h.window;
    PutLyric(w, 1, 2, "la");
    h.Action("Singer2")->trigger();
    w.Document().SetEditCursor(2);
    h.Action("NudgeLater")->trigger();
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{3, "la"}}));
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));
  }

  // The Singers dialog: Add Singer offers the best melody not yet sung; the names, the colour
  // (through the colour dialog) and the melody tracks are taken on OK, the singers as one step,
  // "Undo Singers", the first singer's melody as Melody Track's choice.
  void theSingersDialogAddsRenamesAndRecolours() {
    WindowHarness h;
    Open(h, DuetSong());
    MainWindow& w = *h.window;
    ShowActive(w);
    ModalDriver driver;
    driver.Then([](QWidget* widget) {
      auto* dialog = qobject_cast<SingersDialog*>(widget);
      QVERIFY2(dialog != nullptr, widget->metaObject()->className());
      QCOMPARE(dialog->RowCount(), 1);
      QVERIFY(!dialog->RemoveButton(0)->isEnabled());
      dialog->NameBox(0)->setText(QStringLiteral("Ann"));
      dialog->AddButton()->click();
      QCOMPARE(dialog->RowCount(), 2);
      QCOMPARE(dialog->NameBox(1)->text(), QString("Singer 2"));
      QCOMPARE(dialog->TrackBox(1)->currentData().toInt(), 2);
      QCOMPARE(dialog->ColourOf(1), QColor(QRgb(kSingerPalette[1])));
      dialog->NameBox(1)->setText(QStringLiteral("Bo"));
      dialog->ColourButton(1)->click();  // the colour dialog, answered below
      QCOMPARE(dialog->ColourOf(1), QColor(QRgb(0x336699)));
      for (int i = 0; i < 2; ++i)
        dialog->AddButton()->click();
      QCOMPARE(dialog->RowCount(), 4);
      QVERIFY(!dialog->AddButton()->isEnabled());
      dialog->RemoveButton(3)->click();  // empty lanes go without a question
      dialog->RemoveButton(2)->click();
      QCOMPARE(dialog->RowCount(), 2);
      // The two singers trade melodies.
      dialog->TrackBox(0)->setCurrentIndex(dialog->TrackBox(0)->findData(2));
      dialog->TrackBox(1)->setCurrentIndex(dialog->TrackBox(1)->findData(1));
      dialog->accept();
    });
    driver.Then([](QWidget* widget) {
      auto* colours = qobject_cast<QColorDialog*>(widget);
      QVERIFY2(colours != nullptr, widget->metaObject()->className());
      colours->setCurrentColor(QColor(QRgb(0x336699)));
      colours->accept();
    });
    h.Action("Singers")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    const Song& song = w.Document().CurrentSong();
    QCOMPARE(SingerCount(song), 2);
    QCOMPARE(SingerOf(song, 0).Name, std::string("Ann"));
    QCOMPARE(SingerOf(song, 1).Name, std::string("Bo"));
    QCOMPARE(SingerOf(song, 1).Colour, 0x336699u);
    QCOMPARE(w.Document().MelodyTrack(), 2);
    QCOMPARE(w.Document().MelodyTrackOf(1), 1);
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));
    QCOMPARE(LaneOfSinger(w, 1), Lane{});
    QCOMPARE(h.Action("Undo")->text(), QString("&Undo Singers"));
    QCOMPARE(EntriesOf(w.findChild<QMenu*>(QStringLiteral("SingerMenu"))),
             (QStringList{"&1 Ann (checked)", "&2 Bo"}));
    h.Action("Undo")->trigger();
    QCOMPARE(SingerCount(w.Document().CurrentSong()), 1);
    QCOMPARE(EntriesOf(w.findChild<QMenu*>(QStringLiteral("SingerMenu"))),
             (QStringList{"&1 Singer 1 (checked)"}));
  }

  // Removing a singer whose lane holds lyrics asks first, naming the singer and the lyrics;
  // No keeps the row, Yes takes it out, OK removes the singer (the current singer, clamped, is
  // the first again) and Undo brings the lane back.
  void removingASingerWithLyricsAsksFirstAndUndoBringsTheLaneBack() {
    WindowHarness h;
    OpenShownDuet(h);
    MainWindow& w = *h.window;
    PutLyric(w, 1, 1, "one");
    PutLyric(w, 1, 5, "two");
    h.Action("Singer2")->trigger();
    ModalDriver driver;
    const auto removeBo = [](QWidget* widget) {
      auto* dialog = qobject_cast<SingersDialog*>(widget);
      QVERIFY2(dialog != nullptr, widget->metaObject()->className());
      dialog->RemoveButton(1)->click();  // asked: No
      QCOMPARE(dialog->RowCount(), 2);
      dialog->RemoveButton(1)->click();  // asked: Yes
      QCOMPARE(dialog->RowCount(), 1);
      QCOMPARE(dialog->NameBox(0)->text(), QString("Ann"));
      dialog->accept();
    };
    driver.Then(removeBo);
    driver.Then(ModalDriver::Click(QMessageBox::No));
    driver.Then(ModalDriver::Click(QMessageBox::Yes));
    h.Action("Singers")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QStringList questions;
    for (const ModalDriver::Seen& seen : driver.seen) {
      if (seen.className == "QMessageBox")
        questions.append(seen.text);
    }
    const QString asked = QStringLiteral("Bo's lane holds 2 lyrics. Remove Bo and the lyrics?");
    QCOMPARE(questions, (QStringList{asked, asked}));
    QCOMPARE(SingerCount(w.Document().CurrentSong()), 1);
    QCOMPARE(w.CurrentSinger(), 0);
    QVERIFY(!Title(w)->isVisible());
    QCOMPARE(LaneOfSinger(w, 0), (Lane{{0, "Hel"}, {2, "lo"}}));

    h.Action("Undo")->trigger();
    QCOMPARE(SingerCount(w.Document().CurrentSong()), 2);
    QCOMPARE(LaneOfSinger(w, 1), (Lane{{1, "one"}, {5, "two"}}));
    QCOMPARE(SingerOf(w.Document().CurrentSong(), 1).Name, std::string("Bo"));
  }

  // Ctrl+1 to Ctrl+4 are the singers' and no other command's; the list of keyboard shortcuts
  // shows those of the song's singers under Lyrics > Singer.
  void theSingerKeysAreFreeAndListed() {
    WindowHarness h;
    Open(h, DuetSong());
    MainWindow& w = *h.window;
    MakeDuet(w);
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4}) {
      const QKeySequence sequence(Qt::CTRL | key);
      QStringList holders;
      for (const QAction* action : w.findChildren<QAction*>()) {
        if (action->shortcuts().contains(sequence))
          holders.append(action->objectName());
      }
      QCOMPARE(holders, QStringList{QStringLiteral("Singer%1").arg(key - Qt::Key_0)});
    }
    QStringList listed;
    for (const CommandKeys& command : CommandsOf(w)) {
      if (command.Command.startsWith(QStringLiteral("Singer >")))
        listed.append(command.Menu + ": " + command.Command + " = " + command.Keys);
    }
    QCOMPARE(listed,
             (QStringList{"Lyrics: Singer > 1 Ann = Ctrl+1", "Lyrics: Singer > 2 Bo = Ctrl+2"}));
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowDuetTest)
#include "window_duet_test.moc"
