#pragma once

#include <cstdint>
#include <string>

#include "exports/timed_lines.h"
#include "model/result.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

// An LRC lyric file with word times (UTF-8): "[ti:...]" and "[ar:...]" from the first two song
// information lines when they have text, then for each karaoke line "[mm:ss.xx]" at the time of
// its first syllable, "<mm:ss.xx>" before every syllable and one after the last, at the end of
// its note (the melody track's note sounding at its step, a quarter note at most where none
// does, never past the next syllable). "[", "]", "<" and ">" in texts are written as their
// full-width forms, which no reader takes for a stamp. melodies are the singers' melody tracks.
// Fails when the song has no lyrics.
//
// A song of two or more singers has every singer's lines (exports/timed_lines.h), in time
// order, each after its stamp prefixed with its singer's name and a colon ("[00:01.00]Ann:
// <00:01.00>Hel..."); a line that singers sing together, the same syllables on the same steps
// in their lanes, is written once with their names joined by ", " in singer order ("Ann, Bob:
// "). A line that they share only in part (one sings more of it, or other syllables) is two
// lines, each singer's own, each under its singer's name.
Result<std::string> ExportLrc(const Song& song, const TempoMap& tempo,
                              const SingerMelodies& melodies = {});

}  // namespace cantorelle::exports
