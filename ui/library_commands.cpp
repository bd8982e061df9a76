/*
 * Adds the library command to the File menu and links the library window to the editor: a song
 * requested there reaches OpenSong, which hands its path to the ImportCommands object found under
 * the main window.
 */
#include "ui/library_commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <QWidget>
#include "ui/feature_commands.h"
#include "ui/import_commands.h"

#include "ui/command_places.h"
#include "ui/song_library_window.h"
#include "ui/song_opening.h"

namespace cantorelle {

LibraryCommands::LibraryCommands(SongOpening& opening, CommandPlaces& places)
    : QObject(&places.Window()), opening_(opening), window_(places.Window()) {
  setObjectName(QStringLiteral("LibraryCommands"));
  QMenu* file = &places.FileMenu();
  auto* action = new QAction(tr("Song &Library..."), &window_);
  action->setObjectName(QStringLiteral("SongLibrary"));
  action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")));
  // After Import Song: the ways to open a song stand together.
  file->insertAction(EntryAfter(*file, QStringLiteral("ImportSong")), action);
  places.AddWindowCommand(action);
  connect(action, &QAction::triggered, this, &LibraryCommands::ShowLibrary);
}

void LibraryCommands::ShowLibrary() {
  // library_ is a QPointer, so it turns null if the window is destroyed, and the next call makes a
  // new one. Connecting only here keeps one request from opening a song twice.
  if (!library_) {
    library_ = new SongLibraryWindow(&window_);
    connect(library_, &SongLibraryWindow::OpenRequested, this, &LibraryCommands::OpenSong);
  }
  library_->show();
  library_->raise();
  library_->activateWindow();
}

// Null until ShowLibrary has first run.
SongLibraryWindow* LibraryCommands::Library() const {
  return library_;
}

bool LibraryCommands::OpenSong(const QString& path) {
  auto* import = window_.findChild<ImportCommands*>(QStringLiteral("ImportCommands"));
  // The import object is checked first, so the user is not asked about unsaved changes when no
  // import can follow.
  if (!import || !opening_.ConfirmUnsavedChanges()) {
    return false;
  }
  window_.activateWindow();
  window_.raise();
  return import->ImportFile(path);
}

}  // namespace cantorelle
