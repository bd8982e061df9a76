#include "platform/fluid_sequencer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "platform/audio_output.h"
#include "platform/device_edge.h"
#include "platform/file_store.h"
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

  // As the window opens a song: the bytes it read, given to the device.
  void OpenBytes(const std::vector<uint8_t>& bytes) {
    RunNamedCommand(device, "Close");
    device.SetDeviceType("Sequencer");
    RunNamedCommand(device, "Open", bytes);
    device.SetTimeFormat(kTimeFormatSongPointer);
    device.SetUpdateInterval(0);
  }
  void Open(const std::string& path) {
    Result<std::vector<uint8_t>> read = ReadFileBytes(path, kSongFileLimit);
    ASSERT_TRUE(read) << read.Message();
    OpenBytes(read.Value());
  }

  void PlayRange(int32_t from, int32_t to, bool wait) {
    device.SetFrom(from);
    device.SetTo(to);
    device.SetWait(wait);
    RunNamedCommand(device, "Play");
  }

  // Watches the position of a playing range until it reaches untilStep: whether it got there,
  // never went back, and never ran ahead of the wall clock at msPerStep since clock started.
  struct Pace {
    bool reached = false;
    bool monotonic = true;
    bool ahead = false;
  };
  Pace WatchPace(const QElapsedTimer& clock, double msPerStep, int32_t untilStep) {
    Pace pace;
    int32_t last = 0;
    pace.reached = QTest::qWaitFor(
        [&] {
          const int32_t position = device.Position();
          const double elapsedSteps = clock.elapsed() / msPerStep;
          pace.monotonic = pace.monotonic && position >= last;
          pace.ahead = pace.ahead || position > elapsedSteps + 0.1;  // never ahead of the clock
          last = position;
          return position >= untilStep;
        },
        kDeadlineMs);
    return pace;
  }

  QTemporaryDir dir_;
  std::string path_;
  FluidSequencer device{SoundfontFromEnvironment(), {}};  // no audio driver: the silent clock
};

// The device prints nothing itself: that no audio output opened is a notice its owner takes
// (and shows) once, announced by a signal.
TEST_F(DeviceTest, NoAudioOutputIsANoticeForTheCallerOnce) {
  QSignalSpy waiting(&device, &FluidSequencer::NoticesWaiting);
  const std::vector<Error> before = device.TakeNotices();
  EXPECT_TRUE(std::none_of(before.begin(), before.end(),
                           [](const Error& e) { return e.Message == kNoAudioOutputNotice; }));
  Open(path_);
  RunNamedCommand(device, "Play");
  ASSERT_TRUE(waiting.count() > 0 || waiting.wait(5000));
  EXPECT_EQ(device.TakeNotices(),
            (std::vector<Error>{{ErrorKind::General, std::string(kNoAudioOutputNotice)}}));
  EXPECT_EQ(kNoAudioOutputNotice, "no audio output could be opened; playing silently");
  RunNamedCommand(device, "Stop");
  Open(path_);
  RunNamedCommand(device, "Play");
  EXPECT_TRUE(device.TakeNotices().empty()) << "said once";
  RunNamedCommand(device, "Stop");
}

TEST_F(DeviceTest, OpenGivesTheSongsLengthAndCloseEndsIt) {
  EXPECT_FALSE(device.CanPlay());
  Open(path_);
  EXPECT_TRUE(device.CanPlay());
  EXPECT_FALSE(device.HasAudioOutput());
  EXPECT_EQ(device.Length(), 32);
  EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
  EXPECT_EQ(device.Position(), 0);
  EXPECT_EQ(device.OpenError(), Error{});
  // Until a caller narrows it, the range is the whole song: play right after opening plays it.
  EXPECT_EQ(device.From(), 0);
  EXPECT_EQ(device.To(), 32);
  RunNamedCommand(device, "Play");
  EXPECT_EQ(ModeNumber(device.State()), kModePlaying);
  RunNamedCommand(device, "Stop");
  RunNamedCommand(device, "Close");
  EXPECT_FALSE(device.CanPlay());
  EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
  PlayRange(0, 4, false);
  EXPECT_EQ(ModeNumber(device.State()), kModeStopped);  // nothing to play
}

// A length the caller read already is the song's length from the "Open" on (the song plays whole
// from the transport buttons); once the device has read the song its own reading gives the same.
// The open forgets it: the next song's length is the device's own again.
TEST_F(DeviceTest, AKnownLengthIsTheSongsLengthAtOnce) {
  Result<std::vector<uint8_t>> read = ReadFileBytes(path_, kSongFileLimit);
  ASSERT_TRUE(read) << read.Message();
  device.SetKnownLength(32);
  RunNamedCommand(device, "Open", read.Value());
  EXPECT_TRUE(device.CanPlay());
  EXPECT_EQ(device.Length(), 32);
  EXPECT_EQ(device.Range(), (StepRange{0, 32}));
  RunNamedCommand(device, "Play");
  EXPECT_EQ(ModeNumber(device.State()), kModePlaying);
  RunNamedCommand(device, "Stop");
  EXPECT_EQ(device.Length(), 32);
  OpenBytes(read.Value());
  EXPECT_EQ(device.Length(), 32);
  EXPECT_TRUE(device.CanPlay());
}

// Bytes that are no MIDI file are refused at the "Open", with a message for the window to show,
// and leave no song open: not even the one open before.
TEST_F(DeviceTest, SongsItCannotOpenAreReported) {
  const std::vector<uint8_t> header = SmfBytes(96, {TrackBytes().End(0)});
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'},
        std::vector<uint8_t>(header.begin(), header.begin() + 10)}) {
    Open(path_);
    ASSERT_TRUE(device.CanPlay());
    OpenBytes(bytes);
    EXPECT_FALSE(device.CanPlay()) << bytes.size();
    EXPECT_EQ(device.Length(), 0) << bytes.size();
    EXPECT_TRUE(HasMessage(device.OpenError())) << bytes.size();
    RunNamedCommand(device, "Play");
    EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
  }
}

// The device plays the bytes it was given: the file replaced or removed after they were read
// changes nothing of the song that plays.
TEST_F(DeviceTest, PlaysTheBytesItWasGivenNotTheFile) {
  Result<std::vector<uint8_t>> read = ReadFileBytes(path_, kSongFileLimit);
  ASSERT_TRUE(read);
  Write("song.mid", SmfBytes(96, {TrackBytes().Note(0, 24 * 200, 60).End(24 * 200)}));
  OpenBytes(read.Value());
  read.Value().assign(read.Value().size(), 0);  // the caller's buffer may go once opened
  ASSERT_TRUE(device.CanPlay());
  EXPECT_EQ(device.Length(), 32);
  PlayRange(30, 32, true);
  EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
  EXPECT_GE(device.Position(), 31);
}

TEST_F(DeviceTest, WaitingPlayReturnsAfterTheRangeHasPlayed) {
  Open(path_);
  QElapsedTimer clock;
  clock.start();
  PlayRange(3, 7, true);
  const qint64 elapsed = clock.elapsed();
  EXPECT_GE(elapsed, 4 * kStepMs - 5);
  EXPECT_LT(elapsed, kDeadlineMs);
  EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
  EXPECT_EQ(device.Position(), 7);
}

TEST_F(DeviceTest, ThePositionKeepsRealTimePace) {
  Open(path_);
  QElapsedTimer clock;
  clock.start();
  PlayRange(0, 32, false);
  EXPECT_EQ(ModeNumber(device.State()), kModePlaying);
  const Pace pace = WatchPace(clock, kStepMs, 8);
  ASSERT_TRUE(pace.reached);
  EXPECT_TRUE(pace.monotonic);
  EXPECT_FALSE(pace.ahead);
  EXPECT_GE(clock.elapsed(), 8 * kStepMs - 5);
  EXPECT_EQ(ModeNumber(device.State()), kModePlaying);
}

// On the silent clock, a slower speed stretches the time a range takes by 100 / speed, while
// the position goes on counting the song's steps: at 50 % the range 3..7 takes a second and
// still ends on step 7.
TEST_F(DeviceTest, ASlowerSpeedStretchesTheRangeInTheSongsSteps) {
  Open(path_);
  EXPECT_EQ(device.Speed(), 100);
  for (int32_t speed : {50, 75, 100}) {
    device.SetSpeed(speed);
    EXPECT_EQ(device.Speed(), speed);
    const double rangeMs = 4 * kStepMs * 100 / speed;
    QElapsedTimer clock;
    clock.start();
    PlayRange(3, 7, true);
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, rangeMs - 5) << speed << " %";
    EXPECT_LT(elapsed, rangeMs + 1500) << speed << " %";
    EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
    EXPECT_EQ(device.Position(), 7) << speed << " %";
  }
}

TEST_F(DeviceTest, AtHalfSpeedThePositionKeepsHalfThePace) {
  Open(path_);
  device.SetSpeed(50);
  QElapsedTimer clock;
  clock.start();
  PlayRange(0, 32, false);
  const Pace pace = WatchPace(clock, 2 * kStepMs, 4);
  ASSERT_TRUE(pace.reached);
  EXPECT_TRUE(pace.monotonic);
  EXPECT_FALSE(pace.ahead);
  EXPECT_GE(clock.elapsed(), 8 * kStepMs - 5);
  RunNamedCommand(device, "Stop");
  // The speed is the device's: it holds for the next song opened.
  Open(path_);
  EXPECT_EQ(device.Speed(), 50);
}

TEST_F(DeviceTest, ModeIsStoppedAsSoonAsTheRangeEnds) {
  Open(path_);
  QSignalSpy finished(&device, &FluidSequencer::PlaybackFinished);
  QElapsedTimer clock;
  clock.start();
  PlayRange(28, 32, false);  // the song's last four steps
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ModeNumber(device.State()) != kModePlaying; }, kDeadlineMs));
  const qint64 elapsed = clock.elapsed();
  EXPECT_GE(elapsed, 4 * kStepMs - 5);
  EXPECT_LT(elapsed, 4 * kStepMs + 1500);  // no seconds of grace after the last event
  EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
  EXPECT_EQ(device.Position(), 32);
  EXPECT_TRUE(finished.count() == 1 || finished.wait(kDeadlineMs));
}

TEST_F(DeviceTest, PauseHoldsThePositionPlayResumesStopAndPrevReset) {
  Open(path_);
  PlayRange(0, 32, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.Position() >= 2; }, kDeadlineMs));
  RunNamedCommand(device, "Pause");
  EXPECT_EQ(ModeNumber(device.State()), kModePaused);
  const int32_t paused = device.Position();
  QTest::qWait(300);  // more than two steps' time
  EXPECT_EQ(device.Position(), paused);
  RunNamedCommand(device, "Play");
  EXPECT_EQ(ModeNumber(device.State()), kModePlaying);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.Position() >= paused + 2; }, kDeadlineMs));
  RunNamedCommand(device, "Stop");
  EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
  const int32_t stopped = device.Position();
  EXPECT_GE(stopped, paused + 2);
  QTest::qWait(300);
  EXPECT_EQ(device.Position(), stopped);
  RunNamedCommand(device, "Prev");
  EXPECT_EQ(device.Position(), 0);
  EXPECT_EQ(device.From(), 0);
}

TEST_F(DeviceTest, AWaitingPlayWhilePausedPlaysTheRangeSetSinceThePause) {
  Open(path_);
  PlayRange(0, 32, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.Position() >= 2; }, kDeadlineMs));
  RunNamedCommand(device, "Pause");
  ASSERT_EQ(ModeNumber(device.State()), kModePaused);
  QElapsedTimer clock;
  clock.start();
  PlayRange(20, 22, true);  // a preview of two steps, clicked while paused
  EXPECT_GE(clock.elapsed(), 2 * kStepMs - 5);
  EXPECT_LT(clock.elapsed(), 2 * kStepMs + 1500);
  EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
  EXPECT_EQ(device.Position(), 22);
}

TEST_F(DeviceTest, StatusUpdatesArriveOnTheWindowThreadWhileTheIntervalIsSet) {
  RecordingListener listener;
  device.SetListener(&listener);
  Open(path_);
  PlayRange(0, 2, false);  // ends after 250 ms; the updates go on after the end
  device.SetUpdateInterval(1);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ModeNumber(device.State()) == kModeStopped; }, kDeadlineMs));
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
