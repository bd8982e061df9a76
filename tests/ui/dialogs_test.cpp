/*
 * Drives the track dialog and the two text dialogs through their real widgets, with synthetic
 * clicks and key presses, and compares captions, places, values and reported changes with fixed
 * expectations. Each test builds its own dialogs on the stack, so no dialog state passes from one
 * test to the next. Where exec() is called it blocks, so a polling timer is started beforehand and
 * acts from inside the dialog's event loop. Box and row numbers start at 1, while the lists
 * compared with them start at index 0.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "ui/info_dialogs.h"
#include "ui/tracks_dialog.h"

namespace cantorelle {

// QtTest runs the private slots as tests; the static helpers stand in a plain private section so
// that they are not taken for tests.
class DialogsTest : public QObject {
  Q_OBJECT

 private:
  // The spy holds one argument list per emission, so the result keeps the order and the repeats:
  // two clicks on box 1 give 1, 1.
  static QList<int> ClickedBoxes(const QSignalSpy& spy) {
    QList<int> boxes;
    for (const QList<QVariant>& args : spy)
      boxes.append(args.at(0).toInt());
    return boxes;
  }

  static QList<int> Values(const TracksDialog& form) {
    QList<int> values;
    for (int i = 1; i <= 16; ++i)
      values.append(form.TrackBoxValue(i));
    return values;
  }

  // Clicks OK on the dialog as soon as it is shown modally; exec() returns when it hides.
  static void ClickWhenShown(QDialog* dialog, QPushButton* ok) {
    // The dialog owns the timer, which therefore cannot outlive the widgets its lambda uses.
    auto* timer = new QTimer(dialog);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, ok, timer] {
      if (QApplication::activeModalWidget() == dialog) {
        // Stopped before the click, so that no later tick presses OK again.
        timer->stop();
        ok->click();
      }
    });
    timer->start();
  }

 private slots:
  void tracksStartCheckedWithTheirCaptionsAndPlaces() {
    TracksDialog form;
    QCOMPARE(form.windowTitle(), QString("Tracks"));
    QVERIFY(form.isModal());
    QVERIFY(!(form.windowFlags() & Qt::WindowMinMaxButtonsHint));
    // The parentheses make sixteen ones; braces would make a list of the two numbers 16 and 1.
    QCOMPARE(Values(form), QList<int>(16, 1));
    // At 15 twips a pixel, 120 twips are 8 pixels, a step of 240 is 16, and 1215 x 195 is 81 x 13.
    // Box 16 thus starts at y = 8 + 16 * 15 = 248.
    for (int i = 1; i <= 16; ++i) {
      QCheckBox* box = form.findChild<QCheckBox*>(QString("Check1_%1").arg(i));
      QVERIFY(box);
      QCOMPARE(box, form.Check1(i));
      QCOMPARE(box->text(), QString("Track %1").arg(i));
      QVERIFY(box->isTristate());
      // 120, 120 + 240 (i - 1) twips; 1215 x 195.
      QCOMPARE(box->geometry(), QRect(8, 8 + 16 * (i - 1), 81, 13));
    }
    QCOMPARE(form.Check1(0), nullptr);
    QCOMPARE(form.Check1(17), nullptr);
    QCOMPARE(form.Command1()->text(), QString("Select All"));
    QCOMPARE(form.Command2()->text(), QString("Deselect All"));
    QCOMPARE(form.Command3()->text(), QString("OK"));
    QCOMPARE(form.Command3()->geometry(), QRect(104, 224, 81, 33));
    QCOMPARE(form.size(), QSize(194, 265));
  }

  // Value 2 stands for Qt::PartiallyChecked and 1 for checked, whereas Qt's own enum has these two
  // numbers the other way round; a plain cast between them would be wrong.
  void valuesMapToTheThreeCheckStatesAndEachChangeIsReported() {
    TracksDialog form;
    QSignalSpy spy(&form, &TracksDialog::boxClicked);
    form.SetTrackBoxValue(3, 0);
    QCOMPARE(form.Check1(3)->checkState(), Qt::Unchecked);
    form.SetTrackBoxValue(4, 2);
    QCOMPARE(form.Check1(4)->checkState(), Qt::PartiallyChecked);
    QCOMPARE(form.TrackBoxValue(4), 2);
    form.SetTrackBoxValue(4, 2);  // the same value: no click
    form.SetTrackBoxValue(5, 1);
    form.SetTrackBoxValue(5, 7);   // no such value
    form.SetTrackBoxValue(17, 0);  // no such box
    // Boxes 3 and 4 each changed once; box 5 already had the value 1. The parentheses around the
    // list keep the macro from splitting it at its comma.
    QCOMPARE(ClickedBoxes(spy), (QList<int>{3, 4}));
    QCOMPARE(form.TrackBoxValue(5), 1);
  }

  void selectAndDeselectAllLeaveGreyedBoxesAndReportEachChange() {
    TracksDialog form;
    // A song with three note tracks: boxes 4 to 16 greyed, track 2 hidden by the user.
    for (int i = 4; i <= 16; ++i)
      form.SetTrackBoxValue(i, 2);
    form.SetTrackBoxValue(2, 0);
    // The spy is made after the set-up, so the changes above are not counted.
    QSignalSpy spy(&form, &TracksDialog::boxClicked);

    QTest::mouseClick(form.Command2(), Qt::LeftButton);
    QList<int> expected = {0, 0, 0};
    for (int i = 4; i <= 16; ++i)
      expected.append(2);
    QCOMPARE(Values(form), expected);
    // Box 2 was already 0, so deselecting everything reports just boxes 1 and 3.
    QCOMPARE(ClickedBoxes(spy), (QList<int>{1, 3}));

    spy.clear();
    QTest::mouseClick(form.Command1(), Qt::LeftButton);
    expected[0] = expected[1] = expected[2] = 1;
    QCOMPARE(Values(form), expected);
    QCOMPARE(ClickedBoxes(spy), (QList<int>{1, 2, 3}));
  }

  void aUsersClickChecksOrUnchecksAndIsReported() {
    TracksDialog form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SetTrackBoxValue(9, 2);
    QSignalSpy spy(&form, &TracksDialog::boxClicked);
    QCheckBox* box = form.Check1(1);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(form.TrackBoxValue(1), 0);
    // A plain tri-state QCheckBox would go from unchecked to partly checked here, which would read
    // as 2.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(form.TrackBoxValue(1), 1);  // never greyed by a click
    QCheckBox* greyed = form.Check1(9);
    QTest::mouseClick(greyed, Qt::LeftButton, {}, QPoint(6, greyed->height() / 2));
    QCOMPARE(form.TrackBoxValue(9), 1);
    QCOMPARE(ClickedBoxes(spy), (QList<int>{1, 1, 9}));
  }

  void okEndsTheModalTracksDialogAndKeepsTheBoxes() {
    TracksDialog form;
    form.SetTrackBoxValue(6, 0);
    ClickWhenShown(&form, form.Command3());
    form.exec();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.TrackBoxValue(6), 0);
  }

  // Each box has its label, its access key leading to the box; OK and Cancel below.
  void eachInfoBoxIsLabelledAndTheDialogsHaveOkAndCancel() {
    FileInfoDialog fileInfo;
    SongInfoDialog songInfo;
    QCOMPARE(fileInfo.windowTitle(), QString("File Info"));
    QCOMPARE(songInfo.windowTitle(), QString("Song Info"));
    auto* label = fileInfo.findChild<QLabel*>("Label1");
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Lyrics entered with Cantorelle Creator 1.0"));
    // Pairs each caption with the box it should lead to, in the order of the expected captions
    // below.
    const std::vector<std::pair<QDialog*, std::vector<std::pair<QLabel*, QLineEdit*>>>> forms = {
        {&fileInfo,
         {{fileInfo.Caption(1), fileInfo.Text(1)}, {fileInfo.Caption(2), fileInfo.Text(2)}}},
        {&songInfo,
         {{songInfo.Caption(1), songInfo.Text(1)},
          {songInfo.Caption(2), songInfo.Text(2)},
          {songInfo.Caption(3), songInfo.Text(3)}}}};
    const QStringList expected = {
        "File information 1:", "File information 2:", "Title:", "Artist:", "Copyright:"};
    QStringList seen;
    for (const auto& [dialog, rows] : forms) {
      // The dialog has to be on screen before its rows are checked: isVisible() is false for
      // children of a hidden window.
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      for (const auto& [caption, box] : rows) {
        QVERIFY(caption && box);
        // The ampersand marks the access key and is not part of the caption as read.
        seen << caption->text().remove('&');
        QCOMPARE(caption->buddy(), box);
        QVERIFY(caption->isVisible() && box->isVisible());
        // The label stands left of its box, on the same row, and the box is whole on screen.
        QVERIFY(caption->geometry().right() < box->geometry().left());
        QVERIFY(qAbs(caption->geometry().center().y() - box->geometry().center().y()) <= 2);
        QVERIFY(dialog->rect().contains(box->geometry()));
        QVERIFY(box->width() >= 321);
        QCOMPARE(box->maxLength(), 253);
      }
      dialog->hide();
    }
    QCOMPARE(seen, expected);
    QCOMPARE(fileInfo.findChild<QLineEdit*>("Text2"), fileInfo.Text(2));
    QCOMPARE(fileInfo.Text(3), nullptr);
    QCOMPARE(fileInfo.Command1()->text(), QString("OK"));
    QCOMPARE(songInfo.Command2()->text(), QString("Cancel"));
    QCOMPARE(songInfo.Command1()->objectName(), QString("Command1"));
  }

  void aBoxTakesAtMost253Characters() {
    SongInfoDialog form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLineEdit* line = form.Text(3);
    QTest::keyClicks(line, QString(253, 'a'));
    QTest::keyClicks(line, "b");  // the 254th character is refused
    // Lines() counts from 0, so the third box is index 2.
    QCOMPARE(form.Lines()[2], std::string(253, 'a'));
    QCOMPARE(form.Lines()[0], std::string());
    // The last letter of the second line is two UTF-8 bytes but one character in the box; the
    // bytes must come back unchanged.
    form.SetLines({"Title", "Caf\xC3\xA9", ""});
    QCOMPARE(form.Text(2)->text(), QString::fromUtf8("Caf\xC3\xA9"));
    QCOMPARE(form.Lines()[1], std::string("Caf\xC3\xA9"));
  }

  // The lines are 8-bit text: windows-1252's letters are taken, other characters refused as typed.
  void charactersOutsideWindows1252AreRefusedAsTyped() {
    FileInfoDialog form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLineEdit* line = form.Text(1);
    QTest::keyClicks(line, "Caf");
    // Text entered as an input method or a paste does: validated as a whole.
    line->insert(QString::fromUtf8("\xC3\xA9 \xE2\x82\xAC"));  // "é €"
    line->insert(QString::fromUtf8("\xCE\xA9"));               // Ω: refused
    // The euro sign is in windows-1252 but not in Latin-1, so its presence tells the two sets
    // apart. The refused insert leaves the earlier text whole.
    QCOMPARE(form.Lines()[0], std::string("Caf\xC3\xA9 \xE2\x82\xAC"));
  }

  // OK keeps what was typed; Cancel, Escape and the close box put back the lines the dialog was
  // given.
  void okKeepsTheTypingAndEveryOtherWayOutPutsTheLinesBack_data() {
    // Each row runs the test of the same name once; QFETCH there must use these column names and
    // types.
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("kept");
    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("close box") << "close box" << false;
  }
  void okKeepsTheTypingAndEveryOtherWayOutPutsTheLinesBack() {
    QFETCH(QString, way);
    QFETCH(bool, kept);
    SongInfoDialog form;
    form.SetLines({"Song", "", ""});
    auto* timer = new QTimer(&form);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, &form, [&form, timer, way] {
      if (QApplication::activeModalWidget() != &form)
        return;
      // Stopped first, so that a later tick cannot type the word a second time.
      timer->stop();
      form.activateWindow();
      // Focus given this way does not select the text, as tabbing into the box would, so the
      // typing extends "Song" to "Songbird" instead of replacing it.
      form.Text(1)->setFocus();
      QTest::keyClicks(form.Text(1), "bird");
      if (way == "OK")
        form.Command1()->click();
      else if (way == "Cancel")
        form.Command2()->click();
      else if (way == "Enter")
        QTest::keyClick(form.Text(1), Qt::Key_Return);
      else if (way == "Escape")
        QTest::keyClick(form.Text(1), Qt::Key_Escape);
      else
        form.close();
    });
    timer->start();
    // The result -1 is neither Accepted nor Rejected, so a dialog that fails to close fails the
    // comparison below instead of hanging the run.
    QTimer::singleShot(5000, &form, [&form] { form.done(-1); });  // a watchdog
    const int result = form.exec();
    QCOMPARE(result, kept ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.Lines()[0], std::string(kept ? "Songbird" : "Song"));
  }
};

}  // namespace cantorelle

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(cantorelle::DialogsTest)
#include "dialogs_test.moc"
