#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace cantorelle {

class CommandPlaces;
class SongOpening;

// File > Import Song... (Ctrl+O): any Standard MIDI File of format 0 or 1, damaged or not, with
// its lyrics in any listed code page, read through the import and opened as a format-1 .MID file
// is, after the Import Song dialog has shown its lyrics and let the user choose their encoding.
class ImportCommands : public QObject {
  Q_OBJECT

 public:
  // The command stands in the File menu; it is a child of places' window.
  ImportCommands(SongOpening& opening, CommandPlaces& places);

  // The command: asks to save changed lyrics first, then for the file, then imports it.
  void ImportSongClick();
  // Imports the file at path; false when it was refused, cancelled or not opened.
  bool ImportFile(const QString& path);

 private:
  SongOpening& opening_;
  QWidget& window_;  // the parent of the dialogs
};

}  // namespace cantorelle
