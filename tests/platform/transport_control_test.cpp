/*
 * Checks the transport control by clicking its buttons and looking at what reaches the sequencer
 * behind it. Most tests use a fake device, and the listener is given that device's own log, so
 * notifications and commands land in one list and their relative order can be compared. The last
 * test swaps in the FluidSequencer and follows one song through play, pause, resume, stop and
 * back, each step relying on the state the previous one left.
 */
#include "platform/transport_control.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/device_edge.h"
#include "platform/fluid_sequencer.h"
#include "tests/platform/recording_listener.h"
#include "tests/platform/smf_fixture.h"
#include "tests/support/fake_sequencer.h"

namespace cantorelle {
namespace {

using testing::FakeSequencer;
using testing::RecordingListener;

// Looks a button up by object name. A missing button is recorded as a failure but null is still
// returned, because the fatal ASSERT macros cannot be used in a function that returns a value.
QToolButton* Button(TransportControl& control, const char* name) {
  auto* button = control.findChild<QToolButton*>(name);
  EXPECT_NE(button, nullptr) << name;
  return button;
}

TEST(TransportControl, EachButtonRaisesItsNotificationsInOrderAroundTheCommand) {
  struct Case {
    const char* button;
    bool cancelRewind;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"playButton", false, {"UpdatesOn", "Play"}},
      {"pauseButton", false, {"UpdatesOff", "Pause"}},
      {"stopButton", false, {"UpdatesOff", "Stop", "Restore"}},
      {"backButton", false, {"Rewind", "Prev"}},
      {"backButton", true, {"Rewind"}},  // the listener took the press over
  };
  for (const Case& c : cases) {
    // A fresh device per case starts with an empty log, and being declared first it outlives the
    // listener and control that refer to it.
    FakeSequencer device;
    RecordingListener listener(&device.log);
    listener.cancelRewind = c.cancelRewind;
    TransportControl control(device);
    control.SetListener(&listener);
    QTest::mouseClick(Button(control, c.button), Qt::LeftButton);
    EXPECT_EQ(device.log, c.log) << c.button << (c.cancelRewind ? " (cancelled)" : "");
  }
}

TEST(TransportControl, WithoutAListenerTheButtonsStillDriveTheDevice) {
  FakeSequencer device;
  TransportControl control(device);
  for (const char* name : {"playButton", "pauseButton", "stopButton", "backButton"}) {
    QTest::mouseClick(Button(control, name), Qt::LeftButton);
  }
  EXPECT_EQ(device.commands, (std::vector<std::string>{"Play", "Pause", "Stop", "Prev"}));
}

TEST(TransportControl, PlayWhilePlayingIsIgnored) {
  FakeSequencer device;
  RecordingListener listener(&device.log);
  TransportControl control(device);
  control.SetListener(&listener);
  // The mode is set by hand, so the empty log shows that the press caused neither a notification
  // nor a command.
  device.mode = SequencerMode::Playing;
  QTest::mouseClick(control.PlayButton(), Qt::LeftButton);
  EXPECT_TRUE(device.log.empty());
  // Paused, the same button resumes.
  device.mode = SequencerMode::Paused;
  QTest::mouseClick(control.PlayButton(), Qt::LeftButton);
  EXPECT_EQ(device.log, (std::vector<std::string>{"UpdatesOn", "Play"}));
}

TEST(TransportControl, HasTheDesignedSizeAndLabelledButtons) {
  FakeSequencer device;
  TransportControl control(device);
  const double dpi = control.logicalDpiX();
  EXPECT_EQ(control.objectName(), "MMControl1");
  // There are 1440 twips to the inch, so at 96 dpi the control is 96 pixels wide and 495 * 96 /
  // 1440 = 33 high.
  EXPECT_EQ(control.width(), qRound(dpi));                // 1440 twips
  EXPECT_EQ(control.height(), qRound(495 * dpi / 1440));  // 495 twips
  for (QToolButton* button :
       {control.BackButton(), control.PlayButton(), control.PauseButton(), control.StopButton()}) {
    EXPECT_FALSE(button->toolTip().isEmpty());
    EXPECT_FALSE(button->icon().isNull());
  }
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  // Side by side, in transport order, inside the control.
  EXPECT_LT(control.BackButton()->x(), control.PlayButton()->x());
  EXPECT_LT(control.PlayButton()->x(), control.PauseButton()->x());
  EXPECT_LT(control.PauseButton()->x(), control.StopButton()->x());
  EXPECT_LE(control.StopButton()->geometry().right(), control.width());
}

TEST(TransportControl, DrivesTheSilentDevice) {
  // At 96 ticks to the quarter, 64 * 24 = 1536 ticks make 16 quarters, or 8 seconds at 500000
  // microseconds each, which leaves time for the presses below while the song still runs.
  const auto bytes =
      testing::SmfBytes(96, {testing::TrackBytes().Tempo(0, 500000).Note(0, 960, 60).End(64 * 24)});
  FluidSequencer device(SoundfontFromEnvironment(), {});
  RunNamedCommand(device, "Open", bytes);
  device.SetTo(device.Length());
  TransportControl control(device);
  QTest::mouseClick(control.PlayButton(), Qt::LeftButton);
  EXPECT_EQ(ModeNumber(device.State()), kModePlaying);
  // Waits up to 10 seconds for the position to leave the start; otherwise a jump back to 0 could
  // not be told from carrying on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return device.Position() >= 2; }, 10000));
  // A second press while playing goes on from where the song is, not back to From.
  const int32_t before = device.Position();
  QTest::mouseClick(control.PlayButton(), Qt::LeftButton);
  EXPECT_EQ(ModeNumber(device.State()), kModePlaying);
  EXPECT_GE(device.Position(), before);
  QTest::mouseClick(control.PauseButton(), Qt::LeftButton);
  EXPECT_EQ(ModeNumber(device.State()), kModePaused);
  QTest::mouseClick(control.PlayButton(), Qt::LeftButton);
  EXPECT_EQ(ModeNumber(device.State()), kModePlaying);
  QTest::mouseClick(control.StopButton(), Qt::LeftButton);
  EXPECT_EQ(ModeNumber(device.State()), kModeStopped);
  // Stopping keeps the position, so the 0 checked next must come from the back button.
  EXPECT_GE(device.Position(), 1);
  QTest::mouseClick(control.BackButton(), Qt::LeftButton);
  EXPECT_EQ(device.Position(), 0);
  EXPECT_EQ(device.From(), 0);
}

}  // namespace
}  // namespace cantorelle
