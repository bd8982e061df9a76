#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace cantorelle {

class CommandPlaces;
class SongLibraryWindow;
class SongOpening;

// File > Song Library... (Ctrl+Shift+L): the window of the songs under a folder. A song opened
// from it comes in as File > Import Song brings one in, after the question whether to save
// changed lyrics first.
class LibraryCommands : public QObject {
  Q_OBJECT

 public:
  // The command stands in the File menu; it is a child of places' window.
  LibraryCommands(SongOpening& opening, CommandPlaces& places);

  // The command: shows the library window (made on first use) and brings it to the front.
  void ShowLibrary();
  // Opens the song at path in the editor; false when refused, cancelled or not opened.
  bool OpenSong(const QString& path);
  SongLibraryWindow* Library() const;

 private:
  SongOpening& opening_;
  QWidget& window_;
  QPointer<SongLibraryWindow> library_;
};

}  // namespace cantorelle
