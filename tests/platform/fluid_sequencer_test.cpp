#include "platform/fluid_sequencer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "tests/platform/recording_listener.h"
#include "tests/platform/smf_fixture.h"

namespace cantorelle {
namespace {

using testing::RecordingListener;
using testing::SmfBytes;
using testing::TrackBytes;

// 96 ticks a quarter note at 120 quarter notes a minute: a step (24 ticks) lasts 125 ms.
constexpr double kStepMs = 125.0;
constexpr int kDeadlineMs = 20000;  // generous: the machine may be busy

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    auto notes = TrackBytes().Tempo(0, 500000);
    for (uint32_t s = 0; s < 32; s += 2)
      notes.Note(s * 24, 24, 60);
    path_ = Write("song.mid", SmfBytes(96, {notes.End(32 * 24)}));
  }

  std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // As the window opens a song.
  void Open(const std::string& path) {
    device.SetCommand("Close");
    device.SetFileName(path);
    device.SetDeviceType("Sequencer");
    device.SetCommand("Open");
    device.SetTimeFormat(kTimeFormatSongPointer);
    device.SetUpdateInterval(0);
  }

  void PlayRange(int32_t from, int32_t to, bool wait) {
    device.SetFrom(from);
    device.SetTo(to);
    device.SetWait(wait);
    device.SetCommand("Play");
  }

  QTemporaryDir dir_;
  std::string path_;
  FluidSequencer device{SoundfontFromEnvironment(), {}};  // no audio driver: the silent clock
};

TEST_F(DeviceTest, OpenGivesTheSongsLengthAndCloseEndsIt) {
  EXPECT_FALSE(device.CanPlay());
  Open(path_);
  EXPECT_TRUE(device.CanPlay());
  EXPECT_FALSE(device.HasAudioOutput());
  EXPECT_EQ(device.Length(), 32);
  EXPECT_EQ(device.Mode(), kModeStopped);
  EXPECT_EQ(device.Position(), 0);
  EXPECT_EQ(device.FileName(), path_);
  // Until a caller narrows it, the range is the whole song: play right after opening plays it.
  EXPECT_EQ(device.From(), 0);
  EXPECT_EQ(device.To(), 32);
  device.SetCommand("Play");
  EXPECT_EQ(device.Mode(), kModePlaying);
  device.SetCommand("Stop");
  device.SetCommand("Close");
  EXPECT_FALSE(device.CanPlay());
  EXPECT_EQ(device.Mode(), kModeStopped);
  PlayRange(0, 4, false);
  EXPECT_EQ(device.Mode(), kModeStopped);  // nothing to play
}

// A pipe with no writer and an endless device are refused at once, as the window refuses them.
TEST_F(DeviceTest, UnreadableFilesLeaveNoSongOpen) {
  const std::string fifo = dir_.filePath("pipe.mid").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path :
       {dir_.filePath("missing.mid").toStdString(), Write("text.mid", {'h', 'e', 'l', 'l', 'o'}),
        fifo, std::string("/dev/zero")}) {
    Open(path_);
    Open(path);
    EXPECT_FALSE(device.CanPlay()) << path;
    EXPECT_EQ(device.Length(), 0) << path;
  }
}

TEST_F(DeviceTest, WaitingPlayReturnsAfterTheRangeHasPlayed) {
  Open(path_);
  QElapsedTimer clock;
  clock.start();
  PlayRange(3, 7, true);
  const qint64 elapsed = clock.elapsed();
  EXPECT_GE(elapsed, 4 * kStepMs - 5);
  EXPECT_LT(elapsed, kDeadlineMs);
  EXPECT_EQ(device.Mode(), kModeStopped);
  EXPECT_EQ(device.Position(), 7);
}

TEST_F(DeviceTest, ThePositionKeepsRealTimePace) {
  Open(path_);
  QElapsedTimer clock;
  clock.start();
  PlayRange(0, 32, false);
  EXPECT_EQ(device.Mode(), kModePlaying);
  int32_t last = 0;
  bool monotonic = true;
  bool ahead = false;
  const bool reached = QTest::qWaitFor(
      [&] {
        const int32_t position = device.Position();
        const double elapsedSteps = clock.elapsed() / kStepMs;
        monotonic = monotonic && position >= last;
        ahead = ahead || position > elapsedSteps + 0.1;  // never ahead of the wall clock
        last = position;
        return position >= 8;
      },
      kDeadlineMs);
  ASSERT_TRUE(reached);
  EXPECT_TRUE(monotonic);
  EXPECT_FALSE(ahead);
  EXPECT_GE(clock.elapsed(), 8 * kStepMs - 5);
  EXPECT_EQ(device.Mode(), kModePlaying);
}

TEST_F(DeviceTest, ModeIsStoppedAsSoonAsTheRangeEnds) {
  Open(path_);
  QSignalSpy finished(&device, &FluidSequencer::PlaybackFinished);
  QElapsedTimer clock;
  clock.start();
  PlayRange(28, 32, false);  // the song's last four steps
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.Mode() != kModePlaying; }, kDeadlineMs));
  const qint64 elapsed = clock.elapsed();
  EXPECT_GE(elapsed, 4 * kStepMs - 5);
  EXPECT_LT(elapsed, 4 * kStepMs + 1500);  // no seconds of grace after the last event
  EXPECT_EQ(device.Mode(), kModeStopped);
  EXPECT_EQ(device.Position(), 32);
  EXPECT_TRUE(finished.count() == 1 || finished.wait(kDeadlineMs));
}

TEST_F(DeviceTest, PauseHoldsThePositionPlayResumesStopAndPrevReset) {
  Open(path_);
  PlayRange(0, 32, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.Position() >= 2; }, kDeadlineMs));
  device.SetCommand("Pause");
  EXPECT_EQ(device.Mode(), kModePaused);
  const int32_t paused = device.Position();
  QTest::qWait(300);  // more than two steps' time
  EXPECT_EQ(device.Position(), paused);
  device.SetCommand("Play");
  EXPECT_EQ(device.Mode(), kModePlaying);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.Position() >= paused + 2; }, kDeadlineMs));
  device.SetCommand("Stop");
  EXPECT_EQ(device.Mode(), kModeStopped);
  const int32_t stopped = device.Position();
  EXPECT_GE(stopped, paused + 2);
  QTest::qWait(300);
  EXPECT_EQ(device.Position(), stopped);
  device.SetCommand("Prev");
  EXPECT_EQ(device.Position(), 0);
  EXPECT_EQ(device.From(), 0);
}

TEST_F(DeviceTest, AWaitingPlayWhilePausedPlaysTheRangeSetSinceThePause) {
  Open(path_);
  PlayRange(0, 32, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.Position() >= 2; }, kDeadlineMs));
  device.SetCommand("Pause");
  ASSERT_EQ(device.Mode(), kModePaused);
  QElapsedTimer clock;
  clock.start();
  PlayRange(20, 22, true);  // a preview of two steps, clicked while paused
  EXPECT_GE(clock.elapsed(), 2 * kStepMs - 5);
  EXPECT_LT(clock.elapsed(), 2 * kStepMs + 1500);
  EXPECT_EQ(device.Mode(), kModeStopped);
  EXPECT_EQ(device.Position(), 22);
}

TEST_F(DeviceTest, StatusUpdatesArriveOnTheWindowThreadWhileTheIntervalIsSet) {
  RecordingListener listener;
  device.SetListener(&listener);
  Open(path_);
  PlayRange(0, 2, false);  // ends after 250 ms; the updates go on after the end
  device.SetUpdateInterval(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.Mode() == kModeStopped; }, kDeadlineMs));
  const int atEnd = listener.statusUpdates;
  EXPECT_GT(atEnd, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.statusUpdates >= atEnd + 20; }, kDeadlineMs));
  EXPECT_EQ(listener.offThreadCalls, 0);

  device.SetUpdateInterval(0);
  const int atZero = listener.statusUpdates;
  QTest::qWait(100);
  EXPECT_EQ(listener.statusUpdates, atZero);

  // A longer interval: no more updates than the time allows.
  QElapsedTimer clock;
  clock.start();
  device.SetUpdateInterval(50);
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.statusUpdates >= atZero + 3; }, kDeadlineMs));
  EXPECT_LE(listener.statusUpdates - atZero, clock.elapsed() / 50 + 1);
  device.SetListener(nullptr);
}

}  // namespace
}  // namespace cantorelle
