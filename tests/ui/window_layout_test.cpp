// The main window's controls, menus and shortcuts, and the repaints that window events cause.
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>
#include <limits>

#include "tests/ui/window_harness.h"

namespace cantorelle::testing {

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private:
  static void ShowActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
  }

 private slots:
  void controlsStandAtTheirPlacesInTwips() {
    WindowHarness h;
    MainWindow& w = *h.window;
    QCOMPARE(w.windowTitle(), QString("Cantorelle Creator 1.0"));
    QVERIFY(!w.windowIcon().isNull());
    // 15 twips to a pixel.
    const struct {
      const char* name;
      QRect rect;
    } controls[] = {
        {"Picture1", {0, 0, 505, 281}},   {"HScroll1", {0, 280, 505, 17}},
        {"Text1", {8, 312, 145, 32}},     {"Command1", {160, 312, 81, 33}},
        {"Command2", {240, 312, 81, 33}}, {"MMControl1", {400, 312, 96, 33}},
    };
    for (const auto& c : controls) {
      auto* control = w.findChild<QWidget*>(c.name);
      QVERIFY2(control != nullptr, c.name);
      QCOMPARE(control->geometry(), c.rect);
      // Every control lies inside the client area.
      QVERIFY(w.centralWidget()->rect().contains(control->geometry()));
    }
    QCOMPARE(w.Command1()->text(), QString("Add Lyric"));
    QCOMPARE(w.Command2()->text(), QString("Clear Lyric"));
    QVERIFY(w.Command1()->isDefault());
    QCOMPARE(w.Text1()->font().pointSizeF(), 15.75);
    QCOMPARE(w.Text1()->maxLength(), std::numeric_limits<int>::max());  // any lyric of a file
    // The window opens at its smallest size: it can be made larger, never smaller.
    w.show();
    QCOMPARE(w.Client()->size(), QSize(505, 351));
    QCOMPARE(w.Client()->minimumSize(), QSize(505, 351));
    QVERIFY(w.maximumSize().width() > w.width() && w.maximumSize().height() > w.height());
    QCOMPARE(w.PageSteps(), 14);
    QCOMPARE(w.HScroll1()->pageStep(), 12);
    // The three dialogs exist, hidden, from the start.
    QVERIFY(w.Tracks() && !w.Tracks()->isVisible());
    QVERIFY(w.FileInfo() && !w.FileInfo()->isVisible());
    QVERIFY(w.SongInfo() && !w.SongInfo()->isVisible());
    // The scroll bar of an empty window, and the empty staff drawn at start-up.
    QCOMPARE(w.HScroll1()->value(), 0);
    QCOMPARE(h.surface.prints.size(), size_t{34});
  }

  void menusHoldTheirCommandsInOrder() {
    WindowHarness h;
    QStringList titles;
    for (QAction* top : h.window->menuBar()->actions())
      titles << top->menu()->title() + "=" + top->menu()->objectName();
    QCOMPARE(titles, (QStringList{"&File=FileMenu", "&Edit=EditMenu", "&Options=OptionsMenu",
                                  "&KAR Info=KARInfoMenu", "&Lyrics=LyricsMenu", "&View=ViewMenu",
                                  "&Help=HelpMenu"}));
    // The original commands, in their order; the commands that came later stand among
    // them where their own tests say.
    const QStringList first = {
        "LoadMID",   "LoadKAR",    "Separator",     "SaveKAR",     "Save",          "Separator1",
        "Exit",      "Undo",       "Redo",          "TransposeUp", "TransposeDown", "Separator2",
        "TrackView", "Separator3", "RefreshWindow", "FileInfo",    "SongInfo"};
    QStringList entries;
    for (QAction* top : h.window->menuBar()->actions().mid(0, 4)) {
      for (QAction* a : top->menu()->actions())
        if (first.contains(a->objectName()))
          entries << (a->isSeparator()
                          ? "-" + a->objectName()
                          : a->objectName() + "|" + a->text() + "|" + a->shortcut().toString());
    }
    QCOMPARE(entries, (QStringList{
                          "LoadMID|Load &MID File|Ctrl+M",
                          "LoadKAR|Load &KAR File|Ctrl+K",
                          "-Separator",
                          "SaveKAR|Save &As...|Ctrl+A",
                          "Save|&Save|Ctrl+S",
                          "-Separator1",
                          "Exit|E&xit|Ctrl+X",
                          "Undo|&Undo|Ctrl+Z",
                          "Redo|&Redo|Ctrl+Y",
                          "TransposeUp|Transpose &Up One Octave|Ctrl+U",
                          "TransposeDown|Transpose &Down One Octave|Ctrl+D",
                          "-Separator2",
                          "TrackView|&Tracks|Ctrl+T",
                          "-Separator3",
                          "RefreshWindow|&Refresh Window|Ctrl+R",
                          "FileInfo|&File Info|Ctrl+F",
                          "SongInfo|&Song Info|Ctrl+I",
                      }));
  }

  // Every shortcut runs its command, with the focus on the lyric box (which would keep Ctrl+K,
  // Ctrl+U and Ctrl+D for its own editing) and on a button. Ctrl+A and Ctrl+X in the lyric box
  // are the box's own (textKeysInTheLyricBoxAreTheBoxs).
  void everyShortcutRunsItsCommandAlsoFromTheLyricBox_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("lyricBoxFocused");
    const struct {
      const char* name;
      Qt::Key key;
    } shortcuts[] = {
        {"LoadMID", Qt::Key_M},       {"LoadKAR", Qt::Key_K},   {"SaveKAR", Qt::Key_A},
        {"Save", Qt::Key_S},          {"Exit", Qt::Key_X},      {"TransposeUp", Qt::Key_U},
        {"TransposeDown", Qt::Key_D}, {"TrackView", Qt::Key_T}, {"RefreshWindow", Qt::Key_R},
        {"FileInfo", Qt::Key_F},      {"SongInfo", Qt::Key_I}};
    for (const auto& s : shortcuts) {
      if (s.key != Qt::Key_A && s.key != Qt::Key_X)
        QTest::addRow("%s in Text1", s.name) << s.name << int(s.key) << true;
      QTest::addRow("%s on Command2", s.name) << s.name << int(s.key) << false;
    }
  }
  void everyShortcutRunsItsCommandAlsoFromTheLyricBox() {
    QFETCH(QString, action);
    QFETCH(int, key);
    QFETCH(bool, lyricBoxFocused);
    WindowHarness h;
    MainWindow& w = *h.window;
    ShowActive(w);
    QWidget* focus = lyricBoxFocused ? static_cast<QWidget*>(w.Text1()) : w.Command2();
    focus->setFocus();
    QTRY_VERIFY(focus->hasFocus());
    w.Text1()->setText("la");
    QSignalSpy spy(h.Action(action.toLatin1().constData()), &QAction::triggered);
    ModalDriver driver;
    // Whatever the command opens (a file dialog, a dialog, the no-song message) is closed.
    driver.Then([](QWidget* m) {
      if (auto* box = qobject_cast<QMessageBox*>(m))
        box->button(QMessageBox::Ok)->click();
      else
        static_cast<QDialog*>(m)->reject();
    });
    QTest::keyClick(focus, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(driver.strays, 0);
    // The lyric box kept its text: the key did not also cut or delete in it.
    QCOMPARE(w.Text1()->text(), QString("la"));
    QCOMPARE(w.isVisible(), action != "Exit");
  }

  // In the lyric box Ctrl+A selects all, Ctrl+X cuts, Ctrl+V pastes, and the program keeps
  // running; Ctrl+Shift+S and Ctrl+Q run Save As and Exit from anywhere.
  void textKeysInTheLyricBoxAreTheBoxs() {
    WindowHarness h;
    MainWindow& w = *h.window;
    ShowActive(w);
    w.Text1()->setFocus();
    QTRY_VERIFY(w.Text1()->hasFocus());
    w.Text1()->setText("hello");
    w.Text1()->setCursorPosition(0);
    QSignalSpy saveAs(h.Action("SaveKAR"), &QAction::triggered);
    QSignalSpy exit(h.Action("Exit"), &QAction::triggered);
    QTest::keyClick(w.Text1(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.Text1()->selectedText(), QString("hello"));
    QTest::keyClick(w.Text1(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.Text1()->text(), QString());
    QVERIFY(w.isVisible());
    QTest::keyClick(w.Text1(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.Text1()->text(), QString("hello"));
    QCOMPARE(saveAs.count(), 0);
    QCOMPARE(exit.count(), 0);

    ModalDriver driver;
    driver.Then([](QWidget* m) {
      if (auto* box = qobject_cast<QMessageBox*>(m))
        box->button(QMessageBox::Ok)->click();
      else
        static_cast<QDialog*>(m)->reject();
    });
    QTest::keyClick(w.Text1(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(saveAs.count(), 1);
    ShowActive(w);
    QTest::keyClick(w.Text1(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(exit.count(), 1);
    QVERIFY(!w.isVisible());
  }

  // Enter in the lyric box presses Add Lyric, the default button.
  void enterInTheLyricBoxAddsTheLyric() {
    WindowHarness h;
    MainWindow& w = *h.window;
    ShowActive(w);
    QSignalSpy spy(w.Command1(), &QPushButton::clicked);
    w.Text1()->setFocus();
    QTRY_VERIFY(w.Text1()->hasFocus());
    QTest::keyClick(w.Text1(), Qt::Key_Return);
    QTest::keyClick(w.Text1(), Qt::Key_Enter);
    QCOMPARE(spy.count(), 2);
  }

  void exitAndTheCloseBoxSendCloseOnce() {
    for (bool viaExit : {true, false}) {
      WindowHarness h;
      h.window->show();
      if (viaExit)
        h.Action("Exit")->trigger();
      else
        QVERIFY(h.window->close());
      QCOMPARE(h.device.commands, (std::vector<std::string>{"Close"}));
      QVERIFY(!h.window->isVisible());
      h.window->close();
      QCOMPARE(h.device.commands.size(), size_t{1});
    }
  }

  // Showing the window again after it was hidden or minimised, and its activation, repaint the
  // whole page; an ordinary paint of the picture only shows the image, which keeps what was
  // drawn (a playing step stays green).
  void exposureAndActivationRepaintButWidgetPaintsDoNot() {
    WindowHarness h;
    MainWindow& w = *h.window;
    ShowActive(w);
    h.surface.SetForeColor(kLightGreen);
    h.surface.Print("x");
    h.surface.SetForeColor(kBlack);
    const int clears = h.surface.clears;
    w.Picture1()->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(h.surface.clears, clears);
    QCOMPARE(h.PrintsIn(kLightGreen).size(), size_t{1});

    w.hide();
    w.show();
    QTRY_VERIFY(h.surface.clears > clears);
    QVERIFY(h.PrintsIn(kLightGreen).empty());
    QCOMPARE(h.surface.prints.size(), size_t{34});

    const int beforeMinimise = h.surface.clears;
    w.showMinimized();
    QTRY_VERIFY(w.isMinimized());
    w.showNormal();
    QTRY_VERIFY(h.surface.clears > beforeMinimise);

    const int beforeActivation = h.surface.clears;
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w, &activate);
    QCOMPARE(h.surface.clears, beforeActivation + 1);
  }
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowLayoutTest)
#include "window_layout_test.moc"
