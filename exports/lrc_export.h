#pragma once

#include <string>

#include "model/result.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

// An LRC lyric file with word times (UTF-8): "[ti:...]" and "[ar:...]" from the first two song
// information lines when they have text, then for each karaoke line "[mm:ss.xx]" at the time of
// its first syllable and "<mm:ss.xx>" before every syllable. Fails when the song has no lyrics.
Result<std::string> ExportLrc(const Song& song, const TempoMap& tempo);

}  // namespace cantorelle::exports
