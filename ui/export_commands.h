#pragma once

#include <QObject>

namespace cantorelle {

class MainWindow;

// File > Export: LRC, UltraStar and ASS files.
class ExportCommands : public QObject {
  Q_OBJECT

 public:
  explicit ExportCommands(MainWindow& window);

 private:
  MainWindow& window_;
};

}  // namespace cantorelle
