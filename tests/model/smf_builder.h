#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace cantorelle::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes Vlq(uint32_t value) {
  Bytes groups{static_cast<uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) {
    groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  }
  return groups;
}

inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

inline void AppendU32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(v >> shift));
  }
}

// The events of one track chunk, written one event at a time.
class Track {
 public:
  // A delta time and the event's bytes exactly as given (running status is the caller's).
  Track& Event(uint32_t delta, std::initializer_list<int> bytes) {
    Append(events_, Vlq(delta));
    return Raw(bytes);
  }
  Track& Raw(std::initializer_list<int> bytes) {
    for (int b : bytes) {
      events_.push_back(static_cast<uint8_t>(b));
    }
    return *this;
  }
  Track& Raw(const Bytes& bytes) {
    Append(events_, bytes);
    return *this;
  }
  Track& NoteOn(uint32_t delta, int channel, int pitch, int velocity = 64) {
    return Event(delta, {0x90 | channel, pitch, velocity});
  }
  Track& NoteOff(uint32_t delta, int channel, int pitch) {
    return Event(delta, {0x80 | channel, pitch, 0});
  }
  // A meta event with its length written as a variable-length quantity.
  Track& Meta(uint32_t delta, int type, const Bytes& data) {
    Append(events_, Vlq(delta));
    events_.push_back(0xFF);
    events_.push_back(static_cast<uint8_t>(type));
    Append(events_, Vlq(static_cast<uint32_t>(data.size())));
    return Raw(data);
  }
  Track& End(uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }

  const Bytes& Events() const { return events_; }

 private:
  Bytes events_;
};

// A chunk: tag, big-endian length (the body's size unless `length` says otherwise), body.
inline Bytes Chunk(const std::string& tag, const Bytes& body,
                   std::optional<uint32_t> length = std::nullopt) {
  Bytes out(tag.begin(), tag.end());
  AppendU32(out, length.value_or(static_cast<uint32_t>(body.size())));
  Append(out, body);
  return out;
}

inline Bytes TrackChunk(const Track& track, std::optional<uint32_t> length = std::nullopt) {
  return Chunk("MTrk", track.Events(), length);
}

// "MThd", length 6, format, chunk count (the number of chunks unless `count` says otherwise),
// division, then the chunks.
inline Bytes MidiFile(const std::vector<Bytes>& chunks, uint16_t division = 96, uint16_t format = 1,
                      std::optional<uint16_t> count = std::nullopt) {
  const uint16_t n = count.value_or(static_cast<uint16_t>(chunks.size()));
  Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  for (uint16_t v : {format, n, division}) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
  for (const Bytes& chunk : chunks) {
    Append(out, chunk);
  }
  return out;
}

// A conductor track with a tempo and the end of the track at `endTick`.
inline Bytes Conductor(uint32_t endTick = 0) {
  return TrackChunk(Track().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(endTick));
}

}  // namespace cantorelle::testing
