#pragma once

// The one load path: the bytes of a .MID or .KAR file in, through both readers, the song out, or
// the messages the user is shown, in order.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edit/song_document.h"
#include "model/error.h"
#include "model/result.h"
#include "model/song.h"

namespace cantorelle {

// The load command's own message after any failed load (ErrorKind::Load).
Error GenericLoadError(std::string_view path);

// A failed load: the reader's own message where it has one (its kind decides the box's title),
// then the generic load message. The open song stays as it was.
struct LoadFailure {
  std::vector<Error> Messages;
};

// What the load needs beside the bytes.
struct LoadRequest {
  std::string Path;          // the file's name as the user gave it
  bool SourceIsKar = false;  // Load KAR File rather than Load MID File
  int32_t OctaveShift = 0;   // kept from the song open before
  // Where the load puts what it noticed of a song it opens and the user is told (UTF-8, each
  // naming the file): such as a duet whose "Words" track another program changed, opened with
  // one singer. None are kept when null.
  std::vector<std::string>* Notices = nullptr;
};

// Reads the MIDI layer (and for a karaoke file its lyrics and information lines) from bytes.
// The song has SourcePath, SourceIsKar and, for a karaoke file, SavePath set to the path; its
// lyric grid holds steps 0 to its length with the edit cursor on step 0; a karaoke file with
// singer tracks (kar/singer_tracks.h) whose merge is its "Words" track opens with its singers,
// and one whose "Words" track differs opens with one singer, with a notice; the singer tracks
// are never note tracks of the song; the bytes become its
// SourceBytes (moved, not copied), which the writer copies the tracks from.
Result<Song, LoadFailure> ReadSong(std::vector<uint8_t> bytes, const LoadRequest& request);

// The same song without its bytes (SourceBytes empty, so it cannot be saved), for a caller that
// only reads it, such as the tool's inspect: the bytes stay the caller's, however it holds them.
Result<Song, LoadFailure> ReadSongOnly(std::span<const uint8_t> bytes, const LoadRequest& request);

// Loads the song into the document: on success it is the document's unmodified song with an
// empty history, the octave shift kept from the song before; on failure the document is as it
// was.
// The first singer's melody track, when the file names one (FirstSingerMelody of
// model/singers.h), is the document's melody.
Result<Done, LoadFailure> LoadIntoDocument(SongDocument& document, std::vector<uint8_t> bytes,
                                           const std::string& path, bool sourceIsKar,
                                           std::vector<std::string>* notices = nullptr);

}  // namespace cantorelle
