// What reaches the screen around the blocking preview and a karaoke file whose information lines
// are longer than a karaoke file stores: the main window on the scripted sequencer, drawing on
// its own picture image.
#include <QScreen>
#include <QtTest>

#include "kar/kar_reader.h"
#include "platform/image_surface.h"
#include "score/score_layout.h"
#include "tests/support/fake_sequencer.h"
#include "tests/support/smf_builder.h"
#include "tests/ui/classic_page.h"
#include "tests/ui/modal_driver.h"
#include "tests/ui/song_fixture.h"
#include "ui/main_window.h"

namespace cantorelle::testing {
namespace {

// The light green pixels of Picture1 as the screen shows them: the window's last flushed
// content, not a fresh rendering of the widget.
int GreenOnScreen(MainWindow& window) {
  QWidget* picture = window.Picture1();
  const QPoint origin = picture->mapTo(&window, QPoint(0, 0));
  const QImage image =
      window.screen()
          ->grabWindow(window.winId(), origin.x(), origin.y(), picture->width(), picture->height())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
  const QRgb green = ImageSurface::PaletteColour(kLightGreen);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += (image.pixel(x, y) & 0xFFFFFF) == (green & 0xFFFFFF);
  return count;
}

// A karaoke file with one note on every step 0..15 and the given "@T" song information line.
Bytes KaraokeWithSongInfo(const std::string& songInfo) {
  Track notes;
  for (int s = 0; s < 16; ++s)
    notes.NoteOn(0, 0, 72).NoteOff(24, 0, 72);
  notes.End();
  return Concat({Chunk("MThd", {0, 1, 0, 4, 0, 96}), TrackChunk(Track().End()),
                 TrackChunk(Track()
                                .MetaText(0, 0x03, "Soft Karaoke")
                                .MetaText(0, 0x01, "@KMIDI KARAOKE FILE")
                                .End()),
                 TrackChunk(Track()
                                .MetaText(0, 0x03, "Words")
                                .MetaText(0, 0x01, "@T" + songInfo)
                                .MetaText(0, 0x01, "Hel")
                                .End()),
                 TrackChunk(notes)});
}

}  // namespace

class WindowPreviewTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir folder_;

  QString Put(const QString& name, const Bytes& bytes) {
    const QString path = folder_.filePath(name);
    WriteFile(path, bytes);
    return path;
  }

 private slots:
  // The left press previews two steps while the window thread waits: the green column is on
  // screen during those steps, not only in the picture's image.
  void previewShowsItsGreenColumnWhileItPlays() {
    FakeSequencer device;
    MainWindow window(device);
    cantorelle::testing::UseClassicPage(window);
    const QString path = Put("song.mid", MidiFile(96, {{{0, 72}, {1, 72}, {2, 72}, {3, 72}}}, 16));
    device.openLength = LengthOf(ReadFile(path));
    QVERIFY(window.OpenFromCommandLine(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(GreenOnScreen(window), 0);

    int greenWhilePlaying = -1;
    device.onPlay = [&](FakeSequencer&) { greenWhilePlaying = GreenOnScreen(window); };
    QTest::mousePress(window.Picture1(), Qt::LeftButton, {},
                      QPoint(static_cast<int>((ColumnX(2, 0) + 200) / 15), 100));
    QVERIFY2(greenWhilePlaying > 20, qPrintable(QString::number(greenWhilePlaying)));
    // Once played, the column is black again on screen.
    QTRY_COMPARE(GreenOnScreen(window), 0);
  }

  // Song and dialog agree: a line longer than a karaoke file stores is cut at the load, the
  // user is told, the box shows what the song holds, and the save writes it.
  void aTooLongInfoLineIsCutAtTheLoadAndSaved() {
    FakeSequencer device;
    MainWindow window(device);
    cantorelle::testing::UseClassicPage(window);
    // 300 characters in the file's windows-1252 bytes: "x" and "\xE9" (é) by turns.
    std::string bytes;
    std::string kept;  // the first 253 as the song holds them, in UTF-8
    for (int i = 0; i < 300; ++i) {
      bytes += i % 2 ? "\xE9" : "x";
      if (i < 253)
        kept += i % 2 ? "\u00E9" : "x";
    }
    const QString path = Put("long.kar", KaraokeWithSongInfo(bytes));
    device.openLength = LengthOf(ReadFile(path), true);
    ModalDriver driver;
    driver.Then(ModalDriver::Ok());
    QVERIFY(window.OpenFromCommandLine(path));
    QCOMPARE(driver.seen.size(), qsizetype{1});
    QVERIFY(driver.seen[0].text.contains("Song Info line 1"));
    QVERIFY(driver.seen[0].text.contains("253"));
    QCOMPARE(driver.seen[0].icon, QMessageBox::Warning);

    QCOMPARE(window.CurrentSong().SongInfoLines[0], kept);
    QCOMPARE(window.SongInfo()->Text(1)->text(), QString::fromStdString(kept));
    QVERIFY(window.IsModified());  // the song differs from the file

    QVERIFY(window.findChild<QAction*>("Save") != nullptr);
    window.findChild<QAction*>("Save")->trigger();
    QVERIFY(!window.IsModified());
    const Bytes saved = ReadFile(path);
    Result<MidiLayer> midi = LoadMidiFile(saved, "saved", true);
    QVERIFY(midi.Ok());
    Result<KarLayer> kar = LoadKarLyrics(saved, "saved", midi->Division, midi->Length);
    QVERIFY(kar.Ok());
    QCOMPARE(kar->SongInfoLines[0], kept);
    QCOMPARE(kar->Lyrics[0], std::string("Hel"));
    QCOMPARE(driver.strays, 0);
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowPreviewTest)
#include "window_preview_test.moc"
