#include "ui/tap_commands.h"

#include "ui/main_window.h"

namespace cantorelle {

TapCommands::TapCommands(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("TapCommands"));
}

}  // namespace cantorelle
