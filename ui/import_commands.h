#pragma once

#include <QObject>

namespace cantorelle {

class MainWindow;

// File > Import Song... and the Save As choices of the text encoding and lyric events.
class ImportCommands : public QObject {
  Q_OBJECT

 public:
  explicit ImportCommands(MainWindow& window);

 private:
  MainWindow& window_;
};

}  // namespace cantorelle
