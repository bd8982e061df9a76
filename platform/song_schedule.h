#pragma once

#include <cstdint>
#include <vector>

#include "model/smf_events.h"

namespace cantorelle {

// One event to send to the synthesizer: a channel message or a system-exclusive message.
struct ScheduledEvent {
  int64_t Tick = 0;
  int64_t Frame = 0;  // audio frame at which the event sounds, from tick 0, at the song's tempi
  uint8_t Status = 0;
  uint8_t Data1 = 0;
  uint8_t Data2 = 0;
  std::vector<uint8_t> Sysex;  // for 0xF0: the bytes after F0, without the closing F7
};

// A song's playable events from every track, merged in time order (ties keep track order), with
// the tempo map that turns ticks into audio frames at a given sample rate. The tempo map takes
// the set-tempo meta events of all tracks; before the first one the tempo is 120 quarter notes a
// minute.
class SongSchedule {
 public:
  SongSchedule() = default;
  SongSchedule(const SmfFile& file, double sampleRate);

  const std::vector<ScheduledEvent>& Events() const { return events_; }
  int32_t Division() const { return division_; }
  int64_t EndTick() const { return endTick_; }  // largest end-of-track tick

  // First tick of a step: the smallest tick t with t * 4 / Division == step.
  int64_t StepStartTick(int32_t step) const;
  double FrameAtTick(int64_t tick) const;
  // The (fractional) tick sounding at an audio frame.
  double TickAtFrame(double frame) const;
  // The step that contains a frame.
  int32_t StepAtFrame(double frame) const;

 private:
  struct TempoSegment {
    int64_t Tick;
    double Frame;
    double FramesPerTick;
  };
  const TempoSegment& SegmentAtTick(int64_t tick) const;

  std::vector<ScheduledEvent> events_;
  std::vector<TempoSegment> tempo_;
  int32_t division_ = 96;
  int64_t endTick_ = 0;
};

}  // namespace cantorelle
