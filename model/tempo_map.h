#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// Before the first set-tempo event a MIDI song plays at 120 quarter notes a minute.
inline constexpr uint32_t kDefaultMicrosPerQuarter = 500000;

// One tempo of the song: from Tick on, a quarter note lasts MicrosPerQuarter microseconds.
struct TempoChange {
  int64_t Tick = 0;
  uint32_t MicrosPerQuarter = kDefaultMicrosPerQuarter;
  double Seconds = 0;  // the time of Tick, from the start of the song

  bool operator==(const TempoChange&) const = default;
};

// The song's clock: ticks and steps to seconds, through every tempo change of the song.
class TempoMap {
 public:
  // One tempo of 120 quarter notes a minute from tick 0.
  explicit TempoMap(int32_t division = 96);
  // Changes in any order; at one tick the last of them wins. A tempo of 0 microseconds (which
  // would stop the clock) is ignored, as players ignore it.
  TempoMap(int32_t division, std::vector<TempoChange> changes);

  int32_t Division() const { return division_; }
  // Sorted by tick, the first at tick 0, no two at one tick; Seconds filled in.
  const std::vector<TempoChange>& Changes() const { return changes_; }

  double SecondsAtTick(double tick) const;
  // The tick at which step s begins (StepStartTick), where the writer places its lyric.
  int64_t StepTick(int32_t step) const;
  double SecondsAtStep(int32_t step) const { return SecondsAtTick(double(StepTick(step))); }
  // A position between steps: step + fraction lies that fraction of the way from the tick of
  // the step to the tick of the next one.
  double SecondsAtPosition(double steps) const;
  // The tempo in force at a tick.
  uint32_t MicrosPerQuarterAt(int64_t tick) const;

  // The inverse of SecondsAtTick: the (fractional) tick sounding `seconds` after the start of
  // the song; 0 for a time at or before the start.
  double TickAtSeconds(double seconds) const;
  // The step sounding at a time: the step of the tick TickAtSeconds gives, a tick t lying in
  // step t * 4 / Division (the fractional tick counts, as the device counts its position). A
  // time within a billionth of a step before a step's start lies in that step, so that the time
  // of a step's first tick is never taken for the step before it by rounding.
  int32_t StepAtSeconds(double seconds) const;
  // The first tick of a step: the smallest tick t with t * 4 / Division == step, where a play
  // from the step begins.
  int64_t FirstTickOfStep(int32_t step) const;

 private:
  int32_t division_;
  std::vector<TempoChange> changes_;
};

// The tempo map of a Standard MIDI File: every set-tempo meta event (FF 51 03 tt tt tt) of every
// track chunk counts. Fails with a message for bytes the standard event reader cannot read.
Result<TempoMap> ReadTempoMap(std::span<const uint8_t> midiBytes);

}  // namespace cantorelle
