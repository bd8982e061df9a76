// The karaoke preview window grabbed on the offscreen platform: the colours of the sung and
// unsung parts where the syllables are drawn, the current syllable filling from the left, the
// title before the first syllable, the next paragraph dimmed, the cursor's syllable marked,
// lines wrapped at spaces, new lyrics shown without a reload, and F11.
#include <QImage>
#include <QtTest>
#include <string>
#include <vector>

#include "kar/karaoke_preview_source.h"
#include "tests/ui/preview_grab.h"
#include "ui/karaoke_preview_window.h"

namespace cantorelle {

// The editor's side: a lyric grid, a title, a tempo of 120 quarters a minute and a position.
class FakePreviewSource : public KaraokePreviewSource {
 public:
  uint64_t revision = 1;
  std::vector<std::string> lyrics;
  std::string title = "Little Star";
  TempoMap tempo{96};
  PreviewPosition position{true, 0, 0};

  uint64_t Revision() const override { return revision; }
  const std::vector<std::string>& LyricTexts() const override { return lyrics; }
  std::string Title() const override { return title; }
  const TempoMap& Tempo() const override { return tempo; }
  PreviewPosition Position() const override { return position; }
};

class KaraokePreviewWindowTest : public QObject {
  Q_OBJECT

 private:
  static void Twinkle(FakePreviewSource& source) {
    // Paragraph 1: "Twin kle twin kle" (steps 0, 2, 4, 6) and "lit tle star" (8, 10, 12);
    // paragraph 2: "How I" (16, 18).
    source.lyrics.assign(24, "");
    const std::pair<int, const char*> texts[] = {
        {0, "\\Twin"}, {2, "kle "},  {4, "twin"},    {6, "kle"}, {8, "/lit"},
        {10, "tle "},  {12, "star"}, {16, "\\How "}, {18, "I"},
    };
    for (const auto& [step, text] : texts) {
      source.lyrics[static_cast<std::size_t>(step)] = text;
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("offscreen"),
             "run with QT_QPA_PLATFORM=offscreen");
  }

  void sungPartAndRestInTheirColoursWithTheCurrentSyllableFilling() {
    FakePreviewSource source;
    Twinkle(source);
    source.position = {true, 3.0, 0};  // halfway through "kle " (steps 2 to 4)
    KaraokePreviewWindow window(source);
    window.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = Grab(window);

    const QRectF sung = Only(window.SyllableRects(0, 0));      // "Twin"
    const QRectF current = Only(window.SyllableRects(0, 1));   // "kle "
    const QRectF rest = Only(window.SyllableRects(0, 2));      // "twin"
    const QRectF nextLine = Only(window.SyllableRects(1, 0));  // "lit"
    QVERIFY(sung.right() <= current.left() + 1 && current.right() <= rest.left() + 1);
    QVERIFY(nextLine.top() >= sung.bottom() - 1);  // the paragraph's second line below

    QVERIFY(Count(image, sung, KaraokePreviewWindow::kSung) > 50);
    QCOMPARE(Count(image, sung, KaraokePreviewWindow::kUnsung), 0);
    QVERIFY(Count(image, rest, KaraokePreviewWindow::kUnsung) > 50);
    QCOMPARE(Count(image, rest, KaraokePreviewWindow::kSung), 0);
    QVERIFY(Count(image, nextLine, KaraokePreviewWindow::kUnsung) > 50);

    // "kle " is half sung: its left part in the sung colour, its right part in the other.
    const double split = current.left() + current.width() / 2;
    const QRectF left(current.left(), current.top(), split - current.left() - 2, current.height());
    const QRectF right(split + 2, current.top(), current.right() - split - 2, current.height());
    QVERIFY(Count(image, left, KaraokePreviewWindow::kSung) > 20);
    QCOMPARE(Count(image, left, KaraokePreviewWindow::kUnsung), 0);
    QVERIFY(Count(image, right, KaraokePreviewWindow::kUnsung) > 20);
    QCOMPARE(Count(image, right, KaraokePreviewWindow::kSung), 0);

    // Background everywhere around the text: the corners.
    QCOMPARE(image.pixel(2, 2) | 0xFF000000u, KaraokePreviewWindow::kBackground);
    QCOMPARE(image.pixel(image.width() - 3, image.height() - 3) | 0xFF000000u,
             KaraokePreviewWindow::kBackground);

    // The fill moves on: at step 3.5, three quarters of "kle " are sung.
    source.position = {true, 3.5, 0};
    window.Refresh();
    const QImage later = Grab(window);
    const double further = current.left() + current.width() * 0.75;
    const QRectF between(split + 2, current.top(), further - split - 4, current.height());
    QVERIFY(Count(later, between, KaraokePreviewWindow::kSung) > 5);
    QCOMPARE(Count(later, between, KaraokePreviewWindow::kUnsung), 0);
  }

  void titleAboveTheFirstLineUntilTheFirstSyllable() {
    FakePreviewSource source;
    Twinkle(source);
    source.lyrics[0] = "";
    source.lyrics[1] = "\\Twin";  // the first syllable at step 1
    source.position = {true, 0.5, 0};
    KaraokePreviewWindow window(source);
    window.resize(800, 450);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::optional<QRectF> title = window.TitleRect();
    QVERIFY(title.has_value());
    QVERIFY(title->bottom() <= Only(window.SyllableRects(0, 0)).top() + 1);
    QImage image = Grab(window);
    QVERIFY(Count(image, *title, KaraokePreviewWindow::kTitle) > 30);
    QCOMPARE(Count(image, image.rect(), KaraokePreviewWindow::kSung), 0);

    source.position = {true, 1.5, 0};
    window.Refresh();
    QVERIFY(!window.TitleRect().has_value());
    image = Grab(window);
    QCOMPARE(Count(image, image.rect(), KaraokePreviewWindow::kTitle), 0);
    QVERIFY(Count(image, image.rect(), KaraokePreviewWindow::kSung) > 20);
  }

  void nextParagraphsFirstLineDimmedWhenTheParagraphEnds() {
    FakePreviewSource source;
    Twinkle(source);
    source.position = {true, 13.0, 0};  // on "star", the paragraph's last syllable
    KaraokePreviewWindow window(source);
    window.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.State().Lines.size(), std::size_t{3});
    const QImage image = Grab(window);
    const QRectF how = Only(window.SyllableRects(2, 0));
    QVERIFY(how.top() >= Only(window.SyllableRects(1, 0)).bottom() - 1);
    QVERIFY(Count(image, how, KaraokePreviewWindow::kDimmed) > 30);
    QCOMPARE(Count(image, how, KaraokePreviewWindow::kUnsung), 0);
  }

  void stoppedShowsTheCursorsLineWithItsSyllableMarked() {
    FakePreviewSource source;
    Twinkle(source);
    source.position = {false, 0, 10};  // the cursor on "tle "
    KaraokePreviewWindow window(source);
    window.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.State().Lines.size(), std::size_t{1});
    const QImage image = Grab(window);
    QVERIFY(Count(image, Only(window.SyllableRects(0, 1)), KaraokePreviewWindow::kMarked) > 30);
    QCOMPARE(Count(image, Only(window.SyllableRects(0, 0)), KaraokePreviewWindow::kMarked), 0);
    QVERIFY(Count(image, Only(window.SyllableRects(0, 2)), KaraokePreviewWindow::kUnsung) > 30);
  }

  void aLineTooWideWrapsAtASpace() {
    FakePreviewSource source;
    source.lyrics = {"\\One ", "two ", "three ", "four ", "five ", "six"};
    source.position = {true, 0.5, 0};
    KaraokePreviewWindow window(source);
    window.resize(1600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const double oneRow = Only(window.SyllableRects(0, 0)).top();
    QCOMPARE(Only(window.SyllableRects(0, 5)).top(), oneRow);  // wide enough: one row

    window.resize(400, 300);
    QImage image = Grab(window);
    const QRectF first = Only(window.SyllableRects(0, 0));
    const QRectF last = Only(window.SyllableRects(0, 5));
    QVERIFY(last.top() >= first.bottom() - 1);  // "six" on a row below "One"
    for (std::size_t s = 0; s < 6; ++s) {
      const QRectF r = Only(window.SyllableRects(0, s));
      QVERIFY(r.left() >= 0 && r.right() <= window.width() && r.bottom() <= window.height());
      QVERIFY2(Count(image, r, KaraokePreviewWindow::kUnsung) > 10 ||
                   Count(image, r, KaraokePreviewWindow::kSung) > 10,
               "every word is drawn where it was laid out");
    }
    // A syllable that holds a space wraps inside itself, the fill running on across the rows.
    source.lyrics = {"\\Twinkle twinkle little star how I wonder"};
    ++source.revision;
    window.Refresh();
    QCOMPARE(window.State().Lines.front().Syllables.front().Text,
             std::string("Twinkle twinkle little star how I wonder"));
    QVERIFY(window.SyllableRects(0, 0).size() >= 2);

    // A word wider than the window alone makes the type smaller until it fits.
    source.lyrics = {"\\Supercalifragilistic"};
    ++source.revision;
    window.Refresh();
    const QRectF word = Only(window.SyllableRects(0, 0));
    QVERIFY(word.left() >= 0 && word.right() <= window.width());
    QVERIFY(Count(Grab(window), word, KaraokePreviewWindow::kSung) > 10);
  }

  void newLyricsShowWithoutAReload() {
    FakePreviewSource source;
    Twinkle(source);
    source.position = {true, 1.0, 0};
    KaraokePreviewWindow window(source);
    window.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRectF before = Only(window.SyllableRects(0, 0));
    source.lyrics[0] = "\\Twiiiiiinkle";
    window.Refresh();  // the same revision: nothing is read again
    QCOMPARE(window.State().Lines.front().Syllables.front().Text, std::string("Twin"));
    ++source.revision;
    window.Refresh();
    QCOMPARE(window.State().Lines.front().Syllables.front().Text, std::string("Twiiiiiinkle"));
    const QRectF after = Only(window.SyllableRects(0, 0));
    QVERIFY(after.width() > before.width() * 1.5);
    QVERIFY(Count(Grab(window), after, KaraokePreviewWindow::kSung) > 50);
  }

  void typeScalesWithTheWindow() {
    FakePreviewSource source;
    Twinkle(source);
    KaraokePreviewWindow window(source);
    window.resize(640, 360);
    const double small = Only(window.SyllableRects(0, 0)).height();
    window.resize(1920, 1080);
    const double large = Only(window.SyllableRects(0, 0)).height();
    QVERIFY(large > small * 2.5);
  }

  // A paragraph of six lines, stopped on its first line and playing: the letters are as tall on
  // the screen either way, and the line breaks in the same places.
  void oneTypeSizeForAParagraphStoppedOrPlaying() {
    FakePreviewSource source;
    source.lyrics.assign(40, "");
    const char* lines[] = {"\\Twin", "/Lit", "/Star", "/How", "/Won", "/Der"};
    for (std::size_t l = 0; l < 6; ++l) {
      source.lyrics[4 * l] = lines[l];
      source.lyrics[4 * l + 2] = "kle kle kle kle";
    }
    KaraokePreviewWindow window(source);
    window.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The height of the ink of the line's first syllable on the screen, and the rows of its
    // second, "kle kle kle kle" (the cursor's, marked while stopped).
    const auto inkHeight = [&window](std::size_t line) {
      const QImage image = Grab(window);
      const QRect r = Only(window.SyllableRects(line, 0))
                          .toAlignedRect()
                          .adjusted(0, -4, 0, 4)
                          .intersected(image.rect());
      int top = image.height(), bottom = -1;
      for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
          if ((image.pixel(x, y) | 0xFF000000u) != KaraokePreviewWindow::kBackground) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
        }
      }
      return std::make_pair(bottom - top + 1, window.SyllableRects(line, 1).size());
    };
    source.position = {false, 0, 2};  // stopped on the first line's second syllable
    window.Refresh();
    QCOMPARE(window.State().Lines.size(), std::size_t{1});
    const auto stopped = inkHeight(0);
    source.position = {true, 1.0, 0};  // playing the first line: the whole paragraph shows
    window.Refresh();
    QCOMPARE(window.State().Lines.size(), std::size_t{6});
    const auto playing = inkHeight(0);
    QVERIFY(stopped.first > 20);
    QCOMPARE(playing.first, stopped.first);
    QCOMPARE(playing.second, stopped.second);
  }

  void f11TogglesFullScreen() {
    FakePreviewSource source;
    Twinkle(source);
    KaraokePreviewWindow window(source);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.isFullScreen());
    QTest::keyClick(&window, Qt::Key_F11);
    QVERIFY(window.isFullScreen());
    QTest::keyClick(&window, Qt::Key_F11);
    QVERIFY(!window.isFullScreen());
  }
};

}  // namespace cantorelle

QTEST_MAIN(cantorelle::KaraokePreviewWindowTest)
#include "karaoke_preview_window_test.moc"
