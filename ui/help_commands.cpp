/*
 * Adds the Help menu to the window's menu bar and answers its two entries. The menu object is a
 * child of the window, so the slots its actions call live as long as the window does. The
 * shortcuts list is modeless and deletes itself on close, while the About box blocks in its own
 * event loop.
 */
#include "ui/help_commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "ui/about_dialog.h"
#include "ui/main_window.h"
#include "ui/shortcuts_window.h"

namespace cantorelle {

HelpCommands::HelpCommands(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("HelpCommands"));
  QMenu* help = window.menuBar()->addMenu(tr("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  QAction* shortcuts = help->addAction(tr("&Keyboard Shortcuts"));
  shortcuts->setObjectName(QStringLiteral("KeyboardShortcuts"));
  shortcuts->setShortcut(QKeySequence(Qt::Key_F1));
  window.AddWindowCommand(shortcuts);
  connect(shortcuts, &QAction::triggered, this, &HelpCommands::ShowShortcuts);
  help->addSeparator();
  QAction* about = help->addAction(tr("&About Cantorelle Creator"));
  about->setObjectName(QStringLiteral("About"));
  // On macOS this role lets Qt move the entry into the application menu.
  about->setMenuRole(QAction::AboutRole);
  connect(about, &QAction::triggered, this, &HelpCommands::ShowAbout);
}

// A list made now names the commands the window has now; one still open is replaced.
void HelpCommands::ShowShortcuts() {
  // The QPointer turns null once a closed list is deleted, so this never touches a dead window.
  if (shortcuts_)
    shortcuts_->close();
  shortcuts_ = new ShortcutsWindow(window_, &window_);
  shortcuts_->setAttribute(Qt::WA_DeleteOnClose);
  shortcuts_->show();
  shortcuts_->raise();
  shortcuts_->activateWindow();
}

void HelpCommands::ShowAbout() {
  AboutDialog about(&window_);
  about.exec();
}

}  // namespace cantorelle
