#pragma once

#include <cstdint>
#include <span>

namespace cantorelle {

// The song length in steps: the largest end-of-track tick among the file's track chunks (each
// walked by its stated length), times 4, divided by the division (integer division). A chunk
// without an end-of-track event counts the tick of its last event. 0 when the file has no
// readable header or a division that is 0 or in time-code form. Total on any bytes.
int32_t SongLengthSteps(std::span<const uint8_t> bytes);

// The steps of a song whose last end-of-track event lies at tick: ticks * 4 / division, as the
// song length goes (at most the largest int32_t).
int32_t StepsOfTicks(int64_t ticks, int64_t division);

}  // namespace cantorelle
