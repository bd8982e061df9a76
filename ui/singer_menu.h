#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>

#include "model/singers.h"
#include "model/song.h"

class QAction;
class QActionGroup;
class QMenu;

namespace cantorelle {

// Lyrics > Singer: one checkable entry a singer of the song, "1 Ann" to "4 Bo", with the keys
// Ctrl+1 to Ctrl+4; the current singer's entry is checked. A song of fewer singers has fewer
// entries, and the keys of those missing do nothing.
class SingerMenu : public QObject {
  Q_OBJECT

 public:
  // The submenu is added at the end of menu. Choosing an entry calls chosen with the singer
  // (zero-based).
  SingerMenu(QMenu& menu, std::function<void(int32_t singer)> chosen);

  // The entries of the song's singers, the current one's checked.
  void Fill(const Song& song, int32_t current);

  QMenu* Menu() const { return menu_; }
  // The entries of all four singers, whether the menu holds them or not (for their keys).
  const std::array<QAction*, kMaxSingers>& Entries() const { return entries_; }

 private:
  QMenu* menu_ = nullptr;
  QActionGroup* group_ = nullptr;
  std::array<QAction*, kMaxSingers> entries_{};
};

// "Ann": the name a singer is shown by, their default name when it is empty.
QString SingerLabel(const Song& song, int32_t singer);

}  // namespace cantorelle
