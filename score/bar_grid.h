#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/song_meter.h"

namespace cantorelle {

// A time signature of the song: from Tick on, bars of Numerator beats of a 2^-DenominatorPower
// note (4/4 is 4 and 2).
struct MeterChange {
  int64_t Tick = 0;
  int32_t Numerator = 4;
  int32_t DenominatorPower = 2;
  bool operator==(const MeterChange&) const = default;
};

// One bar: its number (1 for the first) and the step its first tick lies in.
struct Bar {
  int32_t Number = 1;
  int64_t Step = 0;
  bool operator==(const Bar&) const = default;
};

// The song's bars from its time signatures, 4/4 where none is given. A time signature starts a
// bar at its tick, as a well-formed song places it; one in the middle of a bar cuts that bar
// short there.
class BarGrid {
 public:
  // Changes in any order; at one tick the last of them wins. A numerator of 0 or a denominator
  // beyond a 1/256 note is taken as 4/4.
  BarGrid(int32_t division, std::vector<MeterChange> changes);

  // The bars whose first step lies in fromStep..toStep, in order.
  std::vector<Bar> BarsIn(int64_t fromStep, int64_t toStep) const;

 private:
  // A run of equal bars: from Tick on, bars of BarTicks ticks, the first numbered FirstBar.
  struct Run {
    int64_t Tick = 0;
    int64_t BarTicks = 0;
    int64_t FirstBar = 1;
  };
  int64_t StepOf(int64_t tick) const { return tick * 4 / division_; }

  int32_t division_;
  std::vector<Run> runs_;
};

// The song's time signatures as the bar grid takes them (the song meter's reading of the file,
// which the status bar counts its bars by too).
std::vector<MeterChange> MeterChangesOf(const std::vector<TimeSignature>& signatures);

}  // namespace cantorelle
