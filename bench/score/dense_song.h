#pragma once

#include <cstdint>
#include <vector>

#include "model/song.h"

namespace cantorelle::bench {

// A song of 15 tracks at Division 96 with a four-note chord in every track on every step of
// steps 0..length, over both staves, and a syllable under every step.
inline Song DenseSong(int32_t length) {
  Song song;
  song.Division = 96;
  song.TrackCount = 15;
  song.Length = length;
  song.Tracks.resize(15);
  for (int t = 0; t < 15; ++t) {
    TrackNotes& track = song.Tracks[static_cast<size_t>(t)];
    for (int32_t s = 0; s <= length; ++s) {
      const int root = 40 + (s * 5 + t * 3) % 36;
      for (int interval : {0, 4, 7, 12}) {
        track.Notes.push_back(NoteEvent{s * 24, 0x90, static_cast<uint8_t>(root + interval),
                                        24 * (1 + (s + t) % 16)});
      }
    }
    track.NoteCount = static_cast<int32_t>(track.Notes.size());
  }
  song.Lyrics.Text.assign(static_cast<size_t>(length) + 1, "la");
  return song;
}

}  // namespace cantorelle::bench
