// The tempo map: a list of tempo changes with the time of each, so that the time of a tick is
// the time of the last change at or before it plus the ticks since then at its tempo.
#include "model/tempo_map.h"

#include <algorithm>
#include <cmath>

#include "model/byte_reader.h"
#include "model/smf_events.h"
#include "model/song.h"

namespace cantorelle {

TempoMap::TempoMap(int32_t division) : TempoMap(division, {}) {}

// A division below 1 is raised to 1, because the tick and time formulas divide by it.
TempoMap::TempoMap(int32_t division, std::vector<TempoChange> changes)
    : division_(std::max(1, division)) {
  // The sort must be stable: changes at one tick keep their given order, so the last one given is
  // the one that overwrites the others below.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.Tick < b.Tick; });
  // This entry at tick 0 and second 0 lets the lookups step back from upper_bound without an empty
  // case. A change given at tick 0 overwrites its tempo.
  changes_.push_back({0, kDefaultMicrosPerQuarter, 0.0});
  for (const TempoChange& change : changes) {
    // Dropping 0 also keeps the tempo usable as a divisor in TickAtSeconds.
    if (change.MicrosPerQuarter == 0) {
      continue;
    }
    TempoChange& last = changes_.back();
    const int64_t tick = std::max<int64_t>(0, change.Tick);
    if (tick == last.Tick) {
      // Only the tempo is replaced; Seconds stays right because it depends on the earlier tempos
      // alone.
      last.MicrosPerQuarter = change.MicrosPerQuarter;
      continue;
    }
    // With division 96 and the default tempo, a change at tick 192 gets 192 * 500000 / 96000000 =
    // 1.0 second.
    const double seconds =
        last.Seconds + double(tick - last.Tick) * last.MicrosPerQuarter / (1e6 * division_);
    changes_.push_back({tick, change.MicrosPerQuarter, seconds});
  }
}

double TempoMap::SecondsAtTick(double tick) const {
  if (tick <= 0) {
    return 0.0;
  }
  auto after = std::upper_bound(changes_.begin(), changes_.end(), tick,
                                [](double t, const TempoChange& c) { return t < double(c.Tick); });
  // The tick is above 0 and the first change lies at 0, so there is an entry before `after`. If
  // 250000 holds from tick 192 (1.0 s, division 96), tick 288 gives 1.25 s.
  const TempoChange& change = *(after - 1);
  return change.Seconds +
         (tick - double(change.Tick)) * change.MicrosPerQuarter / (1e6 * division_);
}

int64_t TempoMap::StepTick(int32_t step) const {
  return StepStartTick(division_, step);
}

double TempoMap::SecondsAtPosition(double steps) const {
  // Written as a negation so that NaN gives 0 too.
  if (!(steps > 0)) {
    return 0.0;
  }
  // The cap at 2e9 keeps step + 1 within int32_t. With division 96, position 2.5 lies halfway
  // between ticks 48 and 72, so at tick 60.
  const double whole = std::floor(std::min(steps, 2e9));
  const int32_t step = static_cast<int32_t>(whole);
  const double from = double(StepTick(step));
  const double to = double(StepTick(step + 1));
  return SecondsAtTick(from + (std::min(steps, 2e9) - whole) * (to - from));
}

uint32_t TempoMap::MicrosPerQuarterAt(int64_t tick) const {
  auto after = std::upper_bound(changes_.begin(), changes_.end(), tick,
                                [](int64_t t, const TempoChange& c) { return t < c.Tick; });
  // A negative tick lies before the first change and gets that change's tempo.
  return after == changes_.begin() ? changes_.front().MicrosPerQuarter
                                   : (after - 1)->MicrosPerQuarter;
}

double TempoMap::TickAtSeconds(double seconds) const {
  if (!(seconds > 0)) {
    return 0.0;
  }
  // The search works because Seconds rises along with Tick in changes_.
  auto after = std::upper_bound(changes_.begin(), changes_.end(), seconds,
                                [](double s, const TempoChange& c) { return s < c.Seconds; });
  const TempoChange& change = *(after - 1);
  return double(change.Tick) +
         (seconds - change.Seconds) * (1e6 * division_) / change.MicrosPerQuarter;
}

int32_t TempoMap::StepAtSeconds(double seconds) const {
  const double step = std::floor(TickAtSeconds(seconds) * 4.0 / division_ + 1e-9);
  // Clamped while still a double, since converting an out-of-range value to int32_t is undefined.
  return static_cast<int32_t>(std::clamp(step, 0.0, 2147483647.0));
}

int64_t TempoMap::FirstTickOfStep(int32_t step) const {
  // Adding 3 rounds the quarter up: step 3 of division 98 begins at 297 / 4 = 74, as tick 73 still
  // gives 292 / 98 = 2.
  return step <= 0 ? 0 : (int64_t{step} * division_ + 3) / 4;
}

Result<TempoMap> ReadTempoMap(std::span<const uint8_t> midiBytes) {
  Result<SmfFile> file = ParseSmfEvents(midiBytes);
  if (!file) {
    return Result<TempoMap>::Failure(file.Message());
  }
  std::vector<TempoChange> changes;
  for (const SmfTrack& track : file->Tracks) {
    for (const SmfEvent& event : track.Events) {
      // The size test allows the unchecked three-byte read: 07 A1 20 gives 500000. Bytes after the
      // third are ignored.
      if (event.Status == 0xFF && event.MetaType == 0x51 && event.Payload.size() >= 3) {
        const uint32_t micros = *smf::ReadU24(event.Payload, 0);
        changes.push_back({event.Tick, micros, 0.0});
      }
    }
  }
  // The changes were gathered track after track, so they need the constructor's sorting; at one
  // tick, the later track's tempo wins.
  return TempoMap(file->Division, std::move(changes));
}

}  // namespace cantorelle
