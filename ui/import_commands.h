#pragma once

#include <QObject>
#include <QString>

namespace cantorelle {

class MainWindow;

// File > Import Song... (Ctrl+O): any Standard MIDI File of format 0 or 1, damaged or not, with
// its lyrics in any listed code page, read through the import and opened as a format-1 .MID file
// is, after the Import Song dialog has shown its lyrics and let the user choose their encoding.
class ImportCommands : public QObject {
  Q_OBJECT

 public:
  explicit ImportCommands(MainWindow& window);

  // The command: asks to save changed lyrics first, then for the file, then imports it.
  void ImportSongClick();
  // Imports the file at path; false when it was refused, cancelled or not opened.
  bool ImportFile(const QString& path);

 private:
  MainWindow& window_;
};

}  // namespace cantorelle
