#include "ui/view_commands.h"

#include "ui/main_window.h"

namespace cantorelle {

ViewCommands::ViewCommands(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("ViewCommands"));
}

}  // namespace cantorelle
