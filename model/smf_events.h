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

}  // namespace cantorelle
