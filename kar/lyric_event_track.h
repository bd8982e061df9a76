#pragma once

// The "Lyrics" track of lyric events that a saved file can carry beside its karaoke tracks, for
// players that read only lyric events (0x05). It is written in the recommended-practice form:
// no "/" or "\" markers, but a carriage return event (0x0D) before each new line and a line
// feed event (0x0A) before each new paragraph, at the tick of the syllable they stand before.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"
#include "model/song.h"

namespace cantorelle::kar {

inline constexpr std::string_view kLyricEventTrackName = "Lyrics";

// The whole "MTrk" chunk: the track name "Lyrics", a lyric event for every lyric (LyricEventsOf
// of model/lyric_events.h: at the tick where the "Words" track has its text event; texts UTF-8,
// written in the listed encoding given), the end of the track at the last one. timed may be
// null. Fails with a message for a text that the encoding cannot hold, or a step further than a
// file can reach.
Result<std::vector<uint8_t>> BuildLyricEventTrack(std::span<const std::string> lyrics,
                                                  const TimedSteps* timed, int32_t division,
                                                  std::string_view encoding,
                                                  const KeptBytes* kept = nullptr);

}  // namespace cantorelle::kar
