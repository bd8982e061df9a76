#pragma once

#include <QObject>
#include <QString>

namespace cantorelle {

class MainWindow;

// File > Import Song... (Ctrl+O): any Standard MIDI File of format 0 or 1, damaged or not, with
// its lyrics in any listed code page, read through the import and opened as a format-1 .MID file
// is, after the Import Song dialog has shown its lyrics and let the user choose their encoding.
// An UltraStar song text (.txt, solo or duet) holds no music: the user names the MIDI song its
// syllables go onto, a duet's parts each onto a singer's lane.
class ImportCommands : public QObject {
  Q_OBJECT

 public:
  explicit ImportCommands(MainWindow& window);

  // The command: asks to save changed lyrics first, then for the file, then imports it.
  void ImportSongClick();
  // Imports the file at path; false when it was refused, cancelled or not opened. For an
  // UltraStar text (.txt) it first asks for the song.
  bool ImportFile(const QString& path);
  // Imports the song at path with the syllables of the UltraStar text at textPath (none when
  // empty) in place of its own lyrics.
  bool ImportSongWithText(const QString& path, const QString& textPath);

 private:
  QString AskSongFor(const QString& textPath);

  MainWindow& window_;
};

}  // namespace cantorelle
