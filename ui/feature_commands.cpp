#include "ui/feature_commands.h"

#include "ui/export_commands.h"
#include "ui/import_commands.h"
#include "ui/lyrics_commands.h"
#include "ui/main_window.h"
#include "ui/tap_commands.h"
#include "ui/view_commands.h"

namespace cantorelle {

// In menu order: File > Import Song and File > Export, then the Lyrics menu's flow, its tap
// sync and nudges, then the View menu.
void InstallFeatureCommands(MainWindow& window) {
  new ImportCommands(window);
  new ExportCommands(window);
  new LyricsCommands(window);
  new TapCommands(window);
  new ViewCommands(window);
}

}  // namespace cantorelle
