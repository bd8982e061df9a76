/*
 * Builds the menu from which the user picks one track of a song. Each fill discards the earlier
 * entries and their group, takes the tracks from MelodyTrackChoices and stores each track number
 * in its action's data. One signal of the exclusive group then hands the chosen number to the
 * callback.
 */
#include "ui/melody_track_menu.h"

#include <QAction>
#include <QActionGroup>
#include <utility>

namespace cantorelle {

QString MelodyTrackLabel(const MelodyTrackChoice& choice) {
  QString label = QStringLiteral("Track %1").arg(choice.Number);
  if (!choice.Name.empty())
    label += QStringLiteral(": ") + QString::fromStdString(choice.Name);
  // Only a count of exactly 1 takes the singular, so an empty track reads "0 notes".
  const QString notes = choice.NoteCount == 1 ? QStringLiteral("1 note")
                                              : QStringLiteral("%1 notes").arg(choice.NoteCount);
  return label + QStringLiteral(" (") + notes + QStringLiteral(")");
}

void FillMelodyTrackMenu(QMenu* menu, const Song& song, int32_t current,
                         std::function<void(int32_t track)> chosen) {
  menu->clear();
  // The group of an earlier fill goes with its entries.
  for (QActionGroup* old : menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly))
    delete old;
  const std::vector<MelodyTrackChoice> choices = MelodyTrackChoices(song);
  if (choices.empty()) {
    menu->addAction(QStringLiteral("No tracks"))->setEnabled(false);
    // No group or connection is made here, so the callback cannot run for a song without tracks.
    return;
  }
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  for (const MelodyTrackChoice& choice : choices) {
    QAction* action = menu->addAction(MelodyTrackLabel(choice));
    action->setCheckable(true);
    // If no track has the number current, no entry starts checked.
    action->setChecked(choice.Number == current);
    action->setData(choice.Number);
    group->addAction(action);
  }
  // Only a choice by the user calls back: triggered, unlike toggled, is not sent for the
  // checks set above.
  QObject::connect(group, &QActionGroup::triggered, menu,
                   [chosen = std::move(chosen)](QAction* action) {
                     // Calling an empty std::function would throw.
                     if (chosen)
                       chosen(action->data().toInt());
                   });
}

}  // namespace cantorelle
