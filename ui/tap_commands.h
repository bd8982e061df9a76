#pragma once

#include <QObject>

namespace cantorelle {

class MainWindow;

// Lyrics > Tap Sync, the play speed beside the transport, and the nudge commands.
class TapCommands : public QObject {
  Q_OBJECT

 public:
  explicit TapCommands(MainWindow& window);

 private:
  MainWindow& window_;
};

}  // namespace cantorelle
