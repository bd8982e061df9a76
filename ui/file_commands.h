#pragma once

// File > Load MID File and Load KAR File: the file read and its readers run on a worker thread
// behind a progress dialog, then the song read in full handed to the window to open.

#include <QString>
#include <functional>
#include <optional>

#include "model/error.h"
#include "model/song.h"
#include "platform/file_store.h"
#include "ui/song_opening.h"

class QWidget;

namespace cantorelle {

// What the load commands use of the window: the question about unsaved changes, the open file
// dialog, the open song (its octave shift holds for the next), the open of the song read, and
// the window's error messages.
class LoadHost {
 public:
  virtual ~LoadHost() = default;
  virtual bool ConfirmUnsavedChanges() = 0;
  virtual QString AskFileToOpen(const QString& filter) = 0;
  virtual const Song& CurrentSong() = 0;
  virtual void OpenReadSong(const QString& path, Song song, const FileStamp& stamp, bool drawLyrics,
                            std::optional<SongOpener> opener, SongFindings found) = 0;
  virtual void ShowError(const Error& error) = 0;
};

class LoadCommands {
 public:
  // window: the parent of the progress dialog.
  LoadCommands(LoadHost& host, QWidget& window) : host_(host), window_(window) {}

  // Load MID File (kar false) or Load KAR File: asks to save changed lyrics first, then for the
  // file, then loads it.
  void LoadCommand(bool kar);
  // Loads the file at path as a MIDI file or a karaoke file; true when it opened. A file that
  // fails to load, or a load cancelled, leaves the open song as it was.
  bool LoadFile(const QString& path, bool kar);
  // For tests: runs on the load's worker thread before each file is read (to make a load slow).
  void SetBeforeReadForTests(std::function<void()> hook) { beforeReadForTests_ = std::move(hook); }

 private:
  LoadHost& host_;
  QWidget& window_;
  std::function<void()> beforeReadForTests_;
};

}  // namespace cantorelle
