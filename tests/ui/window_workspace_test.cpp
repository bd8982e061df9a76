// The window's workspace: a window that grows with the screen and the page with it, the status
// bar, the score's keys, wheel and mouse, the playback keys, files dropped on the window, and
// what the window keeps between runs.
#include <QMimeData>
#include <QProgressDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "score/score_layout.h"
#include "tests/ui/window_harness.h"

namespace cantorelle::testing {
namespace {

constexpr uint8_t kPitch = 72;

// Notes of the melody at the given steps; the song ends at endStep.
Bytes MelodySong(const std::vector<int32_t>& steps, int32_t endStep) {
  std::vector<Note> notes;
  for (const int32_t s : steps)
    notes.push_back({s, kPitch});
  return MidiFile(96, {notes}, endStep);
}

std::vector<int32_t> Steps(int32_t count) {
  std::vector<int32_t> steps;
  for (int32_t s = 0; s < count; ++s)
    steps.push_back(s);
  return steps;
}

QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of one step column of the page (from the first visible step), the whole height.
QImage ColumnStrip(const QImage& picture, int32_t column) {
  const int left = (kFirstColumnX + kColumnWidth * column) / kTwipsPerPixel;
  return picture.copy(left, 0, kColumnWidth / kTwipsPerPixel - 1, picture.height());
}

// The centre of a step's column at a height in twips, in the picture's pixels at 100 %.
QPoint ColumnPoint(int32_t column, int32_t yTwips) {
  return QPoint((kFirstColumnX + kColumnWidth * column + kColumnWidth / 2) / kTwipsPerPixel,
                yTwips / kTwipsPerPixel);
}

const QPoint kLyricRow = QPoint(0, (kLyricRowY + 150) / kTwipsPerPixel);

void ShowActive(QWidget& w) {
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Opens a song as the command line does, with the length the device reports.
void Open(MainWindow& w, FakeSequencer& device, const QString& path) {
  device.openLength = LengthOf(ReadFile(path), path.endsWith(".kar"));
  QVERIFY(w.OpenFromCommandLine(path));
  QVERIFY(device.CanPlay());
}

void Drop(QWidget& target, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  QVERIFY(drop.isAccepted());
}

}  // namespace

class WindowWorkspaceTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir settingsDir_;

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("CantorelleTests"));
    QCoreApplication::setApplicationName(QStringLiteral("window-workspace"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
  }
  void init() { QSettings().clear(); }

  // At 1600 x 1000 the picture shows the notes of at least 40 steps, each column where the
  // smallest window places it, and the row of controls stands whole along the bottom.
  void aLargeWindowShowsMoreStepsAndTheWholeBottomRow() {
    FakeSequencer device;
    QTemporaryDir folder;
    const QString path = folder.filePath("wide.mid");
    WriteFile(path, MelodySong(Steps(40), 40));
    MainWindow w(device);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(1600, 1000);
    QTRY_COMPARE(w.size(), QSize(1600, 1000));
    Open(w, device, path);
    QVERIFY2(w.PageSteps() >= 40, qPrintable(QString::number(w.PageSteps())));
    QCOMPARE(w.HScroll1()->pageStep(), w.PageSteps() - 2);
    QCOMPARE(w.Picture1()->width(), w.Client()->width());

    const QImage shot = Grab(*w.Picture1());
    QCOMPARE(shot.width(), w.Client()->width());
    // A column past the song's end holds the staff alone: every step of the song shows more.
    const int32_t empty = w.PageSteps() - 2;
    QVERIFY(empty > 40);
    const QImage staffOnly = ColumnStrip(shot, empty);
    QCOMPARE(ColumnStrip(shot, empty + 1), staffOnly);
    for (int32_t s = 0; s < 40; ++s)
      QVERIFY2(ColumnStrip(shot, s) != staffOnly, qPrintable(QString::number(s)));

    const QWidget* row[] = {w.Text1(), w.Command1(), w.Command2(), w.MMControl1(),
                            w.findChild<QWidget*>("SpeedBox")};
    const QRect client = w.Client()->rect();
    for (const QWidget* control : row) {
      QVERIFY(control != nullptr);
      QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
      QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
      QCOMPARE(control->visibleRegion().boundingRect(), control->rect());
      QCOMPARE(control->y(), w.Text1()->y());
      QVERIFY(control->y() >= w.HScroll1()->geometry().bottom());
    }
    QVERIFY(w.Text1()->geometry().bottom() > client.bottom() - 40);
    // Back at the smallest size everything stands where it stood.
    w.resize(w.minimumSize());
    QTRY_COMPARE(w.Client()->size(), QSize(505, 351));
    QCOMPARE(w.Picture1()->geometry(), QRect(0, 0, 505, 281));
    QCOMPARE(w.Text1()->geometry(), QRect(8, 312, 145, 32));
    QCOMPARE(w.PageSteps(), 14);
  }

  // The page turn while playing, two steps before the page's end, follows the page's width.
  void thePageTurnsTwoStepsBeforeTheEndOfAWidePage() {
    WindowHarness h;
    h.window->show();
    h.window->resize(1600, 1000);
    QTRY_COMPARE(h.window->size(), QSize(1600, 1000));
    Open(*h.window, h.device, h.Put("long.mid", MelodySong(Steps(200), 200)));
    const int32_t turn = h.window->PageSteps() - 2;
    h.device.mode = SequencerMode::Playing;
    for (const int32_t heard : {1, 12, turn - 1}) {
      h.device.position = heard;
      h.window->StatusUpdate();
      QCOMPARE(h.window->FirstVisibleStep(), 0);
    }
    h.device.position = turn;
    h.window->StatusUpdate();
    QCOMPARE(h.window->FirstVisibleStep(), turn);
    QVERIFY(h.window->StatusLine()->text().startsWith(QString("Playing step %1").arg(turn)));
  }

  // In the score (focused by a click): Left/Right a step, Ctrl+Left/Right the melody's note
  // starts, Home/End, PgDn a page with the page following; Enter goes to the lyric box. The
  // status bar tells the cursor's step, bar, beat and time.
  void theScoresKeysMoveTheCursor() {
    WindowHarness h;
    MainWindow& w = *h.window;
    ShowActive(w);
    Open(w, h.device, h.Put("keys.mid", MelodySong({0, 3, 7, 20, 60}, 64)));
    const int32_t& cursor = w.Document().CurrentSong().Lyrics.Current;
    QTest::mouseClick(w.Picture1(), Qt::RightButton, {}, ColumnPoint(0, 1500));
    QTRY_VERIFY(w.Picture1()->hasFocus());
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int32_t cursor;
      int32_t first;
    } presses[] = {
        {Qt::Key_Right, {}, 1, 0},
        {Qt::Key_Right, {}, 2, 0},
        {Qt::Key_Left, {}, 1, 0},
        {Qt::Key_Right, Qt::ControlModifier, 3, 0},
        {Qt::Key_Right, Qt::ControlModifier, 7, 0},
        {Qt::Key_Right, Qt::ControlModifier, 20, 18},  // off the page: in its third column
        {Qt::Key_Left, Qt::ControlModifier, 7, 5},
        {Qt::Key_PageDown, {}, 19, 17},
        {Qt::Key_PageUp, {}, 7, 5},
        {Qt::Key_Home, {}, 0, 0},
        {Qt::Key_End, {}, 64, 62},
        {Qt::Key_Left, Qt::ControlModifier, 60, 58},
    };
    for (const auto& p : presses) {
      QTest::keyClick(w.Picture1(), p.key, p.modifiers);
      QCOMPARE(cursor, p.cursor);
      QCOMPARE(w.FirstVisibleStep(), p.first);
    }
    // The cursor's column is drawn in light red where it stands.
    QVERIFY(!h.PrintsIn(kLightRed).empty());
    QTest::keyClick(w.Picture1(), Qt::Key_Home);
    QTest::keyClick(w.Picture1(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(w.Picture1(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(w.Picture1(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(cursor, 20);
    // 120 quarters a minute in 4/4: step 20 is bar 2, beat 2, at 2.5 s.
    const QString status = w.StatusLine()->text();
    QVERIFY2(status.contains("Step 20") && status.contains("Bar 2, beat 2") &&
                 status.contains("0:02.5") && status.contains("Melody: track 1") &&
                 status.contains("0 lyrics"),
             qPrintable(status));
    QTest::keyClick(w.Picture1(), Qt::Key_Return);
    QTRY_VERIFY(w.Text1()->hasFocus());
    QCOMPARE(cursor, 20);
  }

  // The wheel scrolls the page by steps, also with Shift; Ctrl+wheel takes the next zoom.
  void theWheelScrollsAndZooms() {
    WindowHarness h;
    MainWindow& w = *h.window;
    ShowActive(w);
    Open(w, h.device, h.Put("wheel.mid", MelodySong(Steps(100), 100)));
    const auto turn = [&](int delta, Qt::KeyboardModifiers modifiers, bool sideways = false) {
      const QPoint angle = sideways ? QPoint(delta, 0) : QPoint(0, delta);
      QWheelEvent wheel(QPointF(100, 100), w.Picture1()->mapToGlobal(QPointF(100, 100)), QPoint(),
                        angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w.Picture1(), &wheel);
    };
    const int lines = QApplication::wheelScrollLines();
    turn(-120, {});
    QCOMPARE(w.FirstVisibleStep(), lines);
    turn(-240, Qt::ShiftModifier, true);
    QCOMPARE(w.FirstVisibleStep(), 3 * lines);
    turn(120, {});
    QCOMPARE(w.FirstVisibleStep(), 2 * lines);
    turn(120, Qt::ControlModifier);
    QCOMPARE(w.Zoom(), 1.5);
    QCOMPARE(w.FirstVisibleStep(), 2 * lines);
    turn(-120, Qt::ControlModifier);
    QCOMPARE(w.Zoom(), 1.0);
  }

  // A syllable dragged in the lyric row to an empty step moves there as one step of Undo; onto
  // another syllable it stays. A double click puts the cursor on a step and the focus into the
  // lyric box.
  void aSyllableDraggedToAnotherStepAndUndone() {
    WindowHarness h;
    MainWindow& w = *h.window;
    ShowActive(w);
    std::vector<std::string> lyrics(17);
    lyrics[2] = "la";
    lyrics[6] = "lo";
    const QString path = h.Put("drag.kar", KarFile(MelodySong(Steps(16), 16), lyrics, {}, {}));
    Open(w, h.device, path);
    const std::vector<std::string>& text = w.Document().CurrentSong().Lyrics.Text;
    const auto drag = [&](int32_t from, int32_t to) {
      QTest::mousePress(w.Picture1(), Qt::LeftButton, {}, ColumnPoint(from, 0) + kLyricRow);
      QTest::mouseMove(w.Picture1(), ColumnPoint(to, 0) + kLyricRow);
      QTest::mouseRelease(w.Picture1(), Qt::LeftButton, {}, ColumnPoint(to, 0) + kLyricRow);
    };
    drag(2, 6);
    QCOMPARE(text[2], std::string("la"));
    QCOMPARE(text[6], std::string("lo"));
    QVERIFY(!w.Document().CanUndo());
    drag(2, 4);
    QCOMPARE(text[2], std::string());
    QCOMPARE(text[4], std::string("la"));
    QCOMPARE(w.Document().CurrentSong().Lyrics.Current, 4);
    QCOMPARE(h.Action("Undo")->text(), QString("&Undo Move Lyric"));
    h.Action("Undo")->trigger();
    QCOMPARE(text[2], std::string("la"));
    QCOMPARE(text[4], std::string());
    QVERIFY(!w.Document().CanUndo());
    QVERIFY(!w.IsModified());

    QTest::mouseDClick(w.Picture1(), Qt::LeftButton, {}, ColumnPoint(9, 1500));
    QCOMPARE(w.Document().CurrentSong().Lyrics.Current, 9);
    QTRY_VERIFY(w.Text1()->hasFocus());
  }

  // Space plays or pauses through the transport (in the lyric box it types), Ctrl+Space plays
  // from the edit cursor, Escape stops.
  void playbackKeysPressTheTransport() {
    auto* transport = new QWidget;
    QMap<QString, int> clicks;
    for (const char* name : {"playButton", "pauseButton", "stopButton"}) {
      auto* button = new QToolButton(transport);
      button->setObjectName(name);
      connect(button, &QToolButton::clicked, [&clicks, name] { ++clicks[name]; });
    }
    FakeSequencer device;
    RecordingSurface surface;
    MainWindow w(device, transport, &surface);
    ShowActive(w);
    QTemporaryDir folder;
    const QString path = folder.filePath("keys.mid");
    WriteFile(path, MelodySong(Steps(40), 40));
    Open(w, device, path);
    w.Picture1()->setFocus();
    QTRY_VERIFY(w.Picture1()->hasFocus());
    QTest::keyClick(w.Picture1(), Qt::Key_Space);
    QCOMPARE(clicks["playButton"], 1);
    device.mode = SequencerMode::Playing;
    QTest::keyClick(w.Picture1(), Qt::Key_Space);
    QCOMPARE(clicks["pauseButton"], 1);
    QTest::keyClick(w.Picture1(), Qt::Key_Escape);
    QCOMPARE(clicks["stopButton"], 1);
    device.mode = SequencerMode::Stopped;
    w.Document().SetEditCursor(30);
    QTest::keyClick(w.Picture1(), Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(clicks["playButton"], 2);
    QCOMPARE(device.From(), 30);
    QVERIFY(w.FirstVisibleStep() <= 30 && 30 < w.FirstVisibleStep() + w.PageSteps());
    w.Text1()->setFocus();
    QTRY_VERIFY(w.Text1()->hasFocus());
    w.Text1()->clear();
    QTest::keyClick(w.Text1(), Qt::Key_Space);
    QCOMPARE(w.Text1()->text(), QString(" "));
    QCOMPARE(clicks["playButton"], 2);
  }

  // A .mid or .kar file dropped on the window opens as its Load command opens it, asking first
  // about changed lyrics; a file of another kind goes through Import Song.
  void aFileDroppedOnTheWindowOpens() {
    WindowHarness h;
    MainWindow& w = *h.window;
    ShowActive(w);
    std::vector<std::string> lyrics(9);
    lyrics[1] = "hey";
    const QString kar = h.Put("dropped.kar", KarFile(MelodySong(Steps(8), 8), lyrics, {}, {}));
    h.device.openLength = LengthOf(ReadFile(kar), true);
    Drop(w, kar);
    QTRY_VERIFY(w.Document().HasSong());
    QCOMPARE(QString::fromStdString(w.Document().CurrentSong().SourcePath), kar);
    QCOMPARE(w.Document().CurrentSong().Lyrics.Text[1], std::string("hey"));

    w.Document().Apply(SetLyric{3, "new"});
    QVERIFY(w.IsModified());
    const QString mid = h.Put("dropped.mid", MelodySong(Steps(12), 12));
    h.device.openLength = LengthOf(ReadFile(mid));
    ModalDriver driver;
    driver.Then(ModalDriver::Click(QMessageBox::Discard));
    Drop(w, mid);
    QTRY_COMPARE(QString::fromStdString(w.Document().CurrentSong().SourcePath), mid);
    QVERIFY(driver.AllAnswered());
    QVERIFY(!w.IsModified());

    const QString other = h.Put("dropped.smf", MelodySong(Steps(4), 4));
    driver.Then(ModalDriver::Reject());
    Drop(w, other);
    QTRY_VERIFY(driver.AllAnswered());
    QCOMPARE(driver.seen.last().className, QString("cantorelle::ImportSongDialog"));
    QCOMPARE(QString::fromStdString(w.Document().CurrentSong().SourcePath), mid);

    // While a load runs, the window takes no drop: it would start another load inside it.
    bool dropTaken = true;
    w.SetBeforeReadForTests([&] {
      QMetaObject::invokeMethod(
          &w,
          [&] {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(kar)});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&w, &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &drop);
            dropTaken = enter.isAccepted() || drop.isAccepted();
          },
          Qt::BlockingQueuedConnection);
    });
    Open(w, h.device, mid);
    QVERIFY(!dropTaken);
    QCoreApplication::processEvents();
    QCOMPARE(QString::fromStdString(w.Document().CurrentSong().SourcePath), mid);
  }

  // A big song's open shows its progress dialog at once; a small one's only should it take long.
  void aBigSongsProgressShowsAtOnce() {
    for (const bool big : {false, true}) {
      WindowHarness h;
      MainWindow& w = *h.window;
      ShowActive(w);
      // A note on every step: about 9 MB for the big song.
      Track notes;
      const int count = big ? 1'200'000 : 100;
      for (int n = 0; n < count; ++n)
        notes.NoteOn(n == 0 ? 0 : 12, 0, kPitch).NoteOff(12, 0, kPitch);
      const QString path = h.Put("big.mid", MidiFile({Conductor(), TrackChunk(notes.End())}, 96));
      QVERIFY(QFileInfo(path).size() > (big ? 8 << 20 : 0));
      bool shownAtStart = false;
      w.SetBeforeReadForTests([&] {
        QMetaObject::invokeMethod(
            &w,
            [&] {
              auto* progress = w.findChild<QProgressDialog*>();
              shownAtStart = progress != nullptr && progress->isVisible();
            },
            Qt::BlockingQueuedConnection);
      });
      Open(w, h.device, path);
      QCOMPARE(shownAtStart, big);
    }
  }

  void aMaximisedWindowOpensMaximised() {
    {
      WindowHarness h;
      h.window->KeepGeometryInSettings();
      h.window->showMaximized();
      QTRY_VERIFY(h.window->isMaximized());
      QVERIFY(h.window->close());
    }
    WindowHarness h;
    h.window->KeepGeometryInSettings();
    h.window->show();
    QTRY_VERIFY(h.window->isMaximized());
  }

  // The window's size and position and Enter Moves to Next Note are kept between runs; the
  // option moves Add Lyric's cursor to the melody's next note start.
  void theWindowAndTheOptionAreKeptBetweenRuns() {
    {
      WindowHarness h;
      MainWindow& w = *h.window;
      QAction* option = h.Action("EnterMovesToNextNote");
      QVERIFY(option != nullptr && option->isCheckable() && !option->isChecked());
      w.KeepGeometryInSettings();
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      w.resize(900, 700);
      QTRY_COMPARE(w.size(), QSize(900, 700));
      option->trigger();
      QVERIFY(w.close());
    }
    WindowHarness h;
    MainWindow& w = *h.window;
    w.KeepGeometryInSettings();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.size(), QSize(900, 700));
    QVERIFY(h.Action("EnterMovesToNextNote")->isChecked());
    Open(w, h.device, h.Put("next.mid", MelodySong({0, 3, 7}, 12)));
    w.Text1()->setText("a");
    w.Command1()->click();
    QCOMPARE(w.Document().CurrentSong().Lyrics.Current, 3);
    w.Text1()->setText("b");
    w.Command1()->click();
    QCOMPARE(w.Document().CurrentSong().Lyrics.Current, 7);
    // Past the melody's last note the cursor goes one step on.
    w.Text1()->setText("c");
    w.Command1()->click();
    QCOMPARE(w.Document().CurrentSong().Lyrics.Current, 8);
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowWorkspaceTest)
#include "window_workspace_test.moc"
