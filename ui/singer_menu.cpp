#include "ui/singer_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <utility>

namespace cantorelle {

QString SingerLabel(const Song& song, int32_t singer) {
  const std::string name = SingerOf(song, singer).Name;
  return QString::fromStdString(name.empty() ? DefaultSingerName(singer) : name);
}

SingerMenu::SingerMenu(QMenu& menu, std::function<void(int32_t singer)> chosen) : QObject(&menu) {
  menu_ = menu.addMenu(tr("Sin&ger"));
  menu_->setObjectName(QStringLiteral("SingerMenu"));
  menu_->menuAction()->setObjectName(QStringLiteral("Singer"));
  group_ = new QActionGroup(this);
  group_->setExclusive(true);
  static constexpr std::array<Qt::Key, kMaxSingers> kKeys = {Qt::Key_1, Qt::Key_2, Qt::Key_3,
                                                             Qt::Key_4};
  for (int32_t i = 0; i < kMaxSingers; ++i) {
    // Kept while out of the menu: an entry that no widget holds has no working keys.
    auto* entry = new QAction(this);
    entry->setObjectName(QStringLiteral("Singer%1").arg(i + 1));
    entry->setCheckable(true);
    entry->setShortcut(QKeySequence(Qt::CTRL | kKeys[static_cast<size_t>(i)]));
    entry->setData(i);
    group_->addAction(entry);
    entries_[static_cast<size_t>(i)] = entry;
  }
  // Only a choice by the user calls back: triggered, unlike toggled, is not sent for the checks
  // that Fill sets.
  connect(group_, &QActionGroup::triggered, this,
          [chosen = std::move(chosen)](QAction* entry) { chosen(entry->data().toInt()); });
}

void SingerMenu::Fill(const Song& song, int32_t current) {
  const int32_t count = SingerCount(song);
  for (int32_t i = 0; i < kMaxSingers; ++i) {
    QAction* entry = entries_[static_cast<size_t>(i)];
    menu_->removeAction(entry);
    if (i >= count)
      continue;
    // "&1 Ann": the number is the access key; an "&" of the name is shown as itself.
    QString name = SingerLabel(song, i);
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    entry->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
    entry->setChecked(i == current);
    menu_->addAction(entry);
  }
}

}  // namespace cantorelle
