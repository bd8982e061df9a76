#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace cantorelle::testing {

// Builds the bytes of a Standard MIDI File track for tests: events at absolute ticks, written
// in time order (events at one tick keep the order they were added in).
class TrackBytes {
 public:
  TrackBytes& At(uint32_t tick, std::initializer_list<uint8_t> bytes) {
    events_.push_back({tick, std::vector<uint8_t>(bytes)});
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
  // The track's bytes, ended by an end-of-track event at tick.
  std::vector<uint8_t> End(uint32_t tick) const {
    std::vector<Event> events = events_;
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    events.push_back({std::max(tick, events.empty() ? 0u : events.back().tick), {0xFF, 0x2F, 0}});
    std::vector<uint8_t> out;
    uint32_t last = 0;
    for (const Event& e : events) {
      PutQuantity(out, e.tick - last);
      last = e.tick;
      out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    return out;
  }

  static void PutQuantity(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
      groups[n++] = value & 0x7F;
      value >>= 7;
    } while (value);
    while (n-- > 0)
      out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
  }

 private:
  struct Event {
    uint32_t tick;
    std::vector<uint8_t> bytes;
  };
  std::vector<Event> events_;
};

inline void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A Standard MIDI File of the given track chunks' contents.
inline std::vector<uint8_t> SmfBytes(uint16_t division,
                                     const std::vector<std::vector<uint8_t>>& tracks,
                                     uint16_t format = 1) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  PutBig(out, 6, 4);
  PutBig(out, format, 2);
  PutBig(out, static_cast<uint32_t>(tracks.size()), 2);
  PutBig(out, division, 2);
  for (const auto& track : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBig(out, static_cast<uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
  }
  return out;
}

}  // namespace cantorelle::testing
