#pragma once

// File > Open Recent: the songs opened or saved last, newest first, kept in the settings between
// runs (RecentSongs, an array of path and opener) and shared by every window of the program.
// Choosing one opens it again the way it was opened; a file that is gone is named in a message
// and leaves the list. Clear Menu empties it.

#include <QObject>
#include <QString>
#include <vector>

#include "ui/song_opening.h"

class QMenu;
class QWidget;

namespace cantorelle {

class CommandPlaces;

struct RecentSong {
  QString Path;  // absolute
  SongOpener Opener = SongOpener::KaraokeFile;
};

// The list as the settings hold it, newest first, at most kMostRecentSongs entries.
inline constexpr int kMostRecentSongs = 10;
std::vector<RecentSong> ReadRecentSongs();
// Puts the song first, dropping an older entry of the same file and those beyond the tenth.
void AddRecentSong(const RecentSong& song);
void RemoveRecentSong(const QString& path);
void ClearRecentSongs();

class RecentFilesCommands : public QObject {
  Q_OBJECT

 public:
  // The menu stands in the File menu; it is a child of places' window.
  RecentFilesCommands(SongOpening& opening, CommandPlaces& places);

  QMenu* Menu() const { return menu_; }

 private:
  // The menu's entries from the settings: filled again before it shows and after every change
  // made here, since another window of the program may have changed the list meanwhile.
  void Fill();
  void Open(const RecentSong& song);

  SongOpening& opening_;
  QWidget& window_;
  QMenu* menu_ = nullptr;
};

}  // namespace cantorelle
