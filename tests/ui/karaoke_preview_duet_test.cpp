// The karaoke preview window of a duet, grabbed on the offscreen platform: each singer's unsung
// syllables in their colour and the sung ones in the sung colour, the line both sing in the
// together colour, the lines sung at once on rows of their own with the first singer's above,
// and a new colour shown without a reload.
#include <QImage>
#include <QtTest>
#include <string>
#include <vector>

#include "kar/karaoke_preview_source.h"
#include "model/singers.h"
#include "tests/ui/preview_grab.h"
#include "ui/karaoke_preview_window.h"

namespace cantorelle {

// The editor's side: two singers' lanes with their colours, a tempo of 120 quarters a minute
// and a position.
class DuetPreviewSource : public KaraokePreviewSource {
 public:
  uint64_t revision = 1;
  std::vector<std::vector<std::string>> lanes{std::vector<std::string>(24),
                                              std::vector<std::string>(24)};
  std::vector<uint32_t> colours{kSingerPalette[0], kSingerPalette[1]};
  TempoMap tempo{96};
  PreviewPosition position{true, 0, 0};

  uint64_t Revision() const override { return revision; }
  const std::vector<std::string>& LyricTexts() const override { return lanes[0]; }
  std::string Title() const override { return ""; }
  const TempoMap& Tempo() const override { return tempo; }
  PreviewPosition Position() const override { return position; }
  std::vector<KaraokeLane> Lanes() const override {
    return {{&lanes[0], colours[0]}, {&lanes[1], colours[1]}};
  }
};

class KaraokePreviewDuetTest : public QObject {
  Q_OBJECT

 private:
  static QRgb Rgb(uint32_t colour) { return 0xFF000000u | colour; }

  // Ann sings "Hel lo" (steps 0, 4) while Bob sings "Hey you" (2, 6); then both "Yes" (10).
  static void Duet(DuetPreviewSource& source) {
    source.lanes[0][0] = "\\Hel";
    source.lanes[0][4] = "lo";
    source.lanes[0][10] = "/Yes";
    source.lanes[1][2] = "Hey ";
    source.lanes[1][6] = "you";
    source.lanes[1][10] = "/Yes";
  }

 private slots:
  void initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("offscreen"),
             "run with QT_QPA_PLATFORM=offscreen");
  }

  void eachSingersLinesShowInTheirColourOnRowsOfTheirOwn() {
    DuetPreviewSource source;
    Duet(source);
    source.position = {true, 3.0, 0};  // Ann's "Hel" three quarters sung, Bob's "Hey" begun
    KaraokePreviewWindow window(source);
    window.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = Grab(window);

    const QRectF annLo = Only(window.SyllableRects(0, 1));   // Ann's "lo", unsung
    const QRectF bobYou = Only(window.SyllableRects(1, 1));  // Bob's "you", unsung
    const QRectF both = Only(window.SyllableRects(2, 0));    // "Yes"
    const QRectF annHel = Only(window.SyllableRects(0, 0));
    // Sung at once: Ann's line on its row above Bob's, the line both sing below them.
    QVERIFY(bobYou.top() >= annLo.bottom() - 1);
    QVERIFY(both.top() >= bobYou.bottom() - 1);

    const QRgb ann = Rgb(kSingerPalette[0]);
    const QRgb bob = Rgb(kSingerPalette[1]);
    const QRgb together = Rgb(kTogetherColour);
    QVERIFY(Count(image, annLo, ann) > 50);
    QCOMPARE(Count(image, annLo, bob), 0);
    QVERIFY(Count(image, bobYou, bob) > 50);
    QCOMPARE(Count(image, bobYou, ann), 0);
    QVERIFY(Count(image, both, together) > 50);
    QCOMPARE(Count(image, both, ann) + Count(image, both, bob), 0);
    // The sung part in the one sung colour, whoever sings it; nothing of Ann's colour left in
    // the sung three quarters of "Hel".
    const QRectF helSung(annHel.left(), annHel.top(), annHel.width() * 0.7, annHel.height());
    QVERIFY(Count(image, helSung, KaraokePreviewWindow::kSung) > 50);
    QCOMPARE(Count(image, helSung, ann), 0);
    QCOMPARE(Count(image, image.rect(), KaraokePreviewWindow::kUnsung), 0);

    // A new colour for Bob shows at the next refresh.
    source.colours[1] = kSingerPalette[2];
    ++source.revision;
    window.Refresh();
    const QImage recoloured = Grab(window);
    QVERIFY(Count(recoloured, Only(window.SyllableRects(1, 1)), Rgb(kSingerPalette[2])) > 50);
    QCOMPARE(Count(recoloured, recoloured.rect(), bob), 0);
  }

  void stoppedShowsTheCursorsLineWithTheLinesSungWithIt() {
    DuetPreviewSource source;
    Duet(source);
    source.position = {false, 0, 6};  // on Bob's "you"
    KaraokePreviewWindow window(source);
    window.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = Grab(window);
    QCOMPARE(window.State().Lines.size(), std::size_t(2));
    const QRectF annHel = Only(window.SyllableRects(0, 0));
    const QRectF bobHey = Only(window.SyllableRects(1, 0));
    QVERIFY(bobHey.top() >= annHel.bottom() - 1);
    QVERIFY(Count(image, annHel, Rgb(kSingerPalette[0])) > 50);
    QVERIFY(Count(image, bobHey, Rgb(kSingerPalette[1])) > 50);
    // The cursor's syllable marked.
    QVERIFY(Count(image, Only(window.SyllableRects(1, 1)), KaraokePreviewWindow::kMarked) > 50);
  }
};

}  // namespace cantorelle

QTEST_MAIN(cantorelle::KaraokePreviewDuetTest)
#include "karaoke_preview_duet_test.moc"
