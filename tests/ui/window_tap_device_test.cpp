// Tap Sync in the window on the real sequencer device, playing on its silent clock: the session
// starts the song two bars before the cursor, a Space press places the syllable on the step the
// device is sounding, the speed choice slows the device down, and Escape stops it and leaves one
// step of Undo.
#include <QComboBox>
#include <QElapsedTimer>
#include <QtTest>

#include "platform/fluid_sequencer.h"
#include "platform/transport_control.h"
#include "tests/ui/classic_page.h"
#include "tests/ui/song_fixture.h"
#include "ui/main_window.h"

namespace cantorelle::testing {

class WindowTapDeviceTest : public QObject {
  Q_OBJECT

 private slots:
  void aTapOnTheDeviceLandsOnTheStepItSounds() {
    QTemporaryDir folder;
    const QString path = folder.filePath("song.mid");
    // 120 quarter notes a minute (125 ms a step); no melody track (the notes lie outside the
    // melody's range), so a tap stays on the step heard.
    std::vector<Note> low, high;
    for (int32_t s = 0; s < 64; s += 8) {
      low.push_back({s, 40, 8});
      high.push_back({s, 90, 8});
    }
    QVERIFY(WriteFile(path, MidiFile(96, {low, high}, 64)));

    FluidSequencer device;
    auto* transport = new TransportControl(device);
    MainWindow window(device, transport);
    cantorelle::testing::UseClassicPage(window);
    transport->SetListener(&window);
    window.show();
    QVERIFY(window.OpenFromCommandLine(path));
    // Neither track is in a singer's range: the pick is a guess; without a melody track the
    // taps stay where they fall.
    window.Document().SetMelodyTrack(0);
    QCOMPARE(window.Document().MelodyTrack(), 0);
    window.Document().SetWaitingSyllables({"la", "li"});
    window.Document().SetEditCursor(8);

    // Half speed: the play starts at step 0 (the cursor is less than two bars in), and the nine
    // steps to step 9 take 2.25 s.
    window.findChild<QComboBox*>("SpeedBox")->setCurrentIndex(2);
    QCOMPARE(device.Speed(), 50);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(window.Text1(), Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(device.State(), SequencerMode::Playing);
    QCOMPARE(device.From(), 0);
    QCOMPARE(window.Text1()->text(), QString("la"));
    QTRY_VERIFY_WITH_TIMEOUT(device.Position() >= 9, 20000);
    QVERIFY(clock.elapsed() >= 2 * 9 * 125 - 5);

    const int32_t before = device.Position();
    QTest::keyClick(window.Text1(), Qt::Key_Space);
    const int32_t after = device.Position();
    const std::vector<std::string>& text = window.CurrentSong().Lyrics.Text;
    int32_t placed = -1;
    for (int32_t s = before; s <= after; ++s) {
      if (text[size_t(s)] == "la")
        placed = s;
    }
    QVERIFY2(placed >= 0, "the syllable lies on a step the device sounded at the press");
    QCOMPARE(window.Text1()->text(), QString("li"));
    // The status updates go on showing the next syllable in the box, not the one sung.
    QTest::qWait(50);
    QCOMPARE(window.Text1()->text(), QString("li"));

    QTest::keyClick(window.Text1(), Qt::Key_Escape);
    QCOMPARE(device.State(), SequencerMode::Stopped);
    QCOMPARE(device.UpdateInterval(), 0);
    QCOMPARE(window.Document().UndoText(), std::string("Undo Tap Sync"));
    QCOMPARE(window.CurrentSong().Lyrics.Text[size_t(placed)], std::string("la"));
    // Without a melody "li" finds no place after the tap: it stays waiting, until Undo gives
    // both back.
    QCOMPARE(window.Document().WaitingSyllables(), std::vector<std::string>{"li"});
    window.findChild<QAction*>("Undo")->trigger();
    QCOMPARE(window.CurrentSong().Lyrics.Text[size_t(placed)], std::string());
    QCOMPARE(window.Document().WaitingSyllables(), (std::vector<std::string>{"la", "li"}));
    QVERIFY(!window.IsModified());
    window.close();
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowTapDeviceTest)
#include "window_tap_device_test.moc"
