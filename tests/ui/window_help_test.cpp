// The Help menu: Keyboard Shortcuts lists every command of the window's menus with its keys, as
// they are when the list opens, and searches them; About names the program, its version, and the
// libraries it is built with and their licences.
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <set>

#include "tests/ui/window_harness.h"
#include "ui/about_dialog.h"
#include "ui/help_commands.h"
#include "ui/shortcuts_window.h"

namespace cantorelle::testing {
namespace {

// "Save &As..." as the menu shows it: "Save As...".
QString Shown(QString text) {
  text.replace("&&", "\x01");
  text.remove('&');
  text.replace("\x01", "&");
  return text;
}

using Row = std::tuple<QString, QString, QString>;  // menu, command, keys

// The menus walked here, independently of the list: every entry that is not a separator, under
// its menu bar's menu, after the path of its submenus; a submenu of data (its entries are files
// or tracks) is one entry.
void Walk(const QMenu& menu, const QString& group, const QString& path, std::set<Row>& rows) {
  for (QAction* a : menu.actions()) {
    if (a->isSeparator())
      continue;
    if (a->menu() != nullptr && !a->menu()->property("listsData").toBool()) {
      Walk(*a->menu(), group, path + Shown(a->text()) + " > ", rows);
      continue;
    }
    QStringList keys;
    for (const QKeySequence& k : a->shortcuts())
      keys << k.toString(QKeySequence::NativeText);
    rows.insert({group, path + Shown(a->text()), keys.join(", ")});
  }
}

std::set<Row> MenuRows(MainWindow& window) {
  std::set<Row> rows;
  for (QAction* top : window.menuBar()->actions())
    Walk(*top->menu(), Shown(top->text()), "", rows);
  return rows;
}

// The window's own keys, which no menu holds: listed under "Window".
std::set<Row> WindowKeyRows(MainWindow& window) {
  std::set<Row> rows;
  for (QAction* a : window.actions()) {
    bool inMenu = false;
    for (QObject* o : a->associatedObjects())
      inMenu = inMenu || qobject_cast<QMenu*>(o) != nullptr;
    if (a->shortcuts().isEmpty() || inMenu)
      continue;
    QStringList keys;
    for (const QKeySequence& k : a->shortcuts())
      keys << k.toString(QKeySequence::NativeText);
    rows.insert({"Window", Shown(a->text()), keys.join(", ")});
  }
  return rows;
}

// What the list must show: the menus' commands and the window's keys.
std::set<Row> CommandRows(MainWindow& window) {
  std::set<Row> rows = MenuRows(window);
  const std::set<Row> keys = WindowKeyRows(window);
  rows.insert(keys.begin(), keys.end());
  return rows;
}

// The rows the list shows on screen: its groups and their visible commands.
std::set<Row> ListedRows(const ShortcutsWindow& list, bool visibleOnly = false) {
  std::set<Row> rows;
  QTreeWidget* tree = list.List();
  for (int g = 0; g < tree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree->topLevelItem(g);
    for (int c = 0; c < group->childCount(); ++c) {
      QTreeWidgetItem* row = group->child(c);
      if (visibleOnly && (row->isHidden() || group->isHidden()))
        continue;
      rows.insert({group->text(0), row->text(0), row->text(1)});
    }
  }
  return rows;
}

ShortcutsWindow* OpenShortcuts(WindowHarness& h) {
  QTest::keyClick(h.window.get(), Qt::Key_F1);
  auto* help = h.window->findChild<HelpCommands*>("HelpCommands");
  ShortcutsWindow* list = help != nullptr ? help->Shortcuts() : nullptr;
  if (list != nullptr && !QTest::qWaitForWindowExposed(list))
    return nullptr;
  return list;
}

}  // namespace

class WindowHelpTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
  }

  void theHelpMenuStandsLast() {
    WindowHarness h;
    QMenu* help = h.window->menuBar()->actions().constLast()->menu();
    QVERIFY(help != nullptr);
    QCOMPARE(help->objectName(), QString("HelpMenu"));
    QStringList entries;
    for (QAction* a : help->actions())
      entries << (a->isSeparator() ? "-" : a->text() + "|" + a->shortcut().toString());
    QCOMPARE(entries, (QStringList{"&Keyboard Shortcuts|F1", "-", "&About Cantorelle Creator|"}));
  }

  // F1 opens the list; it holds exactly the menus' commands with their keys, grouped by menu. A
  // command added after the window was made is in the next list.
  void theShortcutListHoldsEveryCommandOfTheMenus() {
    WindowHarness h;
    h.window->show();
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    ShortcutsWindow* list = OpenShortcuts(h);
    QVERIFY(list != nullptr);
    QCOMPARE(list->windowTitle(), QString("Keyboard Shortcuts"));
    const std::set<Row> menus = MenuRows(*h.window);
    QVERIFY(menus.size() > 25);
    QCOMPARE(ListedRows(*list), CommandRows(*h.window));
    // The window's playback keys, which no menu holds.
    QCOMPARE(ListedRows(*list).count(
                 Row{"Window", "Play or Pause",
                     QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)}),
             size_t{1});
    // A few rows as the user reads them.
    for (const Row& row :
         {Row{"File", "Save As...", "Ctrl+A, Ctrl+Shift+S"}, Row{"Edit", "Undo", "Ctrl+Z"},
          Row{"Lyrics", "Tap Sync", "Ctrl+J"}, Row{"View", "Zoom > 200 %", ""},
          Row{"File", "Open Recent", ""}, Row{"Help", "Keyboard Shortcuts", "F1"}})
      QVERIFY2(menus.count(row) == 1, qPrintable(std::get<1>(row)));
    // One group a menu, in the menu bar's order, then the window's keys.
    QStringList groups;
    for (int g = 0; g < list->List()->topLevelItemCount(); ++g)
      groups << list->List()->topLevelItem(g)->text(0);
    QCOMPARE(groups, (QStringList{"File", "Edit", "Options", "KAR Info", "Lyrics", "View", "Help",
                                  "Window"}));
    QVERIFY(list->List()->topLevelItem(0)->isExpanded());

    auto* later = h.window->ViewMenu()->addAction("Later Command");
    later->setShortcut(QKeySequence("Ctrl+Alt+L"));
    list->close();
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    ShortcutsWindow* again = OpenShortcuts(h);
    QVERIFY(again != nullptr);
    QCOMPARE(ListedRows(*again), CommandRows(*h.window));
    QCOMPARE(ListedRows(*again).count(
                 Row{"View", "Later Command",
                     QKeySequence("Ctrl+Alt+L").toString(QKeySequence::NativeText)}),
             size_t{1});
  }

  // A key of the window that no menu holds is listed under "Window", named after its object
  // name when it has no caption; a menu's command added to the window as well stands once.
  void theWindowsOwnKeysAreListedUnderWindow() {
    WindowHarness h;
    std::set<Row> expected = CommandRows(*h.window);
    auto* key = new QAction(h.window.get());
    key->setObjectName("PlayFromCursorTwice");
    key->setShortcut(QKeySequence("Ctrl+Alt+Space"));
    h.window->addAction(key);
    h.window->addAction(h.Action("Undo"));
    ShortcutsWindow list(*h.window);
    expected.insert({"Window", "Play from cursor twice",
                     QKeySequence("Ctrl+Alt+Space").toString(QKeySequence::NativeText)});
    QCOMPARE(ListedRows(list), expected);
  }

  // The search box keeps the rows whose command, menu or keys hold its text.
  void theSearchBoxKeepsTheMatchingRows() {
    WindowHarness h;
    ShortcutsWindow list(*h.window);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTest::keyClicks(list.SearchBox(), "undo");
    QCOMPARE(ListedRows(list, true), (std::set<Row>{{"Edit", "Undo", "Ctrl+Z"}}));
    list.SearchBox()->clear();
    QTest::keyClicks(list.SearchBox(), "Ctrl+J");
    QCOMPARE(ListedRows(list, true), (std::set<Row>{{"Lyrics", "Tap Sync", "Ctrl+J"}}));
    list.SearchBox()->clear();
    QCOMPARE(ListedRows(list, true), ListedRows(list));
  }

  // About: the name and version, and each library with a licence; Qt's version is the one the
  // program runs with.
  void aboutNamesTheLibrariesAndTheirLicences() {
    WindowHarness h;
    ModalDriver driver;
    QStringList names;
    QString text;
    QString qtVersion;
    int withoutLicence = 0;
    driver.Then([&](QWidget* w) {
      auto* about = qobject_cast<AboutDialog*>(w);
      QVERIFY(about != nullptr);
      QCOMPARE(about->windowTitle(), QString("About Cantorelle Creator"));
      text = about->findChild<QLabel*>("AboutText")->text();
      QTableWidget* table = about->Libraries();
      QVERIFY(table->isVisible());
      QCOMPARE(table->horizontalHeaderItem(2)->text(), QString("Licence"));
      for (int row = 0; row < table->rowCount(); ++row) {
        names << table->item(row, 0)->text();
        if (table->item(row, 2)->text().isEmpty())
          ++withoutLicence;
        if (table->item(row, 0)->text() == "Qt")
          qtVersion = table->item(row, 1)->text();
      }
      about->accept();
    });
    h.Action("About")->trigger();
    QVERIFY(driver.AllAnswered());
    QCOMPARE(driver.strays, 0);
    QVERIFY2(text.contains("Cantorelle Creator 1.0"), qPrintable(text));
    for (const char* library :
         {"Qt", "FluidSynth", "libhyphen", "libexttextcat", "uchardet", "SQLite", "FFmpeg"})
      QVERIFY2(names.contains(library), library);
    QCOMPARE(withoutLicence, 0);
    QCOMPARE(qtVersion, QString(qVersion()));
  }

 private:
  QTemporaryDir settingsDir_;
};

}  // namespace cantorelle::testing

QTEST_MAIN(cantorelle::testing::WindowHelpTest)
#include "window_help_test.moc"
