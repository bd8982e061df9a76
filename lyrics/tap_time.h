#pragma once

#include <array>
#include <cstdint>

#include "model/tempo_map.h"

namespace cantorelle {

// The speeds a song plays at while it is tapped (and played): the tempo map scaled, so that at
// 50 % a second of real time is half a second of the song. The position still counts the song's
// steps.
inline constexpr std::array<int32_t, 3> kPlaySpeeds{100, 75, 50};

bool IsPlaySpeed(int32_t percent);

// The step sounding `seconds` of real time after a play started at the first tick of step
// `fromStep` at `speedPercent` of the song's tempo: the song's time at the start plus
// seconds * speedPercent / 100, to the step by the song's tempo map. A negative time (before the
// play started) gives fromStep.
int32_t StepAtPlayTime(const TempoMap& map, int32_t fromStep, int32_t speedPercent, double seconds);

}  // namespace cantorelle
