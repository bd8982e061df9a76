#pragma once

#include <string>
#include <string_view>

#include "model/song.h"

namespace cantorelle {

// Appends text as a JSON string literal: quotes and backslashes escaped, control characters
// (below U+0020, and DEL) as \u00XX. Bytes that are not valid UTF-8 become U+FFFD, so that the
// output is always valid JSON.
void AppendJsonString(std::string& out, std::string_view text);

// The song as one JSON object (no trailing newline):
//   {"trackCount": 2, "division": 96, "length": 24, "melodyTrack": 1,
//    "tracks": [{"name": "Voice", "notes": [[StartTick, Status, Pitch, Duration], ...]}, ...],
//    "fileInfo": ["", ""], "songInfo": ["", "", ""], "lyrics": [[step, "text"], ...]}
// A song loaded as a karaoke file has "encoding": "NAME" (the encoding its texts were read in)
// behind "songInfo". "melodyTrack" is the track the editor takes for the melody (0 when none),
// "name" the text of the track's track-name event ("" when none). With summary, "noteCounts":
// [count, ...] and "trackNames": ["name", ...] stand in place of "tracks". "lyrics" lists the lyric
// events in tick order, one entry [step, "text"] each; a syllable kept at its own tick off its
// step's first tick (LyricGrid::Timed) has the tick as a third element, [step, "text", tick].
// For a duet "lyrics" is the singers' lyrics merged, as the "Words" track holds them. Behind it,
// "singers": [{"name": "Singer 1", "colour": "#rrggbb", "melodyTrack": N, "lyrics": [...]}, ...]
// lists each singer (one for a song of one singer) with their own lane, in the form of "lyrics".
std::string SongToJson(const Song& song, bool summary);

}  // namespace cantorelle
