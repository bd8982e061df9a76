// The karaoke preview in a real X window (CANTORELLE_XVFB_DISPLAY, or an Xvfb of its own; skipped
// without one): the window with the real sequencer on its silent clock, the preview opened from
// the View menu, the song played with the transport's Play, and the screen photographed: the
// title and the first line in their colours while stopped, then the syllables sung so far in the
// sung colour and the rest in the other while the song plays. The photographs are kept beside
// the test (karaoke-preview-stopped.png, karaoke-preview-playing.png).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <string>
#include <vector>

#include "platform/fluid_sequencer.h"
#include "platform/transport_control.h"
#include "tests/ui/classic_page.h"
#include "tests/ui/song_fixture.h"
#include "tests/ui/xvfb_display.h"
#include "ui/karaoke_preview_window.h"
#include "ui/main_window.h"
#include "ui/view_commands.h"

namespace cantorelle {

std::string g_skipReason;

namespace {

using Preview = KaraokePreviewWindow;
using testing::Bytes;

const QString kOutputDir = QStringLiteral(CANTORELLE_XVFB_OUTPUT_DIR);

// 60 quarter notes a minute: a step lasts a quarter of a second. "Twin kle twin kle" a second
// apart from step 4, "lit tle star" on the line after.
Bytes SlowSong() {
  const Bytes midi = testing::MidiFile(
      {testing::TrackChunk(testing::Track().Tempo(0, 1000000).End()),
       testing::Chunk("MTrk", testing::NoteTrack(96, {{4, 72, 4}, {8, 74, 4}, {12, 76, 4}}, 64))},
      96);
  std::vector<std::string> lyrics(65);
  const std::pair<int, const char*> texts[] = {{4, "\\Twin"}, {8, "kle "},  {12, "twin"},
                                               {16, "kle"},   {20, "/lit"}, {24, "tle "},
                                               {28, "star"}};
  for (const auto& [step, text] : texts)
    lyrics[static_cast<size_t>(step)] = text;
  return testing::KarFile(midi, lyrics, {"", ""}, {"Little Star", "", ""});
}

// Pixels of exactly one colour inside a rectangle of the screen.
int Count(const QImage& image, const QRect& area, QRgb colour) {
  const QRect r = area.intersected(image.rect());
  int count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x)
      count += (image.pixel(x, y) | 0xFF000000u) == colour ? 1 : 0;
  }
  return count;
}

QImage Screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
}

}  // namespace

class KaraokePreviewOnScreen : public QObject {
  Q_OBJECT

 private:
  // A syllable's place on the screen.
  static QRect OnScreen(Preview& preview, std::size_t line, std::size_t syllable) {
    const std::vector<QRectF> rects = preview.SyllableRects(line, syllable);
    if (rects.size() != 1)
      return {};
    const QRect r = rects.front().toAlignedRect();
    return QRect(preview.mapToGlobal(r.topLeft()), r.size());
  }

 private slots:
  void initTestCase() {
    if (!g_skipReason.empty())
      QSKIP(g_skipReason.c_str());
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
  }

  void theSungPartAndTheRestShowInTheirColoursOnTheScreen() {
    QTemporaryDir folder;
    const QString path = folder.filePath("slow.kar");
    QVERIFY(testing::WriteFile(path, SlowSong()));

    FluidSequencer device;
    auto* transport = new TransportControl(device);
    MainWindow window(device, transport);
    cantorelle::testing::UseClassicPage(window);
    transport->SetListener(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.OpenFromCommandLine(path));

    window.findChild<QAction*>(QStringLiteral("KaraokePreview"))->trigger();
    Preview* preview = window.findChild<ViewCommands*>()->Preview();
    QVERIFY(preview != nullptr);
    // Below the main window, which stands at the top left, inside the 1280 x 1024 screen of the
    // test scripts' virtual display.
    preview->setGeometry(40, 420, 1120, 560);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QTRY_COMPARE(preview->geometry(), QRect(40, 420, 1120, 560));
    const QRect area(preview->mapToGlobal(QPoint(0, 0)), preview->size());

    // Stopped on step 0: the title above the first line, nothing sung.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = Screen(), Count(shot, OnScreen(*preview, 0, 0), Preview::kUnsung) > 100), 5000);
    shot.copy(area).save(QDir(kOutputDir).filePath("karaoke-preview-stopped.png"));
    QVERIFY(preview->TitleRect().has_value());
    const QRect title(preview->mapToGlobal(preview->TitleRect()->toAlignedRect().topLeft()),
                      preview->TitleRect()->toAlignedRect().size());
    QVERIFY(Count(shot, title, Preview::kTitle) > 100);
    QCOMPARE(Count(shot, area, Preview::kSung), 0);
    QVERIFY(Count(shot, area, Preview::kBackground) > area.width() * area.height() / 2);

    // Play: once "Twin" and "kle " are sung (from 2 s on), and while "kle" waits (until 4 s).
    transport->PlayButton()->click();
    auto sungSoFar = [&] {
      shot = Screen();
      const QRect twin = OnScreen(*preview, 0, 0);
      const QRect kle = OnScreen(*preview, 0, 1);
      const QRect last = OnScreen(*preview, 0, 3);
      return !twin.isEmpty() && Count(shot, twin, Preview::kSung) > 100 &&
             Count(shot, twin, Preview::kUnsung) == 0 && Count(shot, kle, Preview::kSung) > 100 &&
             Count(shot, kle, Preview::kUnsung) == 0 && Count(shot, last, Preview::kUnsung) > 100 &&
             Count(shot, last, Preview::kSung) == 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sungSoFar(), 10000);
    shot.copy(area).save(QDir(kOutputDir).filePath("karaoke-preview-playing.png"));
    // The line below, not yet reached, in the unsung colour; no title once singing began.
    QVERIFY(Count(shot, OnScreen(*preview, 1, 0), Preview::kUnsung) > 100);
    QCOMPARE(Count(shot, area, Preview::kTitle), 0);
    transport->StopButton()->click();
    preview->close();
  }
};

}  // namespace cantorelle

int main(int argc, char* argv[]) {
  return cantorelle::testing::RunOnXvfbDisplay<cantorelle::KaraokePreviewOnScreen>(
      argc, argv, cantorelle::g_skipReason);
}

#include "window_view_xvfb_test.moc"
