#pragma once

// Builds small Standard MIDI Files byte by byte for the tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace cantorelle::testing {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void AppendText(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

inline void AppendBigEndian(Bytes& out, uint32_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

// A variable-length quantity: 7 bits a byte, most significant first, bit 7 on all but the last.
inline void AppendVlq(Bytes& out, uint32_t value) {
  Bytes groups{static_cast<uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) {
    groups.insert(groups.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  }
  out.insert(out.end(), groups.begin(), groups.end());
}

// "MThd", length 6, format, track count, division.
inline Bytes Header(int format, int tracks, int division) {
  Bytes out;
  AppendText(out, "MThd");
  AppendBigEndian(out, 6, 4);
  AppendBigEndian(out, static_cast<uint32_t>(format), 2);
  AppendBigEndian(out, static_cast<uint32_t>(tracks), 2);
  AppendBigEndian(out, static_cast<uint32_t>(division), 2);
  return out;
}

// A chunk with its tag and its length; events is its data, end-of-track included.
inline Bytes Chunk(std::string_view tag, const Bytes& data) {
  Bytes out;
  AppendText(out, tag);
  AppendBigEndian(out, static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The events of a track: delta times and event bytes, closed by End().
class TrackEvents {
 public:
  TrackEvents& Event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    AppendVlq(data_, delta);
    Append(data_, bytes);
    return *this;
  }
  TrackEvents& Meta(uint32_t delta, uint8_t type, std::string_view text) {
    AppendVlq(data_, delta);
    Append(data_, {0xFF, type, static_cast<uint8_t>(text.size())});
    AppendText(data_, text);
    return *this;
  }
  Bytes End(uint32_t delta = 0) {
    Event(delta, {0xFF, 0x2F, 0x00});
    return data_;
  }

 private:
  Bytes data_;
};

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

}  // namespace cantorelle::testing
