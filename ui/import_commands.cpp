#include "ui/import_commands.h"

#include "ui/main_window.h"

namespace cantorelle {

ImportCommands::ImportCommands(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("ImportCommands"));
}

}  // namespace cantorelle
