#pragma once

#include <cstdint>
#include <optional>

#include "model/song.h"

namespace cantorelle {

// The steps at which the notes of one track start, found by a binary search over the notes'
// start ticks. track is one-based; a track the song does not have has no note starts.

// The first step after `step` at which a note of the track starts.
std::optional<int32_t> NextNoteStart(const Song& song, int32_t track, int32_t step);
// The last step before `step` at which a note of the track starts.
std::optional<int32_t> PreviousNoteStart(const Song& song, int32_t track, int32_t step);

}  // namespace cantorelle
