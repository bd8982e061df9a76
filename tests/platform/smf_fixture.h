#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/support/smf_builder.h"

namespace cantorelle::testing {

// Builds the bytes of a Standard MIDI File track for tests: events at absolute ticks, written
// in time order (events at one tick keep the order they were added in).
class TrackBytes {
 public:
  TrackBytes& At(uint32_t tick, std::initializer_list<uint8_t> bytes) {
    events_.push_back({tick, Bytes(bytes)});
    return *this;
  }
  TrackBytes& Note(uint32_t tick, uint32_t length, uint8_t key, uint8_t channel = 0) {
    At(tick, {static_cast<uint8_t>(0x90 | channel), key, 100});
    return At(tick + length, {static_cast<uint8_t>(0x80 | channel), key, 0});
  }
  TrackBytes& Program(uint32_t tick, uint8_t program, uint8_t channel = 0) {
    return At(tick, {static_cast<uint8_t>(0xC0 | channel), program});
  }
  TrackBytes& Tempo(uint32_t tick, uint32_t microsPerQuarter) {
    return At(tick, {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsPerQuarter >> 16),
                     static_cast<uint8_t>(microsPerQuarter >> 8),
                     static_cast<uint8_t>(microsPerQuarter)});
  }
  // The track's bytes, ended by an end-of-track event at tick (or at the last event).
  Bytes End(uint32_t tick) const {
    std::vector<Event> events = events_;
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    Track track;
    uint32_t last = 0;
    for (const Event& e : events) {
      track.Event(e.tick - last, e.bytes);
      last = e.tick;
    }
    return track.End(std::max(tick, last) - last).Events();
  }

 private:
  struct Event {
    uint32_t tick;
    Bytes bytes;
  };
  std::vector<Event> events_;
};

// A Standard MIDI File of the given track chunks' contents.
inline Bytes SmfBytes(uint16_t division, const std::vector<Bytes>& tracks, uint16_t format = 1) {
  std::vector<Bytes> chunks;
  for (const Bytes& track : tracks)
    chunks.push_back(Chunk("MTrk", track));
  return MidiFile(chunks, division, format);
}

}  // namespace cantorelle::testing
