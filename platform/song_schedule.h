#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/result.h"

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
// minute. The tracks are read as ParseSmfEvents reads them, but nothing of an event is kept
// beyond eight bytes (the system-exclusive data aside): a song of tens of millions of notes
// takes eight bytes an event, and each event's frame is worked out from the tempo map as it is
// asked for.
class SongSchedule {
 public:
  SongSchedule() = default;
  // Fails with ParseSmfEvents's message for bytes that are not a readable Standard MIDI File.
  static Result<SongSchedule> FromBytes(std::span<const uint8_t> bytes, double sampleRate);

  std::size_t EventCount() const { return events_.size(); }
  int64_t TickOf(std::size_t index) const { return events_[index].Tick; }
  uint8_t StatusOf(std::size_t index) const { return events_[index].Status; }
  int64_t FrameOf(std::size_t index) const;
  // The event whole: its frame and, for a system-exclusive message, its data.
  ScheduledEvent EventAt(std::size_t index) const;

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
  struct Entry {
    int32_t Tick;
    uint8_t Status;
    uint8_t Data1;
    uint8_t Data2;
  };
  struct SysexData {
    std::size_t Event;  // the index of its event
    std::size_t Offset;
    std::size_t Size;
  };
  struct TempoSegment {
    int64_t Tick;
    double Frame;
    double FramesPerTick;
  };
  static_assert(sizeof(Entry) == 8, "an event takes eight bytes");
  const TempoSegment& SegmentAtTick(int64_t tick) const;

  std::vector<Entry> events_;
  std::vector<SysexData> sysex_;  // in event order
  std::vector<uint8_t> sysexBytes_;
  std::vector<TempoSegment> tempo_;
  int32_t division_ = 96;
  int64_t endTick_ = 0;
};

}  // namespace cantorelle
