/*
 * Checks play speeds and converts real time since the start of a play into the song's step.
 */
#include "lyrics/tap_time.h"

#include <algorithm>

namespace cantorelle {

bool IsPlaySpeed(int32_t percent) {
  return std::find(kPlaySpeeds.begin(), kPlaySpeeds.end(), percent) != kPlaySpeeds.end();
}

int32_t StepAtPlayTime(const TempoMap& map, int32_t fromStep, int32_t speedPercent,
                       double seconds) {
  const double start = map.SecondsAtTick(double(map.FirstTickOfStep(fromStep)));
  // At 75 %, 4 real seconds are 3 seconds of the song.
  const double songSeconds = std::max(seconds, 0.0) * speedPercent / 100.0;
  return std::max(fromStep, map.StepAtSeconds(start + songSeconds));
}

}  // namespace cantorelle
