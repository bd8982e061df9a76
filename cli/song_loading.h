#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/song.h"

namespace cantorelle {

// The outcome of loading a song the way the editor's Load MID File and Load KAR File commands
// do: a song, or the lines of the message boxes the editor would show, in order.
struct SongLoad {
  std::optional<Song> Loaded;
  std::vector<std::string> Messages;
};

// The command's own message after any failed load.
std::string GenericLoadMessage(const std::string& path);

// Reads the MIDI layer of bytes, sizes the lyric grid to steps 0..Length with empty entries and,
// for a karaoke load, fills the grid and the information lines from the karaoke tracks.
// path is the file's name as the user gave it. The song's SourceBytes stay empty: a caller that
// saves the song sets them.
SongLoad LoadSong(std::span<const uint8_t> bytes, const std::string& path, bool sourceIsKar);

}  // namespace cantorelle
