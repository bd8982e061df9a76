#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/song.h"

namespace cantorelle::bench {

// A song's lyrics turned back into the lyrics text a user would paste: spaces between words,
// "-" inside words, a line break before a "/" syllable and a blank line before a "\" one, "~"
// for a space inside a syllable. Steps holds the step of each syllable written, in order.
struct LyricsOfSong {
  std::string Text;
  std::vector<int32_t> Steps;
};

LyricsOfSong LyricsTextOf(const LyricGrid& lyrics);

// The note track (one-based) on whose note starts most of the song's syllables lie: the track
// the lyrics were made on. 0 for a song without lyrics or notes.
int32_t LyricsTrackOf(const Song& song);

}  // namespace cantorelle::bench
