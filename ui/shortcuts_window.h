#pragma once

// Help > Keyboard Shortcuts: every command of the main window with its keys, read from the
// window's actions when the list is made, so that it names each command and key the window has
// at that moment. The commands stand under their menu, a submenu's after its path ("Zoom > 200 %");
// the window's commands outside the menus under "Window". A submenu of data (recent files, the
// song's tracks) is one entry. A search box keeps the rows whose command, menu or keys hold its
// text.

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QTreeWidget>
#include <vector>

class QMainWindow;

namespace cantorelle {

struct CommandKeys {
  QString Menu;     // the menu bar's menu: "View"
  QString Command;  // the caption without its access key: "Save As...", "Zoom > 200 %"
  QString Keys;     // "Ctrl+A, Ctrl+Shift+S"; empty when it has none
};

// The window's commands: the menus' entries in their order, then the window's own actions.
std::vector<CommandKeys> CommandsOf(const QMainWindow& window);

// A menu entry's caption as the user reads it: the "&" of the access key gone, "&&" one "&".
QString CaptionWithoutAccessKey(const QString& text);

class ShortcutsWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ShortcutsWindow(const QMainWindow& window, QWidget* parent = nullptr);

  QTreeWidget* List() const { return list_; }
  QLineEdit* SearchBox() const { return search_; }

 private:
  void Filter(const QString& text);

  QTreeWidget* list_ = nullptr;
  QLineEdit* search_ = nullptr;
};

}  // namespace cantorelle
