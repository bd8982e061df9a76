#pragma once

#include <string>

#include "model/result.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

// Karaoke subtitles in the Advanced SubStation Alpha format (UTF-8): [Script Info], one plain
// default style in [V4+ Styles], and in [Events] one Dialogue line per karaoke line, shown from
// its first syllable's time to the next line's (at most 10 s past its own last syllable; the
// last line until the song's end within the same 10 s), with a "{\kNN}" tag before each
// syllable that fills it over NN centiseconds: up to the next syllable, and for a line's last
// syllable at most one quarter note. Fails with a message when the song has no lyrics.
Result<std::string> ExportAss(const Song& song, const TempoMap& tempo);

}  // namespace cantorelle::exports
