/*
 * Turns the raw bytes of a MIDI file into the clock and bars of a song, and finds the bar and beat
 * of a tick. ReadSongMeter walks the track chunks in file order and gathers tempos and signatures
 * in one MeterEvents, so they arrive track by track, not by tick. The BarMap constructor therefore
 * filters and sorts the signatures, and AtTick relies on the resulting list: it starts at tick 0
 * and its ticks strictly increase.
 */
#include "model/song_meter.h"

#include <algorithm>
#include <utility>

#include "model/byte_reader.h"
#include "model/event_walk.h"

namespace cantorelle {
namespace {

constexpr int32_t kMaxDenominatorPower = 6;  // a 1/64 note

struct MeterEvents {
  std::vector<TempoChange> tempos;
  std::vector<TimeSignature> signatures;

  void Channel(uint8_t, uint8_t, uint8_t, int64_t) {}
  void TimedMeta(uint8_t type, const uint8_t* body, uint32_t length, int64_t tick) {
    if (type == 0x51 && length >= 3) {
      const uint32_t micros = uint32_t{body[0]} << 16 | uint32_t{body[1]} << 8 | body[2];
      tempos.push_back({tick, micros, 0.0});
    } else if (type == 0x58 && length >= 2) {
      // The second byte is a power of two: 6 and 3 give 6/8. Testing it first keeps the shift in
      // range.
      if (body[0] != 0 && body[1] <= kMaxDenominatorPower)
        signatures.push_back({tick, body[0], int32_t{1} << body[1]});
    }
  }
};

// Beats of a bar in ticks: a 1/d note lasts division * 4 / d ticks.
int64_t BeatTicks(int32_t division, const TimeSignature& signature) {
  // At least 1, because AtTick divides by it: a division of 1 with eighth beats would give 0.
  return std::max<int64_t>(int64_t{division} * 4 / signature.Denominator, 1);
}

}  // namespace

BarMap::BarMap(int32_t division) : BarMap(division, {}) {}

BarMap::BarMap(int32_t division, std::vector<TimeSignature> changes)
    : division_(division > 0 ? division : 96) {
  std::erase_if(changes, [](const TimeSignature& s) {
    return s.Numerator <= 0 || s.Denominator <= 0 || (s.Denominator & (s.Denominator - 1)) != 0 ||
           s.Denominator > (1 << kMaxDenominatorPower) || s.Tick < 0;
  });
  // Stable, so that changes at one tick keep their given order and the loop below lets the last
  // one win.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const TimeSignature& a, const TimeSignature& b) { return a.Tick < b.Tick; });
  changes_.push_back(TimeSignature{});
  for (const TimeSignature& change : changes) {
    if (change.Tick == changes_.back().Tick)
      changes_.back() = change;
    else
      changes_.push_back(change);
  }
}

BarBeat BarMap::AtTick(int64_t tick) const {
  tick = std::max<int64_t>(tick, 0);
  int64_t bars = 0;  // whole bars before the signature in force
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    const TimeSignature& signature = changes_[i];
    const int64_t beat = BeatTicks(division_, signature);
    const int64_t bar = beat * signature.Numerator;
    const bool last = i + 1 == changes_.size() || changes_[i + 1].Tick > tick;
    if (last) {
      const int64_t into = tick - signature.Tick;
      return BarBeat{bars + into / bar + 1, into % bar / beat + 1};
    }
    // A bar cut short by the next signature still counts as a bar.
    const int64_t span = changes_[i + 1].Tick - signature.Tick;
    // Rounded up: at division 96 a 4/4 bar is 384 ticks, so a signature at tick 480 has 2 bars
    // before it and begins bar 3.
    bars += (span + bar - 1) / bar;
  }
  return BarBeat{};
}

SongMeter ReadSongMeter(std::span<const uint8_t> bytes) {
  const auto headerLength = smf::ReadU32(bytes, 4);
  const auto division = smf::ReadU16(bytes, 12);
  if (!smf::HasTag(bytes, 0, "MThd") || !headerLength || !division || *division == 0 ||
      (*division & 0x8000) != 0)
    return SongMeter{TempoMap(), BarMap()};
  MeterEvents events;
  const uint64_t size = bytes.size();
  uint64_t pos = 8 + uint64_t{*headerLength};
  uint8_t running = 0;
  // Eight bytes remain for tag and length, so the ReadU32 below has a value.
  while (pos <= size && size - pos >= 8) {
    const uint64_t length = *smf::ReadU32(bytes, pos + 4);
    const uint64_t bodyEnd = std::min(pos + 8 + length, size);
    if (smf::HasTag(bytes, pos, "MTrk")) {
      smf::WalkCursor c{bytes.data() + pos + 8, bytes.data() + bodyEnd, running, 0};
      smf::WalkTrack<false>(c, events);
      running = c.running;
    }
    pos += 8 + length;
  }
  return SongMeter{TempoMap(*division, std::move(events.tempos)),
                   BarMap(*division, std::move(events.signatures))};
}

}  // namespace cantorelle
