#pragma once

#include <cstdint>
#include <string>

#include "model/result.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

// An LRC lyric file with word times (UTF-8): "[ti:...]" and "[ar:...]" from the first two song
// information lines when they have text, then for each karaoke line "[mm:ss.xx]" at the time of
// its first syllable, "<mm:ss.xx>" before every syllable and one after the last, at the end of
// its note (the melody track's note sounding at its step, a quarter note at most where none
// does, never past the next syllable). "[", "]", "<" and ">" in texts are written as their
// full-width forms, which no reader takes for a stamp. melodyTrack is one-based, 0 for none.
// Fails when the song has no lyrics.
Result<std::string> ExportLrc(const Song& song, const TempoMap& tempo, int32_t melodyTrack = 0);

}  // namespace cantorelle::exports
