/*
 * Flattens the window's menus into a list of group, command and keys, then adds the window's own
 * actions that the menu walk did not meet. The dialog turns that list into a two-level tree once,
 * when it is built; searching afterwards hides and shows rows without reading the actions again.
 * The list must keep the rows of a menu together, because the tree starts a new group wherever the
 * menu's name changes.
 */
#include "ui/shortcuts_window.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QVBoxLayout>
#include <functional>

#include "ui/feature_commands.h"

namespace cantorelle {
namespace {

QString KeysOf(const QAction& action) {
  QStringList keys;
  for (const QKeySequence& key : action.shortcuts())
    keys << key.toString(QKeySequence::NativeText);
  return keys.join(QStringLiteral(", "));
}

// The entries of menu in the top-level menu's group, each after the path of the submenus it
// stands in; submenus are entered unless they list data.
void AddMenu(const QMenu& menu, const QString& group, const QString& prefix,
             std::vector<CommandKeys>& out, QSet<const QAction*>& seen) {
  for (const QAction* action : menu.actions()) {
    // Marked before anything is skipped, so that an action which is also added to the window
    // itself is not listed a second time under "Window".
    seen.insert(action);
    if (action->isSeparator())
      continue;
    const QString caption = CaptionWithoutAccessKey(action->text());
    const QMenu* sub = action->menu();
    if (sub != nullptr && !sub->property(kListsDataProperty).toBool()) {
      // The prefix grows with each level: inside "Zoom" it is "Zoom > ", so the entry "200 %"
      // becomes "Zoom > 200 %". The submenu's own action gets no row.
      AddMenu(*sub, group, prefix + caption + QStringLiteral(" > "), out, seen);
      continue;
    }
    // A submenu of data gets one row for itself. Its entries get none, but count as seen so that
    // those with keys do not turn up under "Window".
    if (sub != nullptr) {
      for (const QAction* entry : sub->actions())
        seen.insert(entry);
    }
    out.push_back({group, prefix + caption, KeysOf(*action)});
  }
}

// A command without a caption of its own (a key of the window's) is named after its object name,
// its words split: "PlayFromCursor" is "Play from cursor".
QString NameOf(const QAction& action) {
  const QString caption = CaptionWithoutAccessKey(action.text());
  if (!caption.isEmpty())
    return caption;
  QString words;
  for (const QChar c : action.objectName()) {
    // The first capital stays as it is because words is still empty. Each later one starts a new
    // word, so a run of capitals is split letter by letter.
    if (c.isUpper() && !words.isEmpty())
      words += QLatin1Char(' ') + c.toLower();
    else
      words += c;
  }
  return words;
}

}  // namespace

QString CaptionWithoutAccessKey(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the "&" and copies the character after it, whatever it is: "Save &As" gives "Save As",
    // and "&&" gives "&". A lone "&" at the very end is kept.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size())
      ++i;
    out += text[i];
  }
  return out;
}

std::vector<CommandKeys> CommandsOf(const QMainWindow& window) {
  std::vector<CommandKeys> out;
  QSet<const QAction*> seen;
  for (const QAction* top : window.menuBar()->actions()) {
    if (const QMenu* menu = top->menu())
      AddMenu(*menu, CaptionWithoutAccessKey(top->text()), QString(), out, seen);
  }
  // Commands of the window that no menu holds (keys that work anywhere in it).
  const QString windowGroup = ShortcutsWindow::tr("Window");
  for (const QAction* action : window.actions()) {
    // Unlike a menu entry, which is listed with empty keys, an action of the window needs a
    // shortcut to get a row.
    if (!seen.contains(action) && !action->shortcuts().isEmpty() && !action->isSeparator())
      out.push_back({windowGroup, NameOf(*action), KeysOf(*action)});
  }
  return out;
}

ShortcutsWindow::ShortcutsWindow(const QMainWindow& window, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ShortcutsWindow"));
  setWindowTitle(tr("Keyboard Shortcuts"));
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("SearchBox"));
  search_->setPlaceholderText(tr("Search commands and keys"));
  search_->setClearButtonEnabled(true);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("ShortcutList"));
  list_->setColumnCount(2);
  list_->setHeaderLabels({tr("Command"), tr("Keys")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  QTreeWidgetItem* group = nullptr;
  for (const CommandKeys& command : CommandsOf(window)) {
    if (group == nullptr || group->text(0) != command.Menu) {
      group = new QTreeWidgetItem(list_, {command.Menu});
      QFont bold = group->font(0);
      bold.setBold(true);
      group->setFont(0, bold);
      // Spanning works on an item that is already in a tree, which the constructor call with list_
      // has seen to.
      group->setFirstColumnSpanned(true);
    }
    new QTreeWidgetItem(group, {command.Command, command.Keys});
  }
  list_->expandAll();
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search_);
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);
  resize(520, 560);
  connect(search_, &QLineEdit::textChanged, this, &ShortcutsWindow::Filter);
}

void ShortcutsWindow::Filter(const QString& text) {
  for (int g = 0; g < list_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = list_->topLevelItem(g);
    // A match on the menu's name keeps all of its rows: "view" shows the whole View group. An
    // empty search text matches everything, so clearing the box brings every row back.
    const bool groupMatches = group->text(0).contains(text, Qt::CaseInsensitive);
    int shown = 0;
    for (int c = 0; c < group->childCount(); ++c) {
      QTreeWidgetItem* row = group->child(c);
      const bool match = groupMatches || row->text(0).contains(text, Qt::CaseInsensitive) ||
                         row->text(1).contains(text, Qt::CaseInsensitive);
      row->setHidden(!match);
      shown += match ? 1 : 0;
    }
    group->setHidden(shown == 0);
  }
}

}  // namespace cantorelle
