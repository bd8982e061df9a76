#pragma once

// File > Save As and File > Save: the one save path of the window, the question whether to save
// changed lyrics before they would be lost, and the file on disk the window last read or wrote.

#include <QString>
#include <string>

#include "edit/song_save.h"
#include "model/error.h"
#include "platform/file_store.h"
#include "ui/song_opening.h"

class QFileDialog;
class QWidget;

namespace cantorelle {

class SongDocument;

// What the save commands use of the window: the document, the file dialog at the folder the
// user chose last, the list of songs opened or saved last, and the window's error messages.
class SaveHost {
 public:
  virtual ~SaveHost() = default;
  virtual SongDocument& Document() = 0;
  // Runs the dialog from the last folder chosen (proposing that file); empty when cancelled.
  virtual QString AskPath(QFileDialog& dialog, const QString& proposed) = 0;
  // Remembers the file as the song opened or saved last, for File > Open Recent.
  virtual void RememberSong(const QString& path, SongOpener opener) = 0;
  // An error in a message box with the title and icon of its kind.
  virtual void ShowError(const Error& error) = 0;
};

class SaveCommands {
 public:
  // window: the parent of the dialogs and questions.
  SaveCommands(SaveHost& host, QWidget& window) : host_(host), window_(window) {}

  // Save As asks for the file, its text encoding and whether to write lyric events; Save writes
  // the file the song was saved to last (Save As when there is none), asking first when another
  // program changed it since. True when the song was written.
  bool SaveAs();
  bool Save();
  // Asks whether to save changed lyrics first; false when the command must stop.
  bool ConfirmUnsavedChanges();
  // The file on disk this window last read or wrote, and what it held then.
  void RememberDiskFile(const std::string& native, const FileStamp& stamp);

 private:
  enum class ChangedFileAnswer { Overwrite, SaveAs, Cancel };
  // Before Save replaces the file at native: whether it changed on disk since this window read
  // or wrote it, and if so what the user wants.
  ChangedFileAnswer AskIfChangedOnDisk(const std::string& native);
  // Plain Save writes with the song's own text encoding and lyric-event choice; Save As with
  // those chosen in its dialog.
  bool WriteSong(const QString& path, const SaveChoices& choices = {});
  bool HasSongToSave();
  QString AskSavePath(SaveChoices& choices);

  SaveHost& host_;
  QWidget& window_;
  std::string diskFile_;  // the system's name of that file
  FileStamp diskStamp_;
};

}  // namespace cantorelle
