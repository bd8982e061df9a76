#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kar/singer_tracks.h"
#include "model/song.h"

namespace cantorelle {

// What a saved karaoke file must load back as: the song it was written from.
struct ExpectedSong {
  int32_t Division = 0;
  std::span<const TrackNotes> Tracks;  // not compared when empty
  int32_t Length = -1;                 // not compared when negative
  // The length goes by the last event of any track, the karaoke tracks included. It may change
  // when the save replaces a karaoke source's own karaoke tracks, or gives a note track the length
  // field of its whole extent (the song-length walk goes by stated lengths); the notes, lyrics
  // and information lines must still come back the same.
  bool LengthMayChange = false;
  const std::vector<std::string>* Lyrics = nullptr;  // UTF-8; none when null
  const TimedSteps* Timed = nullptr;                 // none timed when null
  const std::array<std::string, 2>* FileInfoLines = nullptr;
  const std::array<std::string, 3>* SongInfoLines = nullptr;
  // A listed name: a reader must take the texts for this encoding, as a load does (by the file's
  // "@E" text or its bytes).
  std::string_view TextEncoding = "windows-1252";
  // The file ends in a "Lyrics" track of lyric events, which the MIDI reader takes as one more
  // track without notes behind the song's own.
  bool LyricEventTrack = false;
  // A duet's singers, each to come back from their singer track with their name, colour,
  // melody track and lane; none: the file must have no singer tracks.
  std::span<const KarSinger> Singers = {};
};

// Reads the bytes of a karaoke file with the MIDI and karaoke readers, as a load of the file
// would, and compares what they give with the song. Empty when the file loads back as the song;
// otherwise why it does not, as a clause for a message.
std::optional<std::string> ReadBackDifference(std::span<const uint8_t> bytes,
                                              const ExpectedSong& song);

}  // namespace cantorelle
