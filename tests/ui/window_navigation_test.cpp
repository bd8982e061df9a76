// The score refresh of the main window: the scroll bar, the octave commands, the menus and
// dialogs that repaint, the right press that moves the edit cursor, and the wiring of the
// buttons, the left press and the sequencer's notifications.
#include <QtTest>

#include "score/score_layout.h"
#include "tests/ui/window_harness.h"

namespace cantorelle::testing {
namespace {

constexpr uint8_t kPitch = 72;

// One note on every step 0..39, lyrics on steps 0, 1 and 20.
Bytes DenseKaraokeSong() {
  std::vector<Note> notes;
  for (int32_t s = 0; s < 40; ++s)
    notes.push_back({s, kPitch});
  std::vector<std::string> lyrics(41);
  lyrics[0] = "one";
  lyrics[1] = "two";
  lyrics[20] = "twenty";
  return KarFile(MidiFile(96, {notes}, 40), lyrics, {}, {});
}

size_t PrintsAt(const WindowHarness& h, int32_t x, int color, const char* font) {
  return static_cast<size_t>(std::count_if(
      h.surface.prints.begin(), h.surface.prints.end(),
      [&](const Print& p) { return p.x == x && p.color == color && p.font == font; }));
}

std::vector<int32_t> Columns(int32_t first, int32_t last) {
  std::vector<int32_t> xs;
  for (int32_t s = first; s <= last; ++s)
    xs.push_back(ColumnX(s, first));
  return xs;
}

}  // namespace

class WindowNavigationTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowHarness> h_;
  std::unique_ptr<ModalDriver> driver_;
  int32_t length_ = 0;

  void LoadDenseSong() {
    const QString path = h_->Put("dense.kar", DenseKaraokeSong());
    length_ = LengthOf(ReadFile(path), true);
    h_->Load(*driver_, path, true);
    QVERIFY(h_->device.CanPlay());
  }

 private slots:
  void init() {
    h_ = std::make_unique<WindowHarness>();
    driver_ = std::make_unique<ModalDriver>();
  }
  void cleanup() {
    QCOMPARE(driver_->strays, 0);
    driver_.reset();
    h_.reset();
  }

  // A change of the scroll bar draws the 14 steps from its value and makes it the sequencer's
  // From; the first column is drawn twice while stopped, once while playing.
  void scrollingRepaintsFromTheNewFirstStep() {
    LoadDenseSong();
    h_->window->HScroll1()->setValue(5);
    QCOMPARE(h_->device.From(), 5);
    QCOMPARE(h_->NoteColumnsIn(kBlack), Columns(5, 18));
    QVERIFY(h_->PrintsIn(kLightRed).empty());  // the cursor at step 0 is off the page
    QCOMPARE(PrintsAt(*h_, 600, kBlack, kMusicFontName), size_t{2});
    QCOMPARE(PrintsAt(*h_, 1100, kBlack, kMusicFontName), size_t{1});

    h_->device.mode = SequencerMode::Playing;
    h_->window->HScroll1()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(h_->window->FirstVisibleStep(), 6);
    QCOMPARE(h_->device.From(), 6);
    QCOMPARE(PrintsAt(*h_, 600, kBlack, kMusicFontName), size_t{1});
    h_->device.mode = SequencerMode::Stopped;

    h_->window->HScroll1()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(h_->window->FirstVisibleStep(), 18);
    // Setting the value it already has is no change: nothing is drawn.
    const int clears = h_->surface.clears;
    h_->window->SetFirstVisibleStep(18);
    QCOMPARE(h_->surface.clears, clears);
    // The last page: columns beyond the song's end stay empty.
    h_->window->HScroll1()->setValue(length_);
    QCOMPARE(h_->window->FirstVisibleStep(), length_);
    QVERIFY(h_->NoteColumnsIn(kBlack).size() <= 1);
  }

  void scrollingWithoutASongDrawsTheStaffAndSetsFrom() {
    h_->window->HScroll1()->setMaximum(20);
    h_->window->HScroll1()->setValue(7);
    QCOMPARE(h_->device.From(), 7);
    QCOMPARE(h_->surface.prints.size(), size_t{34});
  }

  // The bar's maximum is the song's length, also beyond 16 bits.
  void aLongSongScrollsToItsEnd() {
    const Bytes song = MidiFile(96, {{{0, 60}, {40000, 62}}}, 40010);
    const int32_t length = LengthOf(song);
    QVERIFY(length > 40000);
    h_->Load(*driver_, h_->Put("long.mid", song), false);
    QCOMPARE(h_->window->HScroll1()->maximum(), length);
    h_->window->HScroll1()->setValue(40000);
    QCOMPARE(h_->device.From(), 40000);
    QCOMPARE(h_->NoteColumnsIn(kBlack), (std::vector<int32_t>{600}));
  }

  // Transpose moves every note by an octave and draws the notes only; a load keeps the shift.
  void octaveCommandsShiftTheNotesAndDrawNotesOnly() {
    LoadDenseSong();
    struct Step {
      const char* command;
      int32_t shift;
    };
    for (const Step& step : {Step{"TransposeUp", -1}, Step{"TransposeDown", 0},
                             Step{"TransposeDown", 1}, Step{"TransposeDown", 2}}) {
      h_->Action(step.command)->trigger();
      QCOMPARE(h_->window->CurrentSong().OctaveShift, step.shift);
      QVERIFY(h_->LyricPrints().empty());
      QVERIFY(h_->PrintsIn(kLightRed).empty());
      QCOMPARE(h_->NoteColumnsIn(kBlack), Columns(0, 13));
      for (size_t i = 34; i < h_->surface.prints.size(); ++i)
        QCOMPARE(h_->surface.prints[i].y, NoteY(kPitch, step.shift));
    }
    LoadDenseSong();
    QCOMPARE(h_->window->CurrentSong().OctaveShift, 2);
    // Without a song the notes-only form shows the empty staff.
    WindowHarness empty;
    empty.Action("TransposeUp")->trigger();
    QCOMPARE(empty.surface.prints.size(), size_t{34});
    QCOMPARE(empty.window->CurrentSong().OctaveShift, -1);
  }

  // Refresh Window repaints in full; closing Tracks, File Info and Song Info repaints without
  // the cursor column; a track box repaints only while a song is open.
  void menusAndTrackBoxesRepaintInTheirForms() {
    const int clearsBefore = h_->surface.clears;
    h_->window->Tracks()->SetTrackBoxValue(1, 0);
    h_->window->Tracks()->SetTrackBoxValue(1, 1);
    QCOMPARE(h_->surface.clears, clearsBefore);  // no song: the picture is not touched

    LoadDenseSong();
    h_->Action("RefreshWindow")->trigger();
    QCOMPARE(PrintsAt(*h_, 600, kLightRed, kMusicFontName), size_t{1});
    QCOMPARE(PrintsAt(*h_, 600, kLightRed, kLyricFontName), size_t{1});
    for (const char* command : {"TrackView", "FileInfo", "SongInfo"}) {
      driver_->Then(ModalDriver::Hide());
      h_->surface.ResetLog();
      h_->Action(command)->trigger();
      QVERIFY(driver_->AllAnswered());
      QCOMPARE(h_->surface.clears, 1);
      QVERIFY(h_->PrintsIn(kLightRed).empty());
      QCOMPARE(h_->NoteColumnsIn(kBlack), Columns(0, 13));
      QCOMPARE(PrintsAt(*h_, 1100, kBlack, kLyricFontName), size_t{1});  // "two"
    }
    h_->surface.ResetLog();
    h_->window->Tracks()->SetTrackBoxValue(1, 0);
    QCOMPARE(h_->surface.clears, 1);
    QVERIFY(h_->NoteColumnsIn(kBlack).empty());
    QCOMPARE(PrintsAt(*h_, 600, kBlack, kLyricFontName), size_t{1});
  }

  // The right button moves the edit cursor to the pressed column; presses left of the first
  // column or right of the song's end are taken to the song's first or last step.
  void rightPressMovesTheEditCursor_data() {
    QTest::addColumn<int>("first");  // the first visible step; -1: the song's length - 3
    QTest::addColumn<int>("xPixels");
    QTest::addColumn<int>("expected");  // -1: the song's length
    QTest::newRow("first column") << 0 << 40 << 0;
    QTest::newRow("left edge of the first page") << 0 << 3 << 0;
    QTest::newRow("first column's wide area") << 0 << 73 << 0;
    QTest::newRow("second column") << 0 << 74 << 1;
    QTest::newRow("left edge of a later page") << 10 << 3 << 9;
    QTest::newRow("fourteenth column") << 10 << 480 << 23;
    QTest::newRow("right of the song's end") << -1 << 480 << -1;
  }
  void rightPressMovesTheEditCursor() {
    QFETCH(int, first);
    QFETCH(int, xPixels);
    QFETCH(int, expected);
    LoadDenseSong();
    MainWindow& w = *h_->window;
    w.show();
    if (first < 0)
      first = length_ - 3;
    if (expected < 0)
      expected = length_;
    w.HScroll1()->setValue(first);
    w.Document().SetEditCursor(first + 1);  // on the page
    h_->surface.ResetLog();
    QTest::mousePress(w.Picture1(), Qt::RightButton, {}, QPoint(xPixels, 100));
    QCOMPARE(w.CurrentSong().Lyrics.Current, expected);
    QCOMPARE(w.Text1()->text().toStdString(), w.CurrentSong().Lyrics.Text.at(expected));
    // The old cursor column in black, then the new one in light red.
    QVERIFY(PrintsAt(*h_, ColumnX(first + 1, first), kBlack, kLyricFontName) == 1);
    const std::vector<Print> red = h_->PrintsIn(kLightRed);
    QVERIFY(!red.empty());
    for (const Print& p : red)
      QCOMPARE(p.x, ColumnX(expected, first));
    QCOMPARE(h_->surface.ForeColor(), int{kBlack});
  }

  void rightPressWithoutASongOrMiddlePressDoesNothing() {
    MainWindow& w = *h_->window;
    w.show();
    QTest::mousePress(w.Picture1(), Qt::RightButton, {}, QPoint(200, 100));
    QCOMPARE(w.CurrentSong().Lyrics.Current, 0);
    LoadDenseSong();
    h_->surface.ResetLog();
    QTest::mousePress(w.Picture1(), Qt::MiddleButton, {}, QPoint(200, 100));
    QCOMPARE(w.CurrentSong().Lyrics.Current, 0);
    QVERIFY(h_->surface.prints.empty());
    QVERIFY(h_->device.commands.back() != "Play");
  }

  // The left press previews two steps; the buttons and Enter run the lyric commands; the
  // sequencer's notifications reach the playback reactions.
  void pressesButtonsAndNotificationsReachTheirHandlers() {
    LoadDenseSong();
    MainWindow& w = *h_->window;
    w.show();
    QTest::mousePress(w.Picture1(), Qt::LeftButton, {}, QPoint(74, 100));
    const std::vector<std::string> tail(h_->device.log.end() - 7, h_->device.log.end());
    QCOMPARE(tail, (std::vector<std::string>{"Wait=true", "From=1", "To=3", "Play", "Wait=false",
                                             "From=0", "To=" + std::to_string(length_)}));

    w.Text1()->setText("sung");
    w.Command1()->click();
    QCOMPARE(w.CurrentSong().Lyrics.Text[0], std::string("sung"));
    QCOMPARE(w.CurrentSong().Lyrics.Current, 1);
    QCOMPARE(w.Text1()->text(), QString("two"));
    QVERIFY(w.IsModified());
    w.Command2()->click();
    QCOMPARE(w.CurrentSong().Lyrics.Text[1], std::string());

    QCOMPARE(h_->device.listener, static_cast<SequencerListener*>(&w));
    w.UpdatesOn();
    QCOMPARE(h_->device.UpdateInterval(), 1);
    w.UpdatesOff();
    QCOMPARE(h_->device.UpdateInterval(), 0);
    h_->surface.ResetLog();
    w.HScroll1()->setValue(2);
    w.Document().SetEditCursor(20);
    w.Restore();
    QCOMPARE(w.Text1()->text(), QString("twenty"));
    QCOMPARE(h_->device.From(), 2);
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowNavigationTest)
#include "window_navigation_test.moc"
