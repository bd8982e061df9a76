#pragma once

#include <QObject>

namespace cantorelle {

class MainWindow;

// View > Karaoke Preview and View > Zoom.
class ViewCommands : public QObject {
  Q_OBJECT

 public:
  explicit ViewCommands(MainWindow& window);

 private:
  MainWindow& window_;
};

}  // namespace cantorelle
