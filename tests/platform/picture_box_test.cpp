// The score widget Picture1: its size, what it shows of the persistent image, and the mouse
// presses it reports in twips.
#include "platform/picture_box.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "score/score_layout.h"

using cantorelle::PictureBox;

class PictureBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void IsAFixedPictureNamedPicture1();
  void ShowsWhatWasDrawnUntilDrawnOver();
  // Qt Test pairs this slot with ReportsPressesInTwips through the _data suffix: it fills a table,
  // and the test body then runs once per row. Renaming one means renaming the other.
  void ReportsPressesInTwips_data();
  void ReportsPressesInTwips();
  void SharperImageAtAHigherPixelRatio();
};

void PictureBoxTest::IsAFixedPictureNamedPicture1() {
  PictureBox box;
  QCOMPARE(box.objectName(), QStringLiteral("Picture1"));
  QCOMPARE(box.size(), QSize(505, 281));
  // Equal minimum and maximum sizes are what fix the picture: no layout can stretch or shrink it.
  QCOMPARE(box.minimumSize(), box.maximumSize());
  QCOMPARE(box.Surface().Image().deviceIndependentSize(), QSizeF(505, 281));
}

// A column printed in light green stays on screen through repaints of the widget (the image
// persists) and goes only when the program draws over it.
void PictureBoxTest::ShowsWhatWasDrawnUntilDrawnOver() {
  PictureBox box(1.0, nullptr);
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  auto& surface = box.Surface();
  cantorelle::DrawStaff(surface);
  surface.SetForeColor(cantorelle::kLightGreen);
  surface.SetCurrentX(cantorelle::ColumnX(2, 0));
  surface.SetCurrentY(cantorelle::NoteY(64, 0));
  surface.Print(" w");
  surface.SetForeColor(cantorelle::kBlack);
  box.update();

  // Grabbing renders the widget anew, so this counts what the widget paints and not what the
  // surface holds. RGB32 pixels read back with alpha 255, as qRgb builds them, so the comparison
  // accepts pure green only and a blended pixel would not count.
  auto greenPixels = [&box] {
    const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        count += shot.pixel(x, y) == qRgb(0, 255, 0) ? 1 : 0;
      }
    }
    return count;
  };
  const int green = greenPixels();
  QVERIFY(green > 20);
  // With no printing in between, the count must stay the same, so painting may not alter the
  // stored image.
  box.repaint();
  QCOMPARE(greenPixels(), green);
  const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(shot.pixel(2, 2), qRgb(255, 255, 255));

  // Printing moves the current point, so both coordinates are set again. Only the same text at the
  // same spot covers exactly the green pixels.
  surface.SetForeColor(cantorelle::kBrightWhite);
  surface.SetCurrentX(cantorelle::ColumnX(2, 0));
  surface.SetCurrentY(cantorelle::NoteY(64, 0));
  surface.Print(" w");
  box.update();
  QCOMPARE(greenPixels(), 0);
}

void PictureBoxTest::ReportsPressesInTwips_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<QPoint>("point");
  QTest::addColumn<int>("code");
  // The points include the last column (504 of 505) and the last row (280 of 281), so presses on
  // the very edge must be reported too.
  QTest::newRow("left") << Qt::LeftButton << QPoint(40, 100) << 1;
  QTest::newRow("right") << Qt::RightButton << QPoint(504, 0) << 2;
  QTest::newRow("middle") << Qt::MiddleButton << QPoint(0, 280) << 4;
}

void PictureBoxTest::ReportsPressesInTwips() {
  QFETCH(Qt::MouseButton, button);
  QFETCH(QPoint, point);
  QFETCH(int, code);
  PictureBox box;
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QSignalSpy spy(&box, &PictureBox::mousePressed);
  QTest::mousePress(&box, button, Qt::NoModifier, point);
  QTest::mouseRelease(&box, button, Qt::NoModifier, point);
  // The release after the press must not add a second signal.
  QCOMPARE(spy.count(), 1);
  QCOMPARE(spy.at(0).at(0).toInt(), code);
  // A pixel is 15 twips: (40, 100) must arrive as 600 and 1500, and (504, 0) as 7560 and 0.
  QCOMPARE(spy.at(0).at(1).toDouble(), point.x() * 15.0);
  QCOMPARE(spy.at(0).at(2).toDouble(), point.y() * 15.0);
}

// At ratio 2 the image has twice the pixels each way, and the widget keeps its logical size.
void PictureBoxTest::SharperImageAtAHigherPixelRatio() {
  PictureBox box(2.0, nullptr);
  QCOMPARE(box.size(), QSize(505, 281));
  const QImage& image = box.Surface().Image();
  QCOMPARE(image.size(), QSize(1010, 562));
  QCOMPARE(image.devicePixelRatio(), 2.0);
  cantorelle::DrawStaff(box.Surface());
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  const QImage shot = box.grab().toImage();
  QCOMPARE(shot.deviceIndependentSize(), QSizeF(505, 281));
}

QTEST_MAIN(PictureBoxTest)
#include "picture_box_test.moc"
