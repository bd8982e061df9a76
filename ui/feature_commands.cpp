#include "ui/feature_commands.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QString>

#include "ui/export_commands.h"
#include "ui/help_commands.h"
#include "ui/import_commands.h"
#include "ui/library_commands.h"
#include "ui/lyrics_commands.h"
#include "ui/main_window.h"
#include "ui/recent_files.h"
#include "ui/tap_commands.h"
#include "ui/view_commands.h"
#include "ui/window_ports.h"

namespace cantorelle {

// In menu order: File > Import Song, Song Library, Open Recent and Export, then the Lyrics
// menu's flow, its tap sync and nudges, then the Help menu at the menu bar's end; the View
// commands last, since they apply the zoom kept in the settings to every menu made by then.
void InstallFeatureCommands(MainWindow& window, WindowPorts& ports) {
  new ImportCommands(ports, ports);
  new LibraryCommands(ports, ports);
  new RecentFilesCommands(ports, ports);
  new ExportCommands(ports, ports);
  new LyricsCommands(window);
  new TapCommands(ports, ports);
  new HelpCommands(window);
  new ViewCommands(ports, ports);
}

QAction* EntryAfter(const QMenu& menu, const QString& objectName) {
  const QList<QAction*> entries = menu.actions();
  QAction* after = nullptr;
  for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
    if (entries[i]->objectName() == objectName)
      after = entries[i + 1];
  }
  return after;
}

}  // namespace cantorelle
