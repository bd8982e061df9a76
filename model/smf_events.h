#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// A Standard MIDI File read the standard way, for playback and for the song length: every
// "MTrk" chunk walked by its stated length, running status per track, meta and sysex lengths as
// variable-length quantities. Chunks of other types are skipped.
struct SmfEvent {
  int32_t Tick = 0;      // absolute tick in its track
  uint8_t Status = 0;    // full status byte (running status resolved); 0xFF meta, 0xF0/0xF7 sysex
  uint8_t MetaType = 0;  // for meta events
  uint8_t Data1 = 0;     // channel events: first data byte
  uint8_t Data2 = 0;     // channel events: second data byte (0 for one-byte events)
  std::vector<uint8_t> Payload;  // meta and sysex data (tempo: 3 bytes of microseconds per quarter)
};

struct SmfTrack {
  std::vector<SmfEvent> Events;  // in file order, Tick non-decreasing
  int32_t EndTick = 0;           // tick of the end-of-track event (or of the last event)
};

struct SmfFile {
  int32_t Format = 0;
  int32_t Division = 0;  // ticks per quarter note; SMPTE divisions fail
  std::vector<SmfTrack> Tracks;
};

// Fails with a message for bytes that are not a readable Standard MIDI File.
Result<SmfFile> ParseSmfEvents(std::span<const uint8_t> bytes);

// The same reading event by event, for a reader that keeps less than every event: the header's
// fields and the byte range of every "MTrk" chunk, whose events a walker then reads one by one.
struct SmfChunkRange {
  std::size_t Begin = 0;  // the first event
  std::size_t End = 0;    // the stated end, which may lie past the bytes: the track is cut short
};
struct SmfLayout {
  int32_t Format = 0;
  int32_t Division = 0;
  std::vector<SmfChunkRange> Tracks;
};
// Fails with ParseSmfEvents's messages.
Result<SmfLayout> ParseSmfLayout(std::span<const uint8_t> bytes);

// One event as a walker reads it; Payload points into the walked bytes.
struct SmfEventView {
  int32_t Tick = 0;
  uint8_t Status = 0;
  uint8_t MetaType = 0;
  uint8_t Data1 = 0;
  uint8_t Data2 = 0;
  std::span<const uint8_t> Payload;
};

// Reads one track chunk's events in file order, exactly those ParseSmfEvents keeps for it.
class SmfTrackWalker {
 public:
  SmfTrackWalker(std::span<const uint8_t> bytes, SmfChunkRange range);
  // The next event; false at the end of the track or at its first fault, and from then on.
  bool Next(SmfEventView& event);

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_;
  std::size_t end_;
  int32_t tick_ = 0;
  uint8_t running_ = 0;
  bool ended_ = false;
};

}  // namespace cantorelle
