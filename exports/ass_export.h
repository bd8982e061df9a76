#pragma once

#include <cstdint>
#include <string>

#include "exports/timed_lines.h"
#include "model/result.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

// Karaoke subtitles in the Advanced SubStation Alpha format (UTF-8): [Script Info], one plain
// default style in [V4+ Styles], and in [Events] one Dialogue line per karaoke line. Two lines
// show at a time, alternating between an upper and a lower place (MarginV 200 and 80): a line
// appears 1 s before its first syllable, or earlier with the line before it, but never before
// the line two before it (in its place) has ended, and shows until its last syllable's note
// ends. Each syllable has a "{\kfNN}" tag that fills it over NN centiseconds, up to the end of
// its note (the melody track's note sounding at its step, a quarter note at most where none
// does, never past the next syllable); the rest until the next syllable, and the wait before the
// first one, are empty "{\kNN}" tags. "{", "}" and "\" in lyrics are escaped so that libass
// shows them as typed. melodies are the singers' melody tracks. Fails with a message when the
// song has no lyrics.
//
// A song of two or more singers has every singer's lines (exports/timed_lines.h) in time order
// and, in place of the default style, a style for each singer ("Singer 1" to "Singer 4") whose
// unsung text (SecondaryColour) is the singer's colour, and a style "Together" in the together
// colour for the lines they sing together; each Dialogue line has its singer's style and their
// name (names joined by " & " for a line sung together) in its Name field.
Result<std::string> ExportAss(const Song& song, const TempoMap& tempo,
                              const SingerMelodies& melodies = {});

}  // namespace cantorelle::exports
