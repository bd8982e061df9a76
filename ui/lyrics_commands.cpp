#include "ui/lyrics_commands.h"

#include "ui/main_window.h"

namespace cantorelle {

LyricsCommands::LyricsCommands(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("LyricsCommands"));
}

}  // namespace cantorelle
