#pragma once

// What the commands that open songs beside Load MID File and Load KAR File (Import Song, Open
// Recent, the song library) use of the window.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/song.h"
#include "model/song_meter.h"
#include "platform/file_store.h"
#include "score/score_layout.h"

class QObject;

namespace cantorelle {

// How a song file was opened, so that File > Open Recent opens it the same way again: a file
// saved by the editor is a karaoke file.
enum class SongOpener { MidiFile, KaraokeFile, Import };

// What the status bar shows of a song beside its steps, found where the song was read (on a
// worker thread): the walks over a big song's events and notes must not hold the window thread.
struct SongFindings {
  SongMeter Meter;
  int32_t MelodyTrack = 0;
  SongPitchSet Pitches;  // the picture's head and foot room come from them
};
// Finds them; runs on any thread.
SongFindings FindSongFindings(const Song& song);

class SongOpening {
 public:
  virtual ~SongOpening() = default;
  // The question whether to save changed lyrics first; false when the command must stop.
  virtual bool ConfirmUnsavedChanges() = 0;
  // The open file dialog; empty when cancelled.
  virtual QString AskFileToOpen(const QString& filter) = 0;
  // Opens the file as Load MID File (kar false) or Load KAR File would once it was chosen; true
  // when it opened.
  virtual bool LoadSongFile(const QString& path, bool kar) = 0;
  // The song read from the file at path (stamp: what the file held) opened in the document, the
  // dialogs, the device and the first page, lyrics included when drawLyrics. The file is
  // remembered as opened by opener, by default the Load command of its kind (drawLyrics: Load
  // KAR File). found: what the reader found of the song beside it (FindSongFindings).
  virtual void OpenReadSong(const QString& path, Song song, const FileStamp& stamp, bool drawLyrics,
                            std::optional<SongOpener> opener, SongFindings found) = 0;
  // The open song.
  virtual const Song& CurrentSong() = 0;
  // Tells remembered, as long as context lives, of every song file opened or saved: its path
  // (absolute) and how it was opened.
  virtual void WatchRememberedSongs(QObject* context,
                                    std::function<void(const QString&, SongOpener)> remembered) = 0;
};

}  // namespace cantorelle
