/*
 * Turns time signatures into runs of equal bars, then answers which bars start within a range of
 * steps. The constructor sorts and cleans the changes and gives each run its first tick, bar
 * length and first bar number. BarsIn only reads those runs, so a query walks the runs and not the
 * song's bars from the start.
 */
#include "score/bar_grid.h"

#include <algorithm>
#include <bit>

namespace cantorelle {
namespace {

constexpr int32_t kLongestDenominatorPower = 8;  // a 1/256 note

bool IsUsable(const MeterChange& change) {
  return change.Numerator > 0 && change.DenominatorPower >= 0 &&
         change.DenominatorPower <= kLongestDenominatorPower && change.Tick >= 0;
}

// The ticks of a bar: Numerator beats of 4 * Division / 2^power ticks each.
int64_t BarTicksOf(const MeterChange& change, int32_t division) {
  // Multiplying before the shift keeps the precision: 6/8 at division 480 is 1920 * 6 >> 3 = 1440
  // ticks. The minimum of 1 keeps CeilDiv from dividing by zero and the loop in BarsIn moving.
  const int64_t wholeNote = int64_t{division} * 4;
  const int64_t ticks = wholeNote * change.Numerator >> change.DenominatorPower;
  return std::max<int64_t>(ticks, 1);
}

int64_t CeilDiv(int64_t a, int64_t b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

}  // namespace

BarGrid::BarGrid(int32_t division, std::vector<MeterChange> changes)
    : division_(std::max(division, 1)) {
  // Stable, so that changes at one tick keep their given order and the last one replaces the
  // others below.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const MeterChange& a, const MeterChange& b) { return a.Tick < b.Tick; });
  std::vector<MeterChange> meters{MeterChange{}};
  for (MeterChange change : changes) {
    if (!IsUsable(change))
      change = MeterChange{change.Tick < 0 ? 0 : change.Tick};
    if (meters.back().Tick == change.Tick)
      meters.back() = change;
    else
      meters.push_back(change);
  }
  int64_t bar = 1;
  for (size_t i = 0; i < meters.size(); ++i) {
    const Run run{meters[i].Tick, BarTicksOf(meters[i], division_), bar};
    // A bar cut short still counts: with bars of 1920 ticks and a change at tick 2400, two bars
    // pass and the new run starts at bar 3.
    if (i + 1 < meters.size())
      bar += CeilDiv(meters[i + 1].Tick - run.Tick, run.BarTicks);
    runs_.push_back(run);
  }
}

std::vector<Bar> BarGrid::BarsIn(int64_t fromStep, int64_t toStep) const {
  std::vector<Bar> bars;
  if (toStep < fromStep || toStep < 0)
    return bars;
  // Ticks from the first tick of fromStep to the last of toStep.
  const int64_t fromTick = std::max<int64_t>(0, (int64_t{division_} * fromStep + 3) / 4);
  const int64_t toTick = (int64_t{division_} * (toStep + 1) + 3) / 4 - 1;
  for (size_t i = 0; i < runs_.size(); ++i) {
    const Run& run = runs_[i];
    const int64_t runEnd = i + 1 < runs_.size() ? runs_[i + 1].Tick : INT64_MAX;
    if (runEnd <= fromTick || run.Tick > toTick)
      continue;
    // The first bar starting at or after fromTick; one already under way there is left out.
    int64_t k = std::max<int64_t>(0, CeilDiv(fromTick - run.Tick, run.BarTicks));
    for (int64_t tick = run.Tick + k * run.BarTicks; tick < runEnd && tick <= toTick;
         tick += run.BarTicks, ++k) {
      const int64_t number = run.FirstBar + k;
      bars.push_back(Bar{static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX)), StepOf(tick)});
    }
  }
  return bars;
}

// The power is the count of trailing zero bits, 3 for 8; a denominator of 0 gives 32, which
// BarGrid turns into 4/4.
std::vector<MeterChange> MeterChangesOf(const std::vector<TimeSignature>& signatures) {
  std::vector<MeterChange> changes;
  changes.reserve(signatures.size());
  for (const TimeSignature& signature : signatures) {
    // The meter keeps only denominators that are powers of two.
    changes.push_back(MeterChange{signature.Tick, signature.Numerator,
                                  std::countr_zero(static_cast<uint32_t>(signature.Denominator))});
  }
  return changes;
}

}  // namespace cantorelle
