// The editor as a person uses it, in a real X window with the real sequencer device on its silent
// clock: load a song, type three syllables with Enter, play and watch the green column follow and
// the page turn, stop, fill in the information lines, save a .KAR file and load it again.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "platform/fluid_sequencer.h"
#include "platform/transport_control.h"
#include "tests/ui/classic_page.h"
#include "tests/ui/following_song.h"
#include "tests/ui/xvfb_display.h"
#include "ui/main_window.h"

namespace cantorelle {
namespace {

std::string g_skipReason;

// Runs `open`, which shows a modal dialog and returns when it closes; `act` is given the dialog
// as soon as it is the active modal widget and must close it. A dialog nobody closes is
// rejected after 10 s. True when `act` ran.
bool WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
  bool acted = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || acted)
      return;
    acted = true;
    poll.stop();
    act(modal);
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    while (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
    }
  });
  poll.start();
  watchdog.start(10000);
  open();
  return acted;
}

// The picture as it shows on screen: the light green pixels' columns, from left to right.
struct GreenSpan {
  int count = 0;
  int left = -1;
  int right = -1;
};

GreenSpan GreenIn(QWidget* picture) {
  const QImage image = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
  GreenSpan span;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qGreen(p) > 180 && qRed(p) < 100 && qBlue(p) < 100) {
        ++span.count;
        span.left = span.left < 0 ? x : std::min(span.left, x);
        span.right = std::max(span.right, x);
      }
    }
  }
  return span;
}

// A menu shortcut fires only in the active window; without a window manager the window does
// not become active again by itself when a dialog closes.
void PressShortcut(QWidget& window, Qt::Key key) {
  window.activateWindow();
  if (QTest::qWaitForWindowActive(&window))
    QTest::keyClick(&window, key, Qt::ControlModifier);
}

// The column of step s on the page from first, in pixels (15 twips each).
int ColumnLeft(int s, int first) {
  return ((s - first) * 500 + 600) / 15;
}

}  // namespace

class EditingEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!g_skipReason.empty())
      QSKIP(g_skipReason.c_str());
  }

  void typePlaySaveAndLoadAgain() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString midPath = dir.filePath("song.mid");
    const QString karPath = dir.filePath("song.kar");
    {
      // 48 steps at 120 beats a minute: a step lasts 125 ms, the song 6 s.
      const std::vector<uint8_t> bytes = testing::FollowingSongBytes(48, 1, 1, 500000);
      QFile file(midPath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }

    FluidSequencer device(SoundfontFromEnvironment(), {});  // the silent clock: no sound card
    auto* transport = new TransportControl(device);
    MainWindow window(device, transport);
    cantorelle::testing::UseClassicPage(window);
    transport->SetListener(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.OpenFromCommandLine(midPath));
    QVERIFY(device.CanPlay());
    QCOMPARE(window.CurrentSong().Tracks.size(), size_t{1});

    // Three syllables, each typed and entered with Enter.
    window.Text1()->setFocus();
    for (const char* syllable : {"Twin", "kle", "lit"}) {
      window.Text1()->selectAll();
      QTest::keyClicks(window.Text1(), syllable);
      QTest::keyClick(window.Text1(), Qt::Key_Return);
    }
    const Song& song = window.CurrentSong();
    QCOMPARE(song.Lyrics.Text.at(0), std::string("Twin"));
    QCOMPARE(song.Lyrics.Text.at(1), std::string("kle"));
    QCOMPARE(song.Lyrics.Text.at(2), std::string("lit"));
    QCOMPARE(song.Lyrics.Current, 3);

    // A left press previews two steps; it also leaves the device set to play from the first
    // visible step to the song's end.
    QTest::mouseClick(window.Picture1(), Qt::LeftButton, {}, QPoint(ColumnLeft(5, 0) + 10, 100));
    QCOMPARE(device.State(), SequencerMode::Stopped);
    QCOMPARE(device.From(), 0);
    QCOMPARE(device.To(), device.Length());

    // Play from the transport control: the green column moves right, then the page turns.
    QTest::mouseClick(transport->PlayButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(device.State() == SequencerMode::Playing, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(device.Position() >= 3, 5000);
    const GreenSpan early = GreenIn(window.Picture1());
    QTRY_VERIFY_WITH_TIMEOUT(device.Position() >= 7, 5000);
    const GreenSpan later = GreenIn(window.Picture1());
    QVERIFY2(early.count > 0, "no green column while playing");
    QVERIFY(later.right > early.right + 40);
    QTRY_COMPARE_WITH_TIMEOUT(window.HScroll1()->value(), 12, 5000);
    const GreenSpan turned = GreenIn(window.Picture1());
    QVERIFY(turned.count > 0);
    // On the fresh page step 12 is green in the first column; nothing left of it.
    QVERIFY(turned.left >= ColumnLeft(12, 12) - 2);
    QVERIFY(turned.left < ColumnLeft(13, 12));
    QTRY_COMPARE_WITH_TIMEOUT(window.HScroll1()->value(), 24, 5000);

    QTest::mouseClick(transport->StopButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(device.State(), SequencerMode::Stopped, 2000);
    QCOMPARE(device.UpdateInterval(), 0);

    // The information lines, typed into the two dialogs from their menu shortcuts.
    QVERIFY(WithModal([&] { PressShortcut(window, Qt::Key_F); },
                      [&](QWidget* modal) {
                        QCOMPARE(modal, window.FileInfo());
                        QTest::keyClicks(window.FileInfo()->Text(1), "Typed in a test");
                        window.FileInfo()->Command1()->click();
                      }));
    QVERIFY(WithModal([&] { PressShortcut(window, Qt::Key_I); },
                      [&](QWidget* modal) {
                        QCOMPARE(modal, window.SongInfo());
                        QTest::keyClicks(window.SongInfo()->Text(1), "Twinkle");
                        QTest::keyClicks(window.SongInfo()->Text(2), "Jane Taylor");
                        QTest::keyClicks(window.SongInfo()->Text(3), "Traditional");
                        window.SongInfo()->Command1()->click();
                      }));

    // Save As, then Load KAR File of what was saved.
    auto choose = [](const QString& path) {
      return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
      };
    };
    QVERIFY(WithModal([&] { PressShortcut(window, Qt::Key_A); }, choose(karPath)));
    QVERIFY(QFile::exists(karPath));
    QVERIFY(WithModal([&] { PressShortcut(window, Qt::Key_K); }, choose(karPath)));

    const Song& loaded = window.CurrentSong();
    QVERIFY(loaded.SourceIsKar);
    QCOMPARE(QString::fromStdString(loaded.SourcePath), karPath);
    QCOMPARE(loaded.Lyrics.Text.at(0), std::string("Twin"));
    QCOMPARE(loaded.Lyrics.Text.at(1), std::string("kle"));
    QCOMPARE(loaded.Lyrics.Text.at(2), std::string("lit"));
    QCOMPARE(loaded.Lyrics.Text.at(3), std::string());
    QCOMPARE(window.FileInfo()->Lines()[0], std::string("Typed in a test"));
    QCOMPARE(window.SongInfo()->Lines()[0], std::string("Twinkle"));
    QCOMPARE(window.SongInfo()->Lines()[1], std::string("Jane Taylor"));
    QCOMPARE(window.SongInfo()->Lines()[2], std::string("Traditional"));
    QCOMPARE(loaded.TrackCount, 1);
    QCOMPARE(loaded.Tracks.at(0).NoteCount, 48);
    QCOMPARE(device.Length(), loaded.Length);
    QCOMPARE(window.HScroll1()->value(), 0);
    QCOMPARE(GreenIn(window.Picture1()).count, 0);
  }
};

}  // namespace cantorelle

int main(int argc, char* argv[]) {
  return cantorelle::testing::RunOnXvfbDisplay<cantorelle::EditingEndToEnd>(
      argc, argv, cantorelle::g_skipReason);
}

#include "editing_e2e_test.moc"
