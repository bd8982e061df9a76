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
//   {"trackCount": 2, "division": 96, "length": 24,
//    "tracks": [{"notes": [[StartTick, Status, Pitch, Duration], ...]}, ...],
//    "fileInfo": ["", ""], "songInfo": ["", "", ""], "lyrics": [[step, "text"], ...]}
// With summary, "noteCounts": [count, ...] stands in place of "tracks". "lyrics" lists the
// non-empty steps in ascending order.
std::string SongToJson(const Song& song, bool summary);

}  // namespace cantorelle
