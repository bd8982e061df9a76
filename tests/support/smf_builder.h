#pragma once

// Builds Standard MIDI File bytes for the tests, piece by piece: variable-length quantities,
// the events of a track with their delta times, chunks, and whole files. Nothing here checks
// what it is given, so that the tests can build broken files as easily as good ones.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace cantorelle::testing {

using Bytes = std::vector<uint8_t>;

// A variable-length quantity: 7 bits a byte, most significant first, bit 7 on all but the last.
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

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) {
    Append(out, part);
  }
  return out;
}

inline Bytes Str(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The low `size` bytes of value, most significant first.
inline Bytes BigEndian(uint32_t value, int size) {
  Bytes out;
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
  return out;
}

inline Bytes U32(uint32_t value) {
  return BigEndian(value, 4);
}

inline void AppendU32(Bytes& out, uint32_t value) {
  Append(out, U32(value));
}

// The events of one track chunk, written one event at a time.
class Track {
 public:
  // A delta time and the event's bytes exactly as given (running status is the caller's).
  Track& Event(uint32_t delta, std::initializer_list<int> bytes) {
    Append(events_, Vlq(delta));
    return Raw(bytes);
  }
  Track& Event(uint32_t delta, const Bytes& bytes) {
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
  Track& NoteOff(uint32_t delta, int channel, int pitch, int velocity = 0) {
    return Event(delta, {0x80 | channel, pitch, velocity});
  }
  // A meta event with its length written as a variable-length quantity.
  Track& Meta(uint32_t delta, int type, const Bytes& data) {
    Append(events_, Vlq(delta));
    events_.push_back(0xFF);
    events_.push_back(static_cast<uint8_t>(type));
    Append(events_, Vlq(static_cast<uint32_t>(data.size())));
    return Raw(data);
  }
  Track& MetaText(uint32_t delta, int type, std::string_view text) {
    return Meta(delta, type, Str(text));
  }
  Track& Tempo(uint32_t delta, uint32_t microsecondsPerQuarter) {
    return Meta(delta, 0x51, BigEndian(microsecondsPerQuarter, 3));
  }
  // A system exclusive message: F0, its length as a variable-length quantity, the data (which
  // ends with F7 when the caller gives it).
  Track& Sysex(uint32_t delta, const Bytes& data) {
    Append(events_, Vlq(delta));
    events_.push_back(0xF0);
    Append(events_, Vlq(static_cast<uint32_t>(data.size())));
    return Raw(data);
  }
  Track& End(uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }

  const Bytes& Events() const { return events_; }

 private:
  Bytes events_;
};

// A chunk: tag, big-endian length (the body's size unless `length` says otherwise), body.
inline Bytes Chunk(std::string_view tag, const Bytes& body,
                   std::optional<uint32_t> length = std::nullopt) {
  Bytes out = Str(tag);
  AppendU32(out, length.value_or(static_cast<uint32_t>(body.size())));
  Append(out, body);
  return out;
}

inline Bytes TrackChunk(const Track& track, std::optional<uint32_t> length = std::nullopt) {
  return Chunk("MTrk", track.Events(), length);
}

// "MThd", the stated length, format, chunk count and division; a length over 6 is made up with
// `pad` bytes, one under 6 cuts the fields short.
inline Bytes HeaderChunk(uint16_t format, uint16_t count, uint16_t division, uint32_t length = 6,
                         uint8_t pad = 0) {
  Bytes fields = Concat({BigEndian(format, 2), BigEndian(count, 2), BigEndian(division, 2)});
  fields.resize(length, pad);
  return Concat({Str("MThd"), U32(length), fields});
}

// A header (length 6, the chunk count the number of chunks unless `count` says otherwise),
// then the chunks.
inline Bytes MidiFile(const std::vector<Bytes>& chunks, uint16_t division = 96, uint16_t format = 1,
                      std::optional<uint16_t> count = std::nullopt) {
  Bytes out = HeaderChunk(format, count.value_or(static_cast<uint16_t>(chunks.size())), division);
  for (const Bytes& chunk : chunks) {
    Append(out, chunk);
  }
  return out;
}

// A conductor track with a tempo of 120 beats a minute and the end of the track at `endTick`.
inline Bytes Conductor(uint32_t endTick = 0) {
  return TrackChunk(Track().Tempo(0, 500000).End(endTick));
}

}  // namespace cantorelle::testing
