// The score as it reaches the screen: grabs of the real picture widget with a small song built
// here, the drawing aids of the View menu switched on one at a time.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/image_surface.h"
#include "tests/support/fake_sequencer.h"
#include "tests/ui/classic_page.h"
#include "tests/ui/song_fixture.h"
#include "ui/main_window.h"

namespace cantorelle::testing {
namespace {

constexpr int kDivision = 96;
constexpr int kTicksPerStep = kDivision / 4;

// Columns in pixels at 100 %: step s of the page from F begins at (s - F) * 500 + 600 twips.
int ColumnLeft(int column) {
  return (600 + column * 500) / 15;
}

// A track of notes on one channel, each one step long.
Bytes ChannelTrack(int channel, const std::vector<std::pair<int, int>>& stepPitch, int endStep) {
  Track track;
  uint32_t now = 0;
  for (const auto& [step, pitch] : stepPitch) {
    const auto on = static_cast<uint32_t>(step * kTicksPerStep);
    track.NoteOn(on - now, channel, pitch, 100);
    track.NoteOff(kTicksPerStep, channel, pitch);
    now = on + kTicksPerStep;
  }
  return Chunk("MTrk", track.End(static_cast<uint32_t>(endStep * kTicksPerStep) - now).Events());
}

// Track 1, the melody: middle C at step 0, C6 above the treble staff at 1 (it needs ledger
// lines), C1 far below the bass staff at 3 (it reaches into the classic lyric row), G4 at 5. Track
// 2: C3 at steps 4 and 8. Track 3: drums on channel 10 at steps 6, 7 and 10. 40 steps, lyrics on 0,
// 1, 3 (a wide one) and 4.
Bytes ScoreSong() {
  const Bytes midi = MidiFile(
      {Conductor(), ChannelTrack(0, {{0, 60}, {1, 84}, {3, 24}, {5, 67}}, 40),
       ChannelTrack(0, {{4, 48}, {8, 48}}, 40), ChannelTrack(9, {{6, 38}, {7, 38}, {10, 42}}, 40)},
      kDivision);
  std::vector<std::string> lyrics(41);
  lyrics[0] = "Hel";
  lyrics[1] = "lo";
  lyrics[3] = "wonderfully";
  lyrics[4] = "sun";
  return KarFile(midi, lyrics, {"", ""}, {"Score", "", ""});
}

bool IsWhite(QRgb pixel) {
  return (pixel & 0xffffff) == 0xffffff;
}

bool IsDark(QRgb pixel) {
  return qGray(pixel) < 96;
}

// The longest run of dark pixels in a row between x0 and x1.
int LongestDarkRun(const QImage& image, int row, int x0, int x1) {
  int longest = 0;
  int run = 0;
  for (int x = x0; x < x1; ++x) {
    run = IsDark(image.pixel(x, row)) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

int CountPixels(const QImage& image, const QRect& area, QRgb colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
  return count;
}

int CountInk(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += IsWhite(image.pixel(x, y)) ? 0 : 1;
  return count;
}

// The column of a step on the first page, from the top of the picture to above the lyric row.
QRect ColumnAbove(int column, int bottom = 3450 / 15) {
  return QRect(ColumnLeft(column) + 2, 0, 500 / 15 - 4, bottom);
}

struct ScoreWindow {
  FakeSequencer device;
  std::unique_ptr<MainWindow> window;
  QTemporaryDir folder;

  ScoreWindow() : window(std::make_unique<MainWindow>(device)) {}

  void Open(const Bytes& song, const QString& name = QStringLiteral("score.kar")) {
    const QString path = folder.filePath(name);
    QVERIFY(WriteFile(path, song));
    device.openLength = LengthOf(song, true);
    QVERIFY(window->OpenFromCommandLine(path));
  }
  QAction* Action(const char* name) const {
    return window->findChild<QAction*>(QLatin1String(name));
  }
  // Only the named aids on; the menu's options as the user would check them.
  void UseOnly(std::initializer_list<const char*> names) {
    UseClassicPage(*window);
    for (const char* name : names)
      Action(name)->setChecked(true);
  }
  QImage Grab() const {
    return window->Picture1()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

}  // namespace

class WindowScoreTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settings_.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("CantorelleTests"));
    QCoreApplication::setApplicationName(QStringLiteral("window-score"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
  }
  void init() { QSettings().clear(); }

  // With every aid off the page is the classic one, pixel for pixel: the picture stored from
  // the window as it was drawn before the aids existed.
  void withTheAidsOffThePageIsTheClassicOne() {
    ScoreWindow w;
    UseClassicPage(*w.window);
    w.Open(ScoreSong());
    const QImage stored(QStringLiteral(CANTORELLE_TEST_DATA_DIR "/classic_score_page.png"));
    QVERIFY(!stored.isNull());
    QCOMPARE(w.Grab(), stored.convertToFormat(QImage::Format_RGB32));
  }

  // A full repaint while the song plays, after the page turned twice, shows the page's notes
  // as a repaint while stopped does.
  void aFullRepaintWhilePlayingShowsThePagesNotes() {
    ScoreWindow w;
    UseClassicPage(*w.window);
    w.Open(ScoreSong());
    w.window->PageRepaint(RepaintForm::Full);
    const QImage stopped = w.Grab();
    w.device.mode = SequencerMode::Playing;
    for (int step : {0, 5, 12, 24, 30}) {
      w.device.position = step;
      w.window->StatusUpdate();
    }
    w.window->HScroll1()->setValue(0);
    w.window->PageRepaint(RepaintForm::Full);
    const QImage playing = w.Grab();
    for (int column : {0, 1, 3, 4, 5})
      QVERIFY2(CountInk(playing, ColumnAbove(column)) == CountInk(stopped, ColumnAbove(column)),
               qPrintable(QString::number(column)));
    QVERIFY(CountInk(playing, ColumnAbove(1)) > CountInk(playing, ColumnAbove(2)));
  }

  // C6 lies above the treble staff, C1 below the bass staff: with ledger lines, lines as wide as
  // a head and more cross their columns beyond the staves; without them nothing does.
  void ledgerLinesCrossTheNotesBeyondTheStaves() {
    ScoreWindow w;
    w.UseOnly({"LedgerLines"});
    w.Open(ScoreSong());
    const QImage with = w.Grab();
    w.UseOnly({});
    const QImage without = w.Grab();
    const int x0 = ColumnLeft(1);
    const int x1 = ColumnLeft(2);
    // The first ledger line above the treble staff, 162.5 twips above its top line.
    const int firstLine = static_cast<int>(std::lround(837 / 15.0));
    QVERIFY(LongestDarkRun(with, firstLine, x0, x1) >= 18);
    QCOMPARE(LongestDarkRun(without, firstLine, x0, x1), 0);
    // A line under the bass staff's bottom one.
    const int underBass = static_cast<int>(std::lround(2812 / 15.0));
    QVERIFY(LongestDarkRun(with, underBass, ColumnLeft(3), ColumnLeft(4)) >= 18);
    QCOMPARE(LongestDarkRun(without, underBass, ColumnLeft(3), ColumnLeft(4)), 0);
  }

  // Between the staves there is room for one ledger line, midway: B3 and C#4 lie on it and
  // print it through their heads; D4, just under the treble staff, needs none.
  void aNoteBetweenTheStavesGetsTheLedgerLineBetweenThem() {
    const Bytes midi =
        MidiFile({Conductor(), ChannelTrack(0, {{1, 59}, {2, 62}, {3, 61}}, 20)}, kDivision);
    ScoreWindow w;
    w.UseOnly({"LedgerLines"});
    w.Open(KarFile(midi, std::vector<std::string>(21), {"", ""}, {"Between", "", ""}));
    const QImage with = w.Grab();
    w.UseOnly({});
    const QImage without = w.Grab();
    // The line midway between the treble's bottom line (1650 twips) and the bass's top (2000).
    const int middle = static_cast<int>(std::lround(1825 / 15.0));
    const auto run = [&](const QImage& image, int column) {
      int longest = 0;
      for (int row = middle - 1; row <= middle + 1; ++row)
        longest = std::max(longest,
                           LongestDarkRun(image, row, ColumnLeft(column), ColumnLeft(column + 1)));
      return longest;
    };
    for (int column : {1, 3}) {
      QVERIFY2(run(with, column) >= 18, qPrintable(QString::number(run(with, column))));
      QVERIFY2(run(without, column) < 16, qPrintable(QString::number(run(without, column))));
    }
    QVERIFY2(run(with, 2) < 16, qPrintable(QString::number(run(with, 2))));
  }

  // The drum track starts hidden and the Tracks dialog shows it when checked; the next song
  // opens with its own defaults, not the boxes the user left.
  void aDrumTrackStartsHiddenAndVisibilityBelongsToTheSong() {
    ScoreWindow w;
    w.UseOnly({"HideDrumTracks"});
    w.Open(ScoreSong());
    QCOMPARE(w.window->Tracks()->TrackBoxValue(3), 0);
    QCOMPARE(w.window->Tracks()->TrackBoxValue(1), 1);
    QCOMPARE(w.window->Tracks()->TrackBoxValue(4), 2);
    QVERIFY(w.window->Tracks()->Check1(3)->toolTip().contains(QStringLiteral("drums")));
    QVERIFY(!w.window->Tracks()->Check1(1)->toolTip().contains(QStringLiteral("drums")));
    const QRect drumsOnly = ColumnAbove(7);
    const int staffAlone = CountInk(w.Grab(), ColumnAbove(9));  // a column without notes
    QCOMPARE(CountInk(w.Grab(), drumsOnly), staffAlone);
    w.window->Tracks()->Check1(3)->click();
    QVERIFY(CountInk(w.Grab(), drumsOnly) > staffAlone);

    w.window->Tracks()->Check1(1)->click();  // hidden by the user
    QCOMPARE(w.window->Tracks()->TrackBoxValue(1), 0);
    w.Open(MidiFile(kDivision, {{{0, 60}}, {{2, 64}}}, 20), QStringLiteral("other.mid"));
    QCOMPARE(w.window->Tracks()->TrackBoxValue(1), 1);
    QCOMPARE(w.window->Tracks()->TrackBoxValue(2), 1);
    QCOMPARE(w.window->Tracks()->TrackBoxValue(3), 2);
  }

  // The edit cursor on a step without notes or lyric shows as a light red band.
  void theCursorBandShowsTheCursorOnAnEmptyStep() {
    ScoreWindow w;
    w.UseOnly({"CursorBand"});
    w.Open(ScoreSong());
    QTest::mouseClick(w.window->Picture1(), Qt::RightButton, {}, QPoint(ColumnLeft(9) + 16, 200));
    QCOMPARE(w.window->CurrentSong().Lyrics.Current, 9);
    const QImage band = w.Grab();
    const QRect clear(ColumnLeft(9) + 4, 40, 24, 20);  // above the staff, nothing printed there
    QCOMPARE(CountPixels(band, clear, ImageSurface::CursorBandColour()),
             clear.width() * clear.height());
    // The old column is white again; the staff lines show through the band.
    QCOMPARE(CountPixels(band, QRect(ColumnLeft(0) + 4, 40, 24, 20), 0xffffffff), 24 * 20);
    QVERIFY(LongestDarkRun(band, 1000 / 15, ColumnLeft(9), ColumnLeft(10)) >= 30);
    w.UseOnly({});
    QCOMPARE(CountPixels(w.Grab(), clear, 0xffffffff), clear.width() * clear.height());
  }

  // Highlight Melody: the melody's notes print black, the other tracks' mid grey.
  void highlightMelodyGreysTheOtherTracks() {
    ScoreWindow w;
    w.UseOnly({"HighlightMelody"});
    w.Open(ScoreSong());
    w.window->Document().SetMelodyTrack(1);
    w.window->PageRepaint(RepaintForm::Full);
    const QImage image = w.Grab();
    const QRgb grey = ImageSurface::PaletteColour(kGrey);
    // Step 4: track 2's note alone; step 5: the melody's alone.
    QVERIFY(CountPixels(image, ColumnAbove(4), grey) > 30);
    QCOMPARE(CountPixels(image, ColumnAbove(5), grey), 0);
    // Lyrics > Melody Track: track 2 becomes the melody, and the page shows it at once.
    auto* menu = w.window->findChild<QMenu*>(QStringLiteral("MelodyTrackMenu"));
    QVERIFY(menu != nullptr);
    emit menu->aboutToShow();
    QAction* second = nullptr;
    for (QAction* action : menu->actions())
      if (action->text().contains(QStringLiteral("Track 2")))
        second = action;
    QVERIFY(second != nullptr);
    second->trigger();
    QCOMPARE(w.window->Document().MelodyTrack(), 2);
    const QImage swapped = w.Grab();
    QCOMPARE(CountPixels(swapped, ColumnAbove(4), grey), 0);
    QVERIFY(CountPixels(swapped, ColumnAbove(5), grey) > 30);
    w.UseOnly({});
    QCOMPARE(CountPixels(w.Grab(), ColumnAbove(4), grey), 0);
  }

  // Bar lines: before step 0 (in the cursor's red there) and before step 16, in grey, through
  // both staves; nothing there without them.
  void barLinesStandBeforeEachBar() {
    ScoreWindow w;
    w.UseOnly({"BarLines"});
    w.Open(ScoreSong());
    const QRgb grey = ImageSurface::PaletteColour(kGrey);
    const QRect betweenStaves(ColumnLeft(0) - 2, 1700 / 15, 4, 200 / 15);
    QVERIFY(CountInk(w.Grab(), betweenStaves) >= 200 / 15);
    w.window->HScroll1()->setValue(10);  // the page from step 10: bar 2 at step 16
    const QRect bar2 = betweenStaves.translated(ColumnLeft(6) - ColumnLeft(0), 0);
    QVERIFY(CountPixels(w.Grab(), bar2, grey) >= 200 / 15);
    w.UseOnly({});
    QCOMPARE(CountInk(w.Grab(), bar2), 0);
  }

  // A wide syllable before a lyric is cut at its column; the lyric row keeps below the notes.
  void aWideSyllableIsCutBeforeTheNextLyric() {
    ScoreWindow w;
    w.UseOnly({});
    w.Open(ScoreSong());
    const QRect nextColumnsLyric(ColumnLeft(4) - 3, 3500 / 15, 3, 20);
    // Whole, "wonderfully" runs into step 4's column.
    QVERIFY(CountInk(w.Grab(), QRect(ColumnLeft(4) + 1, 3500 / 15, 500 / 15, 20)) > 0);
    w.UseOnly({"FitSyllables"});
    const QImage cut = w.Grab();
    QCOMPARE(CountInk(cut, nextColumnsLyric), 0);
    w.UseOnly({"LyricsBelowNotes"});
    // C1 at step 3 reaches into the classic lyric row: the row moves down, under it.
    const QImage below = w.Grab();
    QCOMPARE(CountInk(below, QRect(ColumnLeft(0) + 2, 3500 / 15, 30, 5)), 0);
  }

  // At 200 % a note two octaves above the treble staff (F7) prints whole: the picture has grown
  // upwards for it, and the controls below moved down with it.
  void aNoteTwoOctavesAboveTheStaffIsWholeAt200Percent() {
    ScoreWindow w;
    UseClassicPage(*w.window);
    w.window->show();
    const int lyricBoxTop = w.window->Text1()->y();
    w.Action("Zoom200")->trigger();
    w.Open(MidiFile(kDivision, {{{0, 101, 4}, {4, 60, 4}}}, 20), QStringLiteral("high.mid"));
    const int headroom = w.window->Picture1()->Headroom();
    QVERIFY(headroom > 0);
    const QImage image = w.Grab();
    QCOMPARE(image.height(), static_cast<int>((4215 + headroom) / 15.0 * 2));
    // The note's column: white along the picture's top, the note's ink below it, above the
    // staff (whose top line is 1000 twips below the classic top).
    const int x0 = ColumnLeft(0) * 2;
    const int width = 500 / 15 * 2;
    QCOMPARE(CountInk(image, QRect(x0, 0, width, 2)), 0);
    const int staffTop = (headroom + 1000) * 2 / 15;
    QVERIFY(CountInk(image, QRect(x0, 2, width, staffTop - 12)) > 200);
    // Middle C's column above the staff stays empty: the classic page only moved down.
    QCOMPARE(CountInk(image, QRect(ColumnLeft(4) * 2, 0, width, staffTop - 12)), 0);
    QVERIFY(w.window->Text1()->y() >= lyricBoxTop * 2 + headroom * 2 / 15);
    // A song without high notes gives the room back.
    w.Open(MidiFile(kDivision, {{{0, 60, 4}}}, 20), QStringLiteral("low.mid"));
    QCOMPARE(w.window->Picture1()->Headroom(), 0);
    QCOMPARE(w.window->Text1()->y(), lyricBoxTop * 2);
  }

  // At 200 % the lowest note there is (C-1) prints whole and its syllable below it: the picture
  // has grown downwards for them.
  void theLowestNoteAndItsSyllableAreWholeAt200Percent() {
    ScoreWindow w;
    w.UseOnly({"LyricsBelowNotes"});
    w.window->show();
    w.Action("Zoom200")->trigger();
    const QRect classic = w.window->Picture1()->geometry();
    std::vector<std::string> lyrics(21);
    lyrics[0] = "deep";
    w.Open(KarFile(MidiFile(kDivision, {{{0, 0, 4}}}, 20), lyrics, {"", ""}, {"", "", ""}),
           QStringLiteral("deep.kar"));
    const int footroom = w.window->Picture1()->Footroom();
    QVERIFY(footroom > 0);
    const QImage image = w.Grab();
    QCOMPARE(image.height(), static_cast<int>((4215 + footroom) / 15.0 * 2));
    QVERIFY(image.height() > classic.height());
    // Along the picture's bottom nothing is printed; above it, the note's column holds the head
    // and, lowest, the red syllable of the cursor's step.
    const int x0 = ColumnLeft(0) * 2;
    const int width = 500 / 15 * 2;
    QCOMPARE(CountInk(image, QRect(x0, image.height() - 3, width, 3)), 0);
    const QRgb red = ImageSurface::PaletteColour(kLightRed);
    int lowestRed = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = x0; x < x0 + width; ++x) {
        if ((image.pixel(x, y) & 0xffffff) == (red & 0xffffff))
          lowestRed = y;
      }
    }
    // C-1's head is centred 4760 twips down: the syllable's ink lies below the head.
    QVERIFY(lowestRed > (4760 + 90) * 2 / 15);
    QVERIFY(lowestRed < image.height() - 3);
    // Turning the aid off gives the lyric row's room back, keeping the note's.
    w.Action("LyricsBelowNotes")->setChecked(false);
    QVERIFY(w.window->Picture1()->Footroom() < footroom);
    QVERIFY(w.window->Picture1()->Footroom() > 0);
  }

 private:
  QTemporaryDir settings_;
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowScoreTest)
#include "window_score_test.moc"
