// The View menu of the main window: the karaoke preview opened from it (the lines of the loaded
// song, following the device while it plays, the edit cursor's syllable while it is stopped,
// new lyrics and undo shown without a reload, closed with the window) and the zoom (every
// control at twice its place, the fonts twice as large, the score drawn sharp at twice the
// pixels on the same page, the choice kept in the settings for the next window).
#include <QAbstractButton>
#include <QActionGroup>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/transport_control.h"
#include "score/score_layout.h"
#include "tests/ui/classic_page.h"
#include "tests/ui/window_harness.h"
#include "ui/karaoke_preview_window.h"
#include "ui/view_commands.h"

namespace cantorelle::testing {
namespace {

using Preview = KaraokePreviewWindow;

// Paragraph 1: "Twin kle twin kle" (steps 2, 4, 8, 12) and "lit tle star" (14, 16, 18);
// paragraph 2: "How are" (24, 26). Before step 2 the title shows. The syllables at steps 8 and 18
// last four and six steps, so that a position one step into them is a quarter or a sixth sung
// however long the test takes to look.
const std::vector<std::pair<int, const char*>> kTwinkle = {
    {2, "\\Twin"}, {4, "kle "},  {8, "twin"},    {12, "kle"}, {14, "/lit"},
    {16, "tle "},  {18, "star"}, {24, "\\How "}, {26, "are"},
};

Bytes TwinkleSong() {
  std::vector<std::string> lyrics(32);
  for (const auto& [step, text] : kTwinkle)
    lyrics[static_cast<size_t>(step)] = text;
  return KarFile(MidiFile(96, {{{0, 72, 2}, {4, 74, 2}, {8, 76, 2}}}, 32), lyrics,
                 {"File one", "File two"}, {"Little Star", "Singer", "Words"});
}

// Pixels of exactly one colour inside a rectangle of the image.
int Count(const QImage& image, const QRectF& area, QRgb colour) {
  const QRect r = area.toAlignedRect().intersected(image.rect());
  int count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x)
      count += (image.pixel(x, y) | 0xFF000000u) == colour ? 1 : 0;
  }
  return count;
}

QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRectF Only(const std::vector<QRectF>& rects) {
  return rects.size() == 1 ? rects.front() : QRectF();
}

ViewCommands& ViewOf(MainWindow& window) {
  return *window.findChild<ViewCommands*>(QStringLiteral("ViewCommands"));
}

// The syllables of the preview's lines as text: "Twin|kle |twin|kle / lit|tle |star".
QString LinesShown(const Preview& preview) {
  QStringList lines;
  for (const PreviewLine& line : preview.State().Lines) {
    QStringList syllables;
    for (const PreviewSyllable& s : line.Syllables)
      syllables << QString::fromStdString(s.Text);
    lines << syllables.join('|');
  }
  return lines.join(QStringLiteral(" / "));
}

// How each syllable of the preview shows on its grab, line by line: S sung, P partly sung (the
// sung colour at its left, the other at its right), U unsung, D dimmed, M marked; "SSPU/UUU".
QString ColoursShown(Preview& preview) {
  const QImage image = Grab(preview);
  QStringList lines;
  for (std::size_t l = 0; l < preview.State().Lines.size(); ++l) {
    QString line;
    for (std::size_t s = 0; s < preview.State().Lines[l].Syllables.size(); ++s) {
      const QRectF r = Only(preview.SyllableRects(l, s));
      const QRectF left(r.left(), r.top(), r.width() / 4, r.height());
      const QRectF right(r.right() - r.width() / 4, r.top(), r.width() / 4, r.height());
      const int sung = Count(image, r, Preview::kSung);
      const int unsung = Count(image, r, Preview::kUnsung);
      if (Count(image, r, Preview::kMarked) > 20)
        line += 'M';
      else if (Count(image, r, Preview::kDimmed) > 20 && sung + unsung == 0)
        line += 'D';
      else if (sung > 20 && unsung == 0)
        line += 'S';
      else if (unsung > 20 && sung == 0)
        line += 'U';
      else if (Count(image, left, Preview::kSung) > 5 && Count(image, right, Preview::kUnsung) > 5)
        line += 'P';
      else
        line += '?';
    }
    lines << line;
  }
  return lines.join('/');
}

void TypeSyllable(MainWindow& window, const char* text) {
  QTest::keyClicks(window.Text1(), QString::fromLatin1(text));
  QTest::keyClick(window.Text1(), Qt::Key_Return);
}

// The pixel of a step's column (its middle) on the score at a zoom, the first visible step 0.
QPoint ColumnPoint(int step, double zoom) {
  return QPoint(int((kFirstColumnX + kColumnWidth * step + kColumnWidth / 2) * zoom / 15),
                int(2000 * zoom / 15));
}

bool IsPaletteColour(QRgb p) {
  for (int i = 0; i < 16; ++i) {
    if ((p | 0xFF000000u) == ImageSurface::PaletteColour(i))
      return true;
  }
  return false;
}

// The staff lines of a grab of the score: each a run of rows dark across nearly the whole
// width right of the clefs; the number of rows of each.
std::vector<int> StaffLineRows(const QImage& image) {
  std::vector<int> lines;
  bool inLine = false;
  const int x0 = image.width() / 5;
  const int x1 = image.width() - 5;
  for (int y = 0; y < image.height(); ++y) {
    int dark = 0;
    for (int x = x0; x < x1; ++x)
      dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    const bool line = dark > (x1 - x0) * 9 / 10;
    if (line && !inLine)
      lines.push_back(0);
    if (line)
      ++lines.back();
    inLine = line;
  }
  return lines;
}

// The steps of the page whose column holds black ink off the staff lines.
std::set<int> StepsWithNotes(const QImage& image, double zoom) {
  std::set<int> steps;
  std::vector<bool> staffRow(size_t(image.height()), false);
  const int x0 = image.width() / 5;
  for (int y = 0; y < image.height(); ++y) {
    int dark = 0;
    for (int x = x0; x < image.width() - 5; ++x)
      dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    staffRow[size_t(y)] = dark > (image.width() - 5 - x0) * 9 / 10;
  }
  for (int step = 0; step < 13; ++step) {
    const int left = int((kFirstColumnX + kColumnWidth * step) * zoom / 15);
    const int right = int((kFirstColumnX + kColumnWidth * (step + 1)) * zoom / 15);
    int ink = 0;
    for (int y = 0; y < int(3400 * zoom / 15); ++y) {
      if (staffRow[size_t(y)] || (y > 0 && staffRow[size_t(y - 1)]) ||
          (y + 1 < image.height() && staffRow[size_t(y + 1)]))
        continue;
      for (int x = left; x < right; ++x)
        ink += image.pixel(x, y) == 0xFF000000u ? 1 : 0;
    }
    if (ink > 20 * zoom * zoom)
      steps.insert(step);
  }
  return steps;
}

// Runs of like pixels, along the rows, of an odd length (those touching the picture's edges left
// out): none in a picture stretched to twice its pixels, where every pixel is two.
int OddRuns(const QImage& image) {
  int odd = 0;
  for (int y = 0; y < image.height(); ++y) {
    int start = 0;
    for (int x = 1; x <= image.width(); ++x) {
      if (x < image.width() && image.pixel(x, y) == image.pixel(start, y))
        continue;
      if (start > 0 && x < image.width() && (x - start) % 2 == 1)
        ++odd;
      start = x;
    }
  }
  return odd;
}

// A window on the scripted device drawing into its own picture (not the recording surface), so
// that the pixels of the score can be looked at.
struct PictureWindow {
  FakeSequencer device;
  std::unique_ptr<MainWindow> window;
  QWidget* transport = nullptr;

  PictureWindow() {
    transport = new TransportControl(device);
    window = std::make_unique<MainWindow>(device, transport);
    cantorelle::testing::UseClassicPage(*window);
  }
};

}  // namespace

class WindowViewTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir settingsDir_;

  static void ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
  }

  // Loads the song and opens the preview from the View menu.
  static Preview* OpenPreview(WindowHarness& h, ModalDriver& driver) {
    h.Load(driver, h.Put("twinkle.kar", TwinkleSong()), true);
    h.window->show();
    if (!QTest::qWaitForWindowExposed(h.window.get()))
      return nullptr;
    h.Action("KaraokePreview")->trigger();
    Preview* preview = ViewOf(*h.window).Preview();
    if (preview == nullptr || !QTest::qWaitForWindowExposed(preview))
      return nullptr;
    preview->resize(960, 540);
    return preview;
  }

  // The device reports a position while it plays; the window hears it at its status update.
  static void Play(WindowHarness& h, int32_t step) {
    h.device.mode = SequencerMode::Playing;
    h.device.position = step;
    h.device.listener->StatusUpdate();
  }

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    // The settings of this test only: never the user's.
    QCoreApplication::setOrganizationName(QStringLiteral("CantorelleTests"));
    QCoreApplication::setApplicationName(QStringLiteral("window-view"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    QVERIFY(QSettings().fileName().startsWith(settingsDir_.path()));
  }

  void init() { QSettings().clear(); }

  void viewMenuHoldsThePreviewAndTheZoomChoices() {
    WindowHarness h;
    QMenu* view = h.window->ViewMenu();
    QAction* preview = h.Action("KaraokePreview");
    QVERIFY(preview != nullptr);
    QVERIFY(view->actions().contains(preview));
    QCOMPARE(preview->text(), QString("&Karaoke Preview"));
    QCOMPARE(preview->shortcut(), QKeySequence("Ctrl+Shift+K"));
    QVERIFY(preview->isCheckable() && !preview->isChecked());

    auto* zoom = view->findChild<QMenu*>(QStringLiteral("ZoomMenu"));
    QVERIFY(zoom != nullptr);
    QCOMPARE(zoom->title(), QString("&Zoom"));
    QStringList entries;
    for (QAction* a : zoom->actions())
      entries << a->objectName() + "|" + a->text() + (a->isChecked() ? "|checked" : "");
    QCOMPARE(entries, (QStringList{"Zoom100|100 %|checked", "Zoom150|150 %", "Zoom200|200 %"}));
    QActionGroup* group = h.Action("Zoom150")->actionGroup();
    QVERIFY(group != nullptr && group->isExclusive());
    QCOMPARE(h.Action("Zoom200")->actionGroup(), group);
    h.Action("Zoom150")->trigger();
    QVERIFY(h.Action("Zoom150")->isChecked());
    QVERIFY(!h.Action("Zoom100")->isChecked() && !h.Action("Zoom200")->isChecked());
  }

  // Opened from the menu while the song is stopped: a window of its own, resizable, dark, with
  // the line of the edit cursor (step 0, before the first syllable: the title above the first
  // line). Closing it unchecks the entry; the entry opens it again; it closes with the window.
  void previewOpensFromTheMenuAndClosesWithTheWindow() {
    WindowHarness h;
    ModalDriver driver;
    Preview* preview = OpenPreview(h, driver);
    QVERIFY(preview != nullptr);
    QVERIFY(h.Action("KaraokePreview")->isChecked());
    QVERIFY(preview->isWindow() && preview->parentWidget() == nullptr);
    QVERIFY(preview->minimumSize() != preview->maximumSize());
    QCOMPARE(preview->windowTitle(), QString("Karaoke Preview"));
    QCOMPARE(LinesShown(*preview), QString("Twin|kle |twin|kle"));
    QCOMPARE(ColoursShown(*preview), QString("UUUU"));
    const QImage image = Grab(*preview);
    QCOMPARE(image.pixel(3, 3) | 0xFF000000u, Preview::kBackground);
    QVERIFY(preview->TitleRect().has_value());
    QVERIFY(Count(image, *preview->TitleRect(), Preview::kTitle) > 30);

    preview->close();
    QVERIFY(!h.Action("KaraokePreview")->isChecked());
    h.Action("KaraokePreview")->trigger();
    QVERIFY(preview->isVisible());
    QCOMPARE(ViewOf(*h.window).Preview(), preview);
    h.Action("KaraokePreview")->trigger();
    QVERIFY(!preview->isVisible());

    h.Action("KaraokePreview")->trigger();
    QVERIFY(preview->isVisible());
    QVERIFY(h.window->close());
    QVERIFY(!preview->isVisible());
    QVERIFY(!h.Action("KaraokePreview")->isChecked());
  }

  // Ctrl+Shift+K opens the preview with the focus in the lyric box (which would take the key
  // for itself) and closes it again from the preview's own window.
  void shortcutOpensThePreviewFromTheLyricBoxAndClosesItFromThePreview() {
    WindowHarness h;
    ShowActive(*h.window);
    h.window->Text1()->setFocus();
    QTest::keyClick(h.window->Text1(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    Preview* preview = ViewOf(*h.window).Preview();
    QVERIFY(preview != nullptr && preview->isVisible());
    QVERIFY(h.window->Text1()->text().isEmpty());
    QVERIFY(QTest::qWaitForWindowActive(preview));
    QTest::keyClick(preview, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!preview->isVisible());
    QVERIFY(!h.Action("KaraokePreview")->isChecked());
  }

  // While the device plays the preview shows its position: the syllables before it in the sung
  // colour, the one being sung filling, the rest unsung, the next paragraph dimmed after the
  // last syllable of one, the title before the first syllable.
  void previewFollowsThePlayingDevice_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("colours");
    QTest::addColumn<bool>("title");
    QTest::newRow("before the first syllable") << 1 << "Twin|kle |twin|kle / lit|tle |star"
                                               << "UUUU/UUU" << true;
    QTest::newRow("into the third syllable") << 9 << "Twin|kle |twin|kle / lit|tle |star"
                                             << "SSPU/UUU" << false;
    QTest::newRow("the paragraph's last syllable, the next one ahead")
        << 19 << "Twin|kle |twin|kle / lit|tle |star / How |are"
        << "SSSS/SSP/DD" << false;
    QTest::newRow("the second paragraph") << 27 << "How |are"
                                          << "SP" << false;
  }

  void previewFollowsThePlayingDevice() {
    QFETCH(int, position);
    QFETCH(QString, lines);
    QFETCH(QString, colours);
    QFETCH(bool, title);
    WindowHarness h;
    ModalDriver driver;
    Preview* preview = OpenPreview(h, driver);
    QVERIFY(preview != nullptr);
    Play(h, position);
    QCOMPARE(LinesShown(*preview), lines);
    QCOMPARE(ColoursShown(*preview), colours);
    QCOMPARE(preview->TitleRect().has_value(), title);
    if (title)
      QVERIFY(Count(Grab(*preview), *preview->TitleRect(), Preview::kTitle) > 30);
  }

  // Between the device's whole steps the current syllable goes on filling with the time; paused,
  // it stays; stopped, the preview shows the edit cursor's line again.
  void currentSyllableFillsWhileTheStepSoundsAndStopReturnsToTheCursor() {
    WindowHarness h;
    ModalDriver driver;
    Preview* preview = OpenPreview(h, driver);
    QVERIFY(preview != nullptr);
    Play(h, 8);  // "twin", steps 8 to 12
    const double start = preview->State().Lines[0].Syllables[2].Sung;
    QVERIFY(start < 0.25);
    QTRY_VERIFY((h.device.listener->StatusUpdate(),
                 preview->State().Lines[0].Syllables[2].Sung > start + 0.05));
    QCOMPARE(ColoursShown(*preview), QString("SSPU/UUU"));

    h.device.mode = SequencerMode::Paused;
    h.device.listener->UpdatesOff();
    const double paused = preview->State().Lines[0].Syllables[2].Sung;
    QCOMPARE(paused, 0.0);  // at the step the device is at
    QCOMPARE(ColoursShown(*preview), QString("SSUU/UUU"));

    h.device.mode = SequencerMode::Stopped;
    h.window->Document().SetEditCursor(16);
    h.device.listener->Restore();
    QCOMPARE(LinesShown(*preview), QString("lit|tle |star"));
    QCOMPARE(ColoursShown(*preview), QString("UMU"));
  }

  // Stopped: a right click on the score moves the edit cursor, and the preview shows its line
  // with the cursor's syllable marked; on a step without a syllable, the line of the one before.
  void stoppedPreviewMarksTheEditCursorsSyllable_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("colours");
    QTest::newRow("on kle") << 4 << "Twin|kle |twin|kle"
                            << "UMUU";
    QTest::newRow("between syllables") << 10 << "Twin|kle |twin|kle"
                                       << "UUUU";
    QTest::newRow("on star") << 18 << "lit|tle |star"
                             << "UUM";
  }

  void stoppedPreviewMarksTheEditCursorsSyllable() {
    QFETCH(int, step);
    QFETCH(QString, lines);
    QFETCH(QString, colours);
    WindowHarness h;
    ModalDriver driver;
    Preview* preview = OpenPreview(h, driver);
    QVERIFY(preview != nullptr);
    // The page from step 0: steps 0 to 12 are columns on it; later ones a page on.
    const int first = step > 12 ? 12 : 0;
    h.window->SetFirstVisibleStep(first);
    QTest::mouseClick(h.window->Picture1(), Qt::RightButton, {}, ColumnPoint(step - first, 1.0));
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, step);
    QTRY_COMPARE(ColoursShown(*preview), colours);
    QCOMPARE(LinesShown(*preview), lines);
  }

  // A left click on the score plays two steps from the clicked one while the window waits for
  // them: meanwhile the preview shows the song sung up to there; afterwards, the cursor again.
  void previewShowsTheStepsAClickOnTheScorePlays() {
    WindowHarness h;
    ModalDriver driver;
    Preview* preview = OpenPreview(h, driver);
    QVERIFY(preview != nullptr);
    QString linesWhilePlaying;
    QString coloursWhilePlaying;
    h.device.onPlay = [&](FakeSequencer& device) {
      if (device.Wait()) {
        linesWhilePlaying = LinesShown(*preview);
        coloursWhilePlaying = ColoursShown(*preview);
      }
    };
    QTest::mouseClick(h.window->Picture1(), Qt::LeftButton, {}, ColumnPoint(9, 1.0));
    QCOMPARE(h.device.commands.back(), std::string("Play"));
    QCOMPARE(linesWhilePlaying, QString("Twin|kle |twin|kle / lit|tle |star"));
    QCOMPARE(coloursWhilePlaying, QString("SSPU/UUU"));
    QTRY_COMPARE(ColoursShown(*preview), QString("UUUU"));
    QVERIFY(preview->TitleRect().has_value());
  }

  // A syllable typed into the lyric box shows in the preview at once, and its undo takes it
  // back: the preview's picture is again what it was before the typing.
  void previewShowsTypedLyricsAndTheirUndo() {
    WindowHarness h;
    ModalDriver driver;
    Preview* preview = OpenPreview(h, driver);
    QVERIFY(preview != nullptr);
    // The cursor moved without an edit: the preview finds it by itself (no title past step 0).
    h.window->Document().SetEditCursor(10);
    h.window->SetLyricBoxText("");
    QTRY_VERIFY(!preview->TitleRect().has_value());
    QCOMPARE(LinesShown(*preview), QString("Twin|kle |twin|kle"));
    const QImage before = Grab(*preview);

    ShowActive(*h.window);
    h.window->Text1()->setFocus();
    TypeSyllable(*h.window, "ty");
    QTRY_COMPARE(LinesShown(*preview), QString("Twin|kle |twin|ty|kle"));
    QCOMPARE(ColoursShown(*preview), QString("UUUUU"));
    QVERIFY(Grab(*preview) != before);

    QTest::keyClick(h.window->Text1(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(h.window->CurrentSong().Lyrics.Text[10], std::string());
    QTRY_COMPARE(LinesShown(*preview), QString("Twin|kle |twin|kle"));
    QCOMPARE(h.window->CurrentSong().Lyrics.Current, 10);
    QTRY_COMPARE(Grab(*preview), before);

    // A new line starts where a syllable begins with "/".
    h.window->Document().SetEditCursor(8);
    h.window->SetLyricBoxText("/twin");
    QTest::keyClick(h.window->Text1(), Qt::Key_Return);
    QTRY_COMPARE(LinesShown(*preview), QString("twin|kle"));
  }

  // 200 %: every control at twice its place, the fonts and the transport twice as large, the
  // score twice the pixels each way, drawn at that size (palette colours only, thin staff lines,
  // detail finer than two pixels) and showing the same steps; a click lands on the same step.
  void zoomScalesTheWindowAndDrawsTheScoreSharp() {
    PictureWindow p;
    MainWindow& w = *p.window;
    const QString folder = settingsDir_.filePath("song");
    QVERIFY(QDir().mkpath(folder));
    const QString song = folder + "/notes.mid";
    const Bytes midi = MidiFile(96, {{{0, 72, 2}, {4, 72, 2}, {8, 72, 2}}}, 32);
    QVERIFY(WriteFile(song, midi));
    p.device.openLength = LengthOf(midi);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.OpenFromCommandLine(song));

    struct Control {
      QWidget* widget;
      QRect rect;
    };
    std::vector<Control> at100;
    for (QWidget* c : w.Client()->findChildren<QWidget*>()) {
      if (c->property("twipsRect").isValid())
        at100.push_back({c, c->geometry()});
    }
    QVERIFY(at100.size() >= 5);
    const QSize client100 = w.Client()->size();
    const double text100 = w.Text1()->font().pointSizeF();
    const double button100 = w.Command1()->font().pointSizeF();
    const double menu100 = w.menuBar()->font().pointSizeF();
    std::vector<QSize> icons100;
    for (auto* button : w.Client()->findChildren<QAbstractButton*>())
      icons100.push_back(button->iconSize());
    const QImage picture100 = Grab(*w.Picture1());
    const QSize image100 = w.Picture1()->Surface().Image().size();
    QCOMPARE(picture100.size(), QSize(505, 281));

    w.SetZoom(2.0);
    QCOMPARE(w.Zoom(), 2.0);
    for (const Control& c : at100)
      QCOMPARE(c.widget->geometry(), QRect(c.rect.topLeft() * 2, c.rect.size() * 2));
    QCOMPARE(w.Picture1()->geometry(), QRect(0, 0, 1010, 562));
    QCOMPARE(w.Client()->size(), client100 * 2);
    QTRY_VERIFY(w.width() >= 1010 && w.height() >= 702);
    QCOMPARE(w.Text1()->font().pointSizeF(), text100 * 2);
    QCOMPARE(w.Command1()->font().pointSizeF(), button100 * 2);
    QCOMPARE(w.menuBar()->font().pointSizeF(), menu100 * 2);
    QCOMPARE(p.transport->size(), QSize(192, 66));
    QCOMPARE(p.transport->findChildren<QAbstractButton*>().size(), 4);
    // The transport's symbols (and any other button's icon) twice as large.
    const QList<QAbstractButton*> buttons = w.Client()->findChildren<QAbstractButton*>();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
      if (!buttons[i]->icon().isNull())
        QCOMPARE(buttons[i]->iconSize(), icons100[size_t(i)] * 2);
    }

    QCOMPARE(w.Picture1()->Surface().Image().size(), image100 * 2);
    QCOMPARE(w.Picture1()->Surface().DevicePixelRatio(), 2.0 * w.devicePixelRatioF());
    QTRY_COMPARE(Grab(*w.Picture1()).size(), QSize(1010, 562));
    const QImage picture200 = Grab(*w.Picture1());
    // The page: the same first step, the notes in the same columns, ten staff lines no thicker
    // than twice as thick as at 100 %.
    QCOMPARE(w.FirstVisibleStep(), 0);
    QCOMPARE(StepsWithNotes(picture200, 2.0), StepsWithNotes(picture100, 1.0));
    QCOMPARE(StepsWithNotes(picture100, 1.0), (std::set<int>{4, 8}));
    const std::vector<int> lines100 = StaffLineRows(picture100);
    const std::vector<int> lines200 = StaffLineRows(picture200);
    QCOMPARE(lines100.size(), size_t{10});
    QCOMPARE(lines200.size(), size_t{10});
    for (size_t i = 0; i < lines200.size(); ++i)
      QVERIFY2(lines200[i] >= 1 && lines200[i] <= 2 * lines100[i] && lines200[i] <= 2,
               qPrintable(QString("line %1: %2 rows").arg(i).arg(lines200[i])));
    // Sharp: nothing blended between colours, and detail finer than two pixels.
    int blended = 0;
    for (int y = 0; y < picture200.height(); ++y) {
      for (int x = 0; x < picture200.width(); ++x)
        blended += IsPaletteColour(picture200.pixel(x, y)) ? 0 : 1;
    }
    QCOMPARE(blended, 0);
    QVERIFY(OddRuns(picture200) > 100);
    QCOMPARE(OddRuns(picture100.scaled(picture100.size() * 2)), 0);  // what a stretch shows

    // A right click on step 8's column at the zoomed size moves the cursor to step 8.
    QTest::mouseClick(w.Picture1(), Qt::RightButton, {}, ColumnPoint(8, 2.0));
    QCOMPARE(w.CurrentSong().Lyrics.Current, 8);

    // Back to 100 %: every control where it was.
    w.SetZoom(1.0);
    for (const Control& c : at100)
      QCOMPARE(c.widget->geometry(), c.rect);
    QCOMPARE(w.Text1()->font().pointSizeF(), text100);
    QCOMPARE(w.Picture1()->Surface().Image().size(), image100);
  }

  // The menus are windows of their own: at 200 % each one, submenus and the Help menu made after
  // the View commands included, shows its entries in a font twice the size, and a popped-up
  // menu's rows are about twice as tall. A window opened at a kept zoom scales them too.
  void zoomScalesTheMenusFonts() {
    // Every menu of the window, the submenus and those that came with later commands included.
    auto menusOf = [](MainWindow& w) {
      QList<QMenu*> menus;
      for (const char* name :
           {"FileMenu", "EditMenu", "OptionsMenu", "KARInfoMenu", "LyricsMenu", "ViewMenu",
            "HelpMenu", "ZoomMenu", "OpenRecentMenu", "MelodyTrackMenu", "Export"})
        menus << w.findChild<QMenu*>(name);
      return menus;
    };
    auto rowHeight = [](QMenu* menu) {
      menu->popup(QPoint(10, 10));
      if (!QTest::qWaitForWindowExposed(menu))
        return -1;
      const int height = menu->actionGeometry(menu->actions().constFirst()).height();
      menu->hide();
      return height;
    };
    std::map<QString, double> points100;
    int fileRow100 = 0;
    {
      WindowHarness h;
      for (QMenu* menu : menusOf(*h.window)) {
        QVERIFY(menu != nullptr);
        points100[menu->objectName()] = menu->font().pointSizeF();
      }
      fileRow100 = rowHeight(h.window->FileMenu());
      QVERIFY(fileRow100 > 0);
      h.Action("Zoom200")->trigger();
      for (QMenu* menu : menusOf(*h.window))
        QCOMPARE(menu->font().pointSizeF(), points100[menu->objectName()] * 2);
      const int fileRow200 = rowHeight(h.window->FileMenu());
      // The row's fixed padding does not grow: the text in it does.
      QVERIFY2(fileRow200 >= fileRow100 * 3 / 2,
               qPrintable(QString("%1 then %2").arg(fileRow100).arg(fileRow200)));
    }
    WindowHarness h;
    QCOMPARE(h.window->Zoom(), 2.0);
    for (QMenu* menu : menusOf(*h.window))
      QCOMPARE(menu->font().pointSizeF(), points100[menu->objectName()] * 2);
    h.Action("Zoom100")->trigger();
    for (QMenu* menu : menusOf(*h.window))
      QCOMPARE(menu->font().pointSizeF(), points100[menu->objectName()]);
  }

  // 150 %: every control at its twips x 1.5 / 15, whole pixels cut down.
  void zoomPlacesControlsAtTheirTwips() {
    PictureWindow p;
    MainWindow& w = *p.window;
    w.SetZoom(1.5);
    int placed = 0;
    for (QWidget* c : w.Client()->findChildren<QWidget*>()) {
      const QVariant twips = c->property("twipsRect");
      if (!twips.isValid())
        continue;
      const QRect t = twips.toRect();
      auto px = [](int v) { return int(v * 1.5 / 15); };
      QCOMPARE(c->geometry(), QRect(px(t.left()), px(t.top()), px(t.width()), px(t.height())));
      ++placed;
    }
    QVERIFY(placed >= 5);
    QCOMPARE(w.Text1()->geometry(), QRect(12, 468, 217, 48));
    QCOMPARE(w.Picture1()->size(), QSize(757, 421));
  }

  // The zoom chosen from the menu is kept: the next window opens at it, its entry checked.
  void zoomChoiceIsRestoredInTheNextWindow() {
    QRect text100;
    {
      WindowHarness h;
      text100 = h.window->Text1()->geometry();
      h.Action("Zoom200")->trigger();
      QCOMPARE(h.window->Zoom(), 2.0);
      QCOMPARE(QSettings().value("View/Zoom").toInt(), 200);
    }
    {
      WindowHarness h;
      QCOMPARE(h.window->Zoom(), 2.0);
      QVERIFY(h.Action("Zoom200")->isChecked() && !h.Action("Zoom100")->isChecked());
      QCOMPARE(h.window->Text1()->geometry(), QRect(text100.topLeft() * 2, text100.size() * 2));
      QCOMPARE(h.window->Picture1()->size(), QSize(1010, 562));
      h.Action("Zoom100")->trigger();
    }
    {
      WindowHarness h;
      QCOMPARE(h.window->Zoom(), 1.0);
      QCOMPARE(h.window->Text1()->geometry(), text100);
    }
    // A value that is not one of the choices opens at 100 %.
    QSettings().setValue("View/Zoom", 1000);
    WindowHarness h;
    QCOMPARE(h.window->Zoom(), 1.0);
    QVERIFY(h.Action("Zoom100")->isChecked());
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowViewTest)
#include "window_view_test.moc"
