// The main window on the real sequencer device (its silent clock), its transport control and
// the picture box's own image: a loaded song opens in the device with the length the reader
// gives, the first page is painted, and playing from the transport buttons follows in green.
#include <QtTest>
#include <mutex>
#include <vector>

#include "platform/fluid_sequencer.h"
#include "platform/transport_control.h"
#include "score/score_layout.h"
#include "tests/ui/classic_page.h"
#include "tests/ui/song_fixture.h"
#include "ui/main_window.h"

namespace cantorelle::testing {
namespace {

// Pixels of the colour in the column of step s on the first page (500 twips wide from
// (s * 500 + 600) twips), over the staff's height.
int PixelsInColumn(const QImage& image, int32_t s, QRgb colour) {
  const double ratio = image.devicePixelRatio();
  const int x0 = static_cast<int>(ColumnX(s, 0) / 15.0 * ratio);
  const int x1 = static_cast<int>((ColumnX(s, 0) + 500) / 15.0 * ratio);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = x0; x < x1 && x < image.width(); ++x)
      count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
  }
  return count;
}

}  // namespace

class WindowDeviceTest : public QObject {
  Q_OBJECT

 private slots:
  void aSongPlaysOnTheDeviceWithTheScoreFollowing() {
    QTemporaryDir folder;
    const Bytes song = MidiFile(96, {{{0, 72, 2}, {4, 74, 2}, {8, 76, 2}}}, 48);
    const QString path = folder.filePath("song.mid");
    QVERIFY(WriteFile(path, song));

    FluidSequencer device;
    auto* transport = new TransportControl(device);
    MainWindow window(device, transport);
    cantorelle::testing::UseClassicPage(window);
    transport->SetListener(&window);
    window.show();
    QVERIFY(window.OpenFromCommandLine(path));
    QVERIFY(device.CanPlay());
    QCOMPARE(device.Length(), window.CurrentSong().Length);
    QCOMPARE(window.HScroll1()->maximum(), device.Length());

    const QImage& image = window.Picture1()->Surface().Image();
    const QRgb red = ImageSurface::PaletteColour(kLightRed);
    const QRgb black = ImageSurface::PaletteColour(kBlack);
    const QRgb green = ImageSurface::PaletteColour(kLightGreen);
    QVERIFY(PixelsInColumn(image, 0, red) > 20);
    QVERIFY(PixelsInColumn(image, 4, black) > PixelsInColumn(image, 2, black) + 20);

    window.HScroll1()->setValue(1);
    QCOMPARE(device.From(), 1);
    window.HScroll1()->setValue(0);
    QCOMPARE(device.From(), 0);

    transport->PlayButton()->click();
    QCOMPARE(device.UpdateInterval(), 1);
    // Step 4's note turns green when it is played, and stays so until the page turns at 12.
    QTRY_VERIFY_WITH_TIMEOUT(PixelsInColumn(image, 4, green) > 20, 10000);
    QVERIFY(device.Position() >= 4);
    transport->StopButton()->click();
    QTRY_COMPARE(device.State(), SequencerMode::Stopped);
    QCOMPARE(device.UpdateInterval(), 0);

    window.close();
    QVERIFY(!device.CanPlay());
  }

  // The device plays the song the window loaded, from the bytes read at the load: the file
  // replaced on disk by a much longer song before Play changes nothing of what plays.
  void theLoadedSongPlaysAfterItsFileWasReplaced() {
    QTemporaryDir folder;
    const QString path = folder.filePath("song.mid");
    QVERIFY(WriteFile(path, MidiFile(96, {{{0, 72, 2}, {4, 74, 2}, {8, 76, 2}}}, 16)));

    FluidSequencer device;
    auto* transport = new TransportControl(device);
    MainWindow window(device, transport);
    cantorelle::testing::UseClassicPage(window);
    transport->SetListener(&window);
    window.show();
    QVERIFY(window.OpenFromCommandLine(path));
    QVERIFY(WriteFile(path, MidiFile(96, {{{1, 60, 2}, {3, 62, 2}}}, 400)));

    QCOMPARE(device.Length(), 16);
    std::mutex heardLock;
    std::vector<int> heard;  // the keys of the notes started, in order
    device.SetEventObserver([&](const ScheduledEvent& event, int64_t) {
      if ((event.Status & 0xF0) == 0x90 && event.Data2 > 0) {
        const std::lock_guard<std::mutex> lock(heardLock);
        heard.push_back(event.Data1);
      }
    });
    transport->PlayButton()->click();
    QCOMPARE(device.State(), SequencerMode::Playing);
    QTRY_VERIFY_WITH_TIMEOUT(device.Position() >= 8, 10000);
    // 16 steps of 125 ms end by themselves; the 400 of the file now on disk would take 50 s.
    QTRY_COMPARE_WITH_TIMEOUT(device.State(), SequencerMode::Stopped, 15000);
    QCOMPARE(device.Length(), 16);
    QCOMPARE(window.HScroll1()->maximum(), 16);
    device.SetEventObserver({});
    QCOMPARE(heard, (std::vector<int>{72, 74, 76}));
    window.close();
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowDeviceTest)
#include "window_device_test.moc"
