// File > Export > CD+G: the file dialog, one question naming both files when either exists, the
// render on a worker thread behind a progress dialog, and the pair as ffmpeg and ffprobe read
// it; Cancel leaves the old files as they were and nothing beside them.
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/karaoke_disc.h"
#include "tests/support/command_output.h"
#include "tests/ui/export_harness.h"

namespace cantorelle::testing {
namespace {

struct DiscHarness : ExportHarness {
  DiscHarness() : ExportHarness("Disc Song") {}
};

}  // namespace

class WindowDiscExportTest : public QObject {
  Q_OBJECT

 private slots:
  void thePairIsWrittenAndPlayersReadIt() {
    DiscHarness h;
    QVERIFY(h.ready);
    h.Commands().SetDiscRenderer(&RenderKaraokeDisc);
    const QString path = h.PathOf("song.cdg");
    h.driver.Then(ModalDriver::ChooseFile(path));
    h.Action("ExportCdg")->trigger();
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(h.driver.strays, 0);
    for (const ModalDriver::Seen& seen : h.driver.seen)
      QVERIFY2(seen.className != "QMessageBox", qPrintable(seen.text));
    QCOMPARE(h.Files(), (QStringList{"song.cdg", "song.kar", "song.mp3"}));
    // The graphics decode without a complaint and last as long as the sound.
    const std::string cdg = path.toStdString();
    QCOMPARE(CommandOutput("ffmpeg -v error -f cdg -i '" + cdg + "' -f null - 2>&1"),
             std::string());
    const double graphics = double(QFileInfo(path).size()) / 7200;
    const std::string mp3 =
        CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                      h.PathOf("song.mp3").toStdString() + "'");
    QVERIFY2(!mp3.empty() && std::abs(std::stod(mp3) - graphics) < 0.1, mp3.c_str());
    QVERIFY(graphics > 1.5);
  }

  // Both files exist: one question names both; Cancel in the progress dialog stops the render,
  // and both stay as they were.
  void cancelLeavesTheOldFilesAndNothingElse() {
    DiscHarness h;
    QVERIFY(h.ready);
    const QString path = h.PathOf("song.cdg");
    const QString mp3 = h.PathOf("song.mp3");
    QVERIFY(WriteFile(path, Bytes{'o', 'l', 'd'}));
    QVERIFY(WriteFile(mp3, Bytes{'o', 'l', 'd'}));
    // The render waits halfway (reported) until the test has pressed Cancel.
    auto clicked = std::make_shared<std::atomic<bool>>(false);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    h.Commands().SetDiscRenderer([clicked, stopped](const KaraokeVideoSong& song,
                                                    const std::string& target,
                                                    const std::function<bool(double)>& keepGoing) {
      bool waited = false;
      Result<std::string> out = RenderKaraokeDisc(song, target, [&](double share) {
        if (share >= 0.5 && !waited) {
          const bool going = keepGoing(share);
          while (!clicked->load())
            std::this_thread::yield();
          waited = true;
          return going && keepGoing(share);
        }
        return keepGoing(share);
      });
      *stopped = !out.Ok();
      return out;
    });
    QString question;
    QString label;
    h.driver.Then(ModalDriver::ChooseFile(path));
    h.driver.Then([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box != nullptr);
      question = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    h.driver.ThenProgress([&](QWidget* w) {
      auto* progress = qobject_cast<QProgressDialog*>(w);
      QVERIFY(progress != nullptr);
      const std::shared_ptr<void> release(nullptr, [clicked](void*) { *clicked = true; });
      QTRY_VERIFY2(progress->findChild<QLabel*>()->text().contains("% done, "),
                   qPrintable(progress->findChild<QLabel*>()->text()));
      label = progress->findChild<QLabel*>()->text();
      progress->findChild<QPushButton*>()->click();
    });
    h.Action("ExportCdg")->trigger();
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(h.driver.strays, 0);
    QVERIFY2(question.contains(QDir::toNativeSeparators(path) + " and " +
                               QDir::toNativeSeparators(mp3) + " already exist."),
             qPrintable(question));
    QVERIFY2(label.startsWith("Rendering " + QDir::toNativeSeparators(path) + " and " +
                              QDir::toNativeSeparators(mp3) + "...\n"),
             qPrintable(label));
    QVERIFY(stopped->load());
    QCOMPARE(h.Files(), (QStringList{"song.cdg", "song.kar", "song.mp3"}));
    QCOMPARE(ReadFile(path), (Bytes{'o', 'l', 'd'}));
    QCOMPARE(ReadFile(mp3), (Bytes{'o', 'l', 'd'}));
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowDiscExportTest)
#include "window_disc_export_test.moc"
