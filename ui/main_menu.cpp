// The menus of the main window: File, Edit, Options, KAR Info, Lyrics and View, with their access
// letters and Ctrl shortcuts.
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "ui/main_window.h"

namespace cantorelle {

// Gives the command its object name, by which CommandKeys can find it, and registers its keys with
// the window. The action is returned so that the caller can keep it or give it more keys.
QAction* MainWindow::AddMenuCommand(QMenu* menu, const char* name, const QString& caption,
                                    const QKeySequence& shortcut, void (MainWindow::*handler)()) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this, handler);
  AddWindowCommand(action);
  return action;
}

void MainWindow::SaveAsClick() {
  saving_.SaveAs();
}

void MainWindow::SaveClick() {
  saving_.Save();
}

// Has to run before the key checks below, which use undo_ and redo_ without a null test, and
// before the lyrics area adds its entries to the Lyrics menu.
void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();

  QMenu* file = fileMenu_ = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  AddMenuCommand(file, "LoadMID", QStringLiteral("Load &MID File"), QKeySequence("Ctrl+M"),
                 &MainWindow::LoadMidClick);
  AddMenuCommand(file, "LoadKAR", QStringLiteral("Load &KAR File"), QKeySequence("Ctrl+K"),
                 &MainWindow::LoadKarClick);
  file->addSeparator()->setObjectName(QStringLiteral("Separator"));
  // Ctrl+Shift+S and Ctrl+Q are the platform's standard keys beside the menus' own.
  AddMenuCommand(file, "SaveKAR", QStringLiteral("Save &As..."), QKeySequence("Ctrl+A"),
                 &MainWindow::SaveAsClick)
      ->setShortcuts({QKeySequence("Ctrl+A"), QKeySequence("Ctrl+Shift+S")});
  // The object name "SaveKAR" belongs to Save As above, so a lookup by name for this command needs
  // plain "Save".
  AddMenuCommand(file, "Save", QStringLiteral("&Save"), QKeySequence("Ctrl+S"),
                 &MainWindow::SaveClick);
  file->addSeparator()->setObjectName(QStringLiteral("Separator1"));
  // setShortcuts replaces the whole list, so Ctrl+X is given again beside Ctrl+Q. It stays first
  // because the menu shows the first key.
  AddMenuCommand(file, "Exit", QStringLiteral("E&xit"), QKeySequence("Ctrl+X"),
                 &MainWindow::ExitClick)
      ->setShortcuts({QKeySequence("Ctrl+X"), QKeySequence("Ctrl+Q")});

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("EditMenu"));
  // Undo and Redo are kept in members because IsDocumentUndoKey compares key presses with their
  // shortcuts.
  undo_ = AddMenuCommand(edit, "Undo", QStringLiteral("&Undo"), QKeySequence("Ctrl+Z"),
                         &MainWindow::UndoClick);
  redo_ = AddMenuCommand(edit, "Redo", QStringLiteral("&Redo"), QKeySequence("Ctrl+Y"),
                         &MainWindow::RedoClick);
  redo_->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});

  QMenu* options = bar->addMenu(QStringLiteral("&Options"));
  options->setObjectName(QStringLiteral("OptionsMenu"));
  AddMenuCommand(options, "TransposeUp", QStringLiteral("Transpose &Up One Octave"),
                 QKeySequence("Ctrl+U"), &MainWindow::TransposeUpClick);
  AddMenuCommand(options, "TransposeDown", QStringLiteral("Transpose &Down One Octave"),
                 QKeySequence("Ctrl+D"), &MainWindow::TransposeDownClick);
  options->addSeparator()->setObjectName(QStringLiteral("Separator2"));
  AddMenuCommand(options, "TrackView", QStringLiteral("&Tracks"), QKeySequence("Ctrl+T"),
                 &MainWindow::TrackViewClick);
  options->addSeparator()->setObjectName(QStringLiteral("Separator3"));
  AddMenuCommand(options, "RefreshWindow", QStringLiteral("&Refresh Window"),
                 QKeySequence("Ctrl+R"), &MainWindow::RefreshWindowClick);

  QMenu* karInfo = bar->addMenu(QStringLiteral("&KAR Info"));
  karInfo->setObjectName(QStringLiteral("KARInfoMenu"));
  AddMenuCommand(karInfo, "FileInfo", QStringLiteral("&File Info"), QKeySequence("Ctrl+F"),
                 &MainWindow::FileInfoClick);
  AddMenuCommand(karInfo, "SongInfo", QStringLiteral("&Song Info"), QKeySequence("Ctrl+I"),
                 &MainWindow::SongInfoClick);

  // Filled by the feature commands (ui/feature_commands.cpp).
  lyricsMenu_ = bar->addMenu(QStringLiteral("&Lyrics"));
  lyricsMenu_->setObjectName(QStringLiteral("LyricsMenu"));
  viewMenu_ = bar->addMenu(QStringLiteral("&View"));
  viewMenu_->setObjectName(QStringLiteral("ViewMenu"));
}

// The shortcuts work wherever the focus is in the window, also in the lyric box.
void MainWindow::AddWindowCommand(QAction* action) {
  action->setShortcutContext(Qt::WindowShortcut);
  // Registering an action twice leaves one entry, so callers need not check first.
  if (!menuCommands_.contains(action))
    menuCommands_.append(action);
}

// Matches the key with its exact modifiers: Ctrl+Shift+Z fits only because Redo lists it beside
// Ctrl+Y. Whether the action is enabled plays no part, so the answer is the same with nothing to
// undo.
bool MainWindow::IsDocumentUndoKey(const QKeyEvent& key) const {
  const QKeySequence pressed(key.keyCombination());
  return undo_->shortcuts().contains(pressed) || redo_->shortcuts().contains(pressed);
}

// Covers the commands of these menus and those registered later through AddWindowCommand, such as
// the lyrics area's. Undo and Redo are among them, so a key that IsDocumentUndoKey accepts is
// accepted here too.
bool MainWindow::IsMenuShortcut(const QKeyEvent& key) const {
  const QKeySequence pressed(key.keyCombination());
  for (const QAction* action : menuCommands_) {
    // The shortcuts are read at each key press, so keys given to an action after its registration,
    // like Ctrl+Q for Exit, count as well.
    if (action->shortcuts().contains(pressed))
      return true;
  }
  return false;
}

}  // namespace cantorelle
