// The real program in a real X window: cantorelle started with a song on its command line under
// Xvfb, photographed from the root window, and its picture checked pixel by pixel: the ten
// staff lines, note ink in the columns of the notes and nowhere else, the edit cursor's light
// red column at step 0.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include "tests/ui/song_fixture.h"

namespace cantorelle::testing {
namespace {

const QString kOutputDir = QStringLiteral(CANTORELLE_E2E_OUTPUT_DIR);

bool IsRed(QRgb p) {
  return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90;
}
bool IsDark(QRgb p) {
  return qGray(p) < 100 && !IsRed(p);
}

// Runs a program to its end and returns its standard output.
QString Output(const QString& program, const QStringList& args, const QString& display) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForFinished(10000))
    return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

}  // namespace

class WindowEndToEndTest : public QObject {
  Q_OBJECT

 private:
  QProcess xvfb_;
  QString display_;

  // The window's client area on the root window, from xwininfo; empty until it is mapped.
  QRect FindWindow() {
    const QString tree = Output("xwininfo", {"-root", "-tree"}, display_);
    static const QRegularExpression line(
        R"("(?:[^\x22]* - )?Cantorelle Creator 1\.0".*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
    const QRegularExpressionMatch m = line.match(tree);
    if (!m.hasMatch())
      return {};
    return QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                 m.captured(2).toInt());
  }

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("xwininfo").isEmpty() ||
        QStandardPaths::findExecutable("import").isEmpty())
      QSKIP("xwininfo (x11-utils) or import (imagemagick) is not installed");
    display_ = qEnvironmentVariable("CANTORELLE_XVFB_DISPLAY");
    if (display_.isEmpty()) {
      if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        QSKIP("no X display: CANTORELLE_XVFB_DISPLAY is unset and Xvfb is not installed");
      display_ = QString(":%1").arg(200 + QRandomGenerator::global()->bounded(300));
      xvfb_.start("Xvfb", {display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
      QVERIFY(xvfb_.waitForStarted());
      QTRY_VERIFY_WITH_TIMEOUT(!Output("xwininfo", {"-root"}, display_).isEmpty(), 10000);
    }
  }

  void cleanupTestCase() {
    if (xvfb_.state() != QProcess::NotRunning) {
      xvfb_.terminate();
      xvfb_.waitForFinished(5000);
    }
  }

  void theProgramShowsTheSongGivenOnItsCommandLine() {
    // Treble notes (C5, a space inside the staff) on steps 0, 4 and 8 of a 32-step song.
    const QString song = QDir(kOutputDir).filePath("window-e2e-song.mid");
    QVERIFY(WriteFile(song, MidiFile(96, {{{0, 72, 2}, {4, 72, 2}, {8, 72, 2}}}, 32)));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("CANTORELLE_AUDIO_DRIVERS", "none");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(CANTORELLE_PROGRAM), {song});
    QVERIFY(program.waitForStarted());

    QRect window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = FindWindow()).isEmpty(), 15000);
    // Photographs until the edit cursor's column shows (the song is painted after mapping).
    const QString shot = QDir(kOutputDir).filePath("window-e2e-shot.png");
    QImage image;
    auto cursorShown = [&] {
      QFile::remove(shot);
      Output("import", {"-window", "root", shot}, display_);
      image = QImage(shot);
      if (image.isNull())
        return false;
      for (int y = window.top(); y < window.bottom(); ++y) {
        for (int x = window.left(); x < window.left() + 80; ++x) {
          if (IsRed(image.pixel(x, y)))
            return true;
        }
      }
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(cursorShown(), 15000);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));

    // The picture's top: the first row under the menu bar that is white across.
    int top = -1;
    for (int y = window.top(); y < window.top() + 80 && top < 0; ++y) {
      bool white = true;
      for (int x = window.left() + 100; x < window.left() + 500 && white; ++x)
        white = (image.pixel(x, y) & 0xffffff) == 0xffffff;
      if (white)
        top = y;
    }
    QVERIFY(top >= 0);
    const int left = window.left();
    const int height = 281;  // 4215 twips

    // Staff lines: rows dark over nearly the whole width right of the clefs.
    QList<int> staffRows;
    for (int y = top; y < top + height; ++y) {
      int dark = 0;
      for (int x = left + 100; x < left + 500; ++x)
        dark += IsDark(image.pixel(x, y)) ? 1 : 0;
      if (dark > 360)
        staffRows.append(y);
    }
    int lines = 0;
    for (int i = 0; i < staffRows.size(); ++i)
      lines += (i == 0 || staffRows[i] != staffRows[i - 1] + 1) ? 1 : 0;
    QCOMPARE(lines, 10);

    // Ink of each step's column (500 twips from 600 + 500 s), staff lines left out.
    auto columnInk = [&](int step, bool (*is)(QRgb)) {
      const int x0 = left + (600 + 500 * step) / 15;
      int count = 0;
      for (int y = top; y < top + height; ++y) {
        if (staffRows.contains(y))
          continue;
        for (int x = x0; x < x0 + 33; ++x)
          count += is(image.pixel(x, y)) ? 1 : 0;
      }
      return count;
    };
    // Step 0's note is drawn over in the edit cursor's light red.
    QVERIFY2(columnInk(0, IsRed) > 30, "the edit cursor's column at step 0");
    for (int step = 0; step < 13; ++step) {
      const bool note = step == 4 || step == 8;
      const int ink = columnInk(step, IsDark);
      QVERIFY2(note ? ink > 30 : ink < 5, qPrintable(QString("step %1: %2").arg(step).arg(ink)));
      if (step > 0)
        QCOMPARE(columnInk(step, IsRed), 0);
    }
  }
};

}  // namespace cantorelle::testing

QTEST_GUILESS_MAIN(cantorelle::testing::WindowEndToEndTest)
#include "window_e2e_test.moc"
