#pragma once

// The tracks of the format-1 file that the import builds: every event with its own status byte
// (no running status), meta and system-exclusive lengths as variable-length quantities, and an
// end-of-track event to close each track.

#include <cstdint>
#include <span>
#include <vector>

#include "songimport/tolerant_walk.h"

namespace cantorelle::songimport {

struct TrackOut {
  std::vector<uint8_t> Bytes;  // the chunk body
  int64_t LastTick = 0;        // tick of the last event written
  int64_t Events = 0;          // events written, but for track names and the end of the track
  bool HasNotes = false;       // a note-on of velocity above 0 was written
  int32_t SourceTrack = 0;     // the track of the file that the events come from
  int32_t Channel = -1;        // for a format-0 file's note tracks: their MIDI channel

  // Appends the event; returns the offset where it begins (its delta time).
  uint64_t Write(const WalkEvent& event);
  void End(int64_t tick);
};

// Removes the events at the given ranges [begin, end) of the body (sorted, each one whole
// event from its delta time on), adding their delta times to the event behind each.
void CutEvents(TrackOut& track, std::span<const std::pair<uint64_t, uint64_t>> ranges);

// The format-1 file: the header, then the tracks as chunks in order.
std::vector<uint8_t> AssembleFormat1(std::span<const TrackOut> tracks, int32_t division);

}  // namespace cantorelle::songimport
