#pragma once

#include <QObject>
#include <QPointer>

#include "ui/shortcuts_window.h"

namespace cantorelle {

class MainWindow;

// The Help menu: Keyboard Shortcuts (F1), the list of the window's commands and keys, made anew
// each time it opens; and About Cantorelle Creator.
class HelpCommands : public QObject {
  Q_OBJECT

 public:
  explicit HelpCommands(MainWindow& window);

  // The list shown last; null before the first.
  ShortcutsWindow* Shortcuts() const { return shortcuts_; }

 private:
  void ShowShortcuts();
  void ShowAbout();

  MainWindow& window_;
  QPointer<ShortcutsWindow> shortcuts_;
};

}  // namespace cantorelle
