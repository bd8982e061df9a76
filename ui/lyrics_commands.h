#pragma once

#include <QObject>

namespace cantorelle {

class MainWindow;

// the Lyrics menu's Import Lyrics, Melody Track, Insert Syllable Here and Delete Syllable Here.
class LyricsCommands : public QObject {
  Q_OBJECT

 public:
  explicit LyricsCommands(MainWindow& window);

 private:
  MainWindow& window_;
};

}  // namespace cantorelle
