// File > Export > Karaoke Video: the settings dialog, the file dialog, the render on a worker
// thread behind a progress dialog with the frames done and the time left, and the file as
// ffprobe reads it; Cancel leaves the old file as it was and nothing beside it.
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "edit/song_document.h"
#include "model/singers.h"
#include "platform/karaoke_video.h"
#include "tests/support/command_output.h"
#include "tests/ui/export_harness.h"

namespace cantorelle::testing {
namespace {

std::string Probe(const QString& path) {
  return CommandOutput(
      "ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate -of csv=p=0 '" +
      path.toStdString() + "'");
}

// Chooses a picture size and frame rate (combo box indexes) in the settings dialog.
ModalDriver::Answer ChooseSettings(int size, int rate) {
  return [size, rate](QWidget* w) {
    auto* dialog = qobject_cast<QDialog*>(w);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->objectName(), QString("VideoOptions"));
    dialog->findChild<QComboBox*>("VideoSize")->setCurrentIndex(size);
    dialog->findChild<QComboBox*>("VideoRate")->setCurrentIndex(rate);
    dialog->accept();
  };
}

struct VideoHarness : ExportHarness {
  VideoHarness() : ExportHarness("Video Song") {}
};

}  // namespace

class WindowVideoExportTest : public QObject {
  Q_OBJECT

 private slots:
  void theVideoHasTheChosenSizeAndRate() {
    VideoHarness h;
    QVERIFY(h.ready);
    h.Commands().SetVideoRenderer(&RenderKaraokeVideo);
    const QString path = h.PathOf("song.mp4");
    h.driver.Then(ChooseSettings(1, 1));
    h.driver.Then(ModalDriver::ChooseFile(path));
    h.Action("ExportVideo")->trigger();
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(h.driver.strays, 0);
    for (const ModalDriver::Seen& seen : h.driver.seen)
      QVERIFY2(seen.className != "QMessageBox", qPrintable(seen.text));
    QCOMPARE(Probe(path), std::string("h264,1920,1080,60/1\naac,0/0\n"));
    QCOMPARE(h.Files(), (QStringList{"song.kar", "song.mp4"}));
  }

  // A duet's video shows every singer: the render is given the second singer's lane and both
  // singers' colours.
  void aDuetsVideoShowsEverySinger() {
    VideoHarness h;
    QVERIFY(h.ready);
    SongDocument& document = h.window->Document();
    std::vector<SingerPart> parts = {DefaultSinger(0), DefaultSinger(1)};
    parts[1].Name = "Bob";
    parts[1].Colour = 0x00FF00;
    QVERIFY(document.Apply(SetSingers{parts, {}}).Ok());
    QVERIFY(document.Apply(SetLyric{3, "hey", 1}).Ok());
    auto given = std::make_shared<KaraokeVideoSong>();
    h.Commands().SetVideoRenderer(
        [given](const KaraokeVideoSong& song, const KaraokeVideoOptions& options,
                const std::string& target,
                const std::function<bool(const VideoProgress&)>& keepGoing) {
          *given = song;
          return RenderKaraokeVideo(song, options, target, keepGoing);
        });
    h.driver.Then(ChooseSettings(0, 0));
    h.driver.Then(ModalDriver::ChooseFile(h.PathOf("duet.mp4")));
    h.Action("ExportVideo")->trigger();
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(given->MoreLanes.size(), size_t{1});
    QCOMPARE(given->MoreLanes[0][3], std::string("hey"));
    QCOMPARE(given->Colours, (std::vector<uint32_t>{DefaultSinger(0).Colour, 0x00FF00}));
    QVERIFY(QFileInfo::exists(h.PathOf("duet.mp4")));
  }

  // The progress dialog counts the frames; Cancel stops the render at its next frame, and the
  // file it would have replaced stays as it was.
  void cancelLeavesTheOldFileAndNothingElse() {
    VideoHarness h;
    QVERIFY(h.ready);
    const QString path = h.PathOf("song.mp4");
    QVERIFY(WriteFile(path, Bytes{'o', 'l', 'd'}));
    // The render waits after its tenth frame (reported) until the test has pressed Cancel.
    auto clicked = std::make_shared<std::atomic<bool>>(false);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    h.Commands().SetVideoRenderer(
        [clicked, stopped](const KaraokeVideoSong& song, const KaraokeVideoOptions& options,
                           const std::string& target,
                           const std::function<bool(const VideoProgress&)>& keepGoing) {
          Result<std::string> out =
              RenderKaraokeVideo(song, options, target, [&](const VideoProgress& progress) {
                while (progress.Frames == 11 && !clicked->load())
                  std::this_thread::yield();
                return keepGoing(progress);
              });
          *stopped = !out.Ok();
          return out;
        });
    QString label;
    h.driver.Then(ChooseSettings(0, 0));
    h.driver.Then(ModalDriver::ChooseFile(path));
    h.driver.Then(ModalDriver::Click(QMessageBox::Yes));  // the dialog asks before replacing
    h.driver.ThenProgress([&](QWidget* w) {
      auto* progress = qobject_cast<QProgressDialog*>(w);
      QVERIFY(progress != nullptr);
      // The render goes on once the answer is over, whatever it found.
      const std::shared_ptr<void> release(nullptr, [clicked](void*) { *clicked = true; });
      QTRY_VERIFY2(progress->findChild<QLabel*>()->text().contains("Frame 10 of 60, "),
                   qPrintable(progress->findChild<QLabel*>()->text()));
      label = progress->findChild<QLabel*>()->text();
      progress->findChild<QPushButton*>()->click();
    });
    h.Action("ExportVideo")->trigger();
    QVERIFY(h.driver.AllAnswered());
    QCOMPARE(h.driver.strays, 0);
    QVERIFY2(label.startsWith("Rendering " + QDir::toNativeSeparators(path) + "...\n"),
             qPrintable(label));
    QVERIFY2(label.contains(" left"), qPrintable(label));
    QVERIFY(stopped->load());
    for (const ModalDriver::Seen& seen : h.driver.seen)
      QVERIFY2(seen.className != "QMessageBox" || seen.text.contains("already exists"),
               qPrintable(seen.text));
    QCOMPARE(h.Files(), (QStringList{"song.kar", "song.mp4"}));
    QCOMPARE(ReadFile(path), (Bytes{'o', 'l', 'd'}));
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowVideoExportTest)
#include "window_video_export_test.moc"
