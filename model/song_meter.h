#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/tempo_map.h"

namespace cantorelle {

// One time signature of the song: from Tick on, bars of Numerator beats of a 1/Denominator note.
struct TimeSignature {
  int64_t Tick = 0;
  int32_t Numerator = 4;
  int32_t Denominator = 4;

  bool operator==(const TimeSignature&) const = default;
};

// A place in the song's bars: bar and beat counted from 1.
struct BarBeat {
  int64_t Bar = 1;
  int64_t Beat = 1;

  bool operator==(const BarBeat&) const = default;
};

// The song's bars: its time signatures, 4/4 before the first one (or where it has none).
class BarMap {
 public:
  explicit BarMap(int32_t division = 96);
  // Changes in any order; at one tick the last of them wins. A signature of no beats or a
  // denominator that is not a power of two up to 64 is ignored.
  BarMap(int32_t division, std::vector<TimeSignature> changes);

  // Sorted by tick, the first at tick 0, no two at one tick.
  const std::vector<TimeSignature>& Changes() const { return changes_; }
  // The bar and beat in which a tick lies. A signature that begins inside a bar begins a new
  // bar there, as sequencers count it.
  BarBeat AtTick(int64_t tick) const;

 private:
  int32_t division_;
  std::vector<TimeSignature> changes_;
};

// What the status bar reads of a song beside its steps: its clock and its bars.
struct SongMeter {
  TempoMap Tempo;
  BarMap Bars;
};

// The tempo changes (FF 51) and time signatures (FF 58) of every track chunk of a Standard MIDI
// File, read with the tolerant event walk: any bytes give a meter (the default one of 120
// quarter notes a minute in 4/4 where the header cannot be read).
SongMeter ReadSongMeter(std::span<const uint8_t> midiBytes);

}  // namespace cantorelle
