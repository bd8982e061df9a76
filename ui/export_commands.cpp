#include "ui/export_commands.h"

#include "ui/main_window.h"

namespace cantorelle {

ExportCommands::ExportCommands(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("ExportCommands"));
}

}  // namespace cantorelle
