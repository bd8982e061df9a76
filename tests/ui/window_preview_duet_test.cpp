// The main window's karaoke preview of a duet: singers added through the document's Singers edit
// and the second singer's syllables typed into their lane show at once in the preview, each
// singer's line in their colour on a row of its own, and Undo takes them away again.
#include <QImage>
#include <QtTest>
#include <string>
#include <vector>

// The harness first: it brings the document's headers in the order they expect.
#include "tests/ui/window_harness.h"
//
#include "edit/edits.h"
#include "model/singers.h"
#include "ui/karaoke_preview_window.h"
#include "ui/view_commands.h"

namespace cantorelle::testing {
namespace {

using Preview = KaraokePreviewWindow;

// Ann's line "Twin kle" (steps 2, 4) on one note track of three notes.
Bytes AnnsSong() {
  std::vector<std::string> lyrics(32);
  lyrics[2] = "\\Twin";
  lyrics[4] = "kle";
  return KarFile(MidiFile(96, {{{0, 72, 2}, {4, 74, 2}, {8, 76, 2}}}, 32), lyrics, {"", ""},
                 {"", "", ""});
}

int Count(const QImage& image, const QRectF& area, QRgb colour) {
  const QRect r = area.toAlignedRect().intersected(image.rect());
  int count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x)
      count += (image.pixel(x, y) | 0xFF000000u) == colour ? 1 : 0;
  }
  return count;
}

QRectF Only(const std::vector<QRectF>& rects) {
  return rects.size() == 1 ? rects.front() : QRectF();
}

}  // namespace

class WindowPreviewDuetTest : public QObject {
  Q_OBJECT

 private slots:
  void eachSingerShowsInTheirColourAndUndoTakesTheDuetBack() {
    WindowHarness h;
    ModalDriver driver;
    h.Load(driver, h.Put("ann.kar", AnnsSong()), true);
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    h.Action("KaraokePreview")->trigger();
    Preview* preview =
        h.window->findChild<ViewCommands*>(QStringLiteral("ViewCommands"))->Preview();
    QVERIFY(preview != nullptr && QTest::qWaitForWindowExposed(preview));
    preview->resize(960, 540);
    h.window->Document().SetEditCursor(2);
    QTRY_COMPARE(preview->State().Lines.size(), std::size_t(1));
    QCOMPARE(preview->State().Lines[0].Colour, std::nullopt);  // one singer: as ever

    // A second singer, Bob, sings "Hey you" (steps 3, 5) with Ann.
    SongDocument& document = h.window->Document();
    QVERIFY(document.Apply(SetSingers{{DefaultSinger(0), DefaultSinger(1)}, {}}).Ok());
    QVERIFY(document.Apply(SetLyric{3, "Hey ", 1}).Ok());
    QVERIFY(document.Apply(SetLyric{5, "you", 1}).Ok());
    QTRY_COMPARE(preview->State().Lines.size(), std::size_t(2));
    const QImage image = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRectF ann = Only(preview->SyllableRects(0, 1));  // "kle"
    const QRectF bob = Only(preview->SyllableRects(1, 1));  // "you"
    QVERIFY(bob.top() >= ann.bottom() - 1);
    QVERIFY(Count(image, ann, 0xFF000000u | kSingerPalette[0]) > 50);
    QVERIFY(Count(image, bob, 0xFF000000u | kSingerPalette[1]) > 50);
    QCOMPARE(Count(image, image.rect(), Preview::kUnsung), 0);

    // Undo, three times: Bob's syllables, then the second singer, go; the preview is as before.
    for (int i = 0; i < 3; ++i)
      document.Undo();
    QTRY_COMPARE(preview->State().Lines.size(), std::size_t(1));
    QCOMPARE(preview->State().Lines[0].Colour, std::nullopt);
    const QImage before = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(Count(before, Only(preview->SyllableRects(0, 1)), Preview::kUnsung) > 50);
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowPreviewDuetTest)
#include "window_preview_duet_test.moc"
