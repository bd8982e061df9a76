#pragma once

// The writing of a Standard MIDI File's numbers, shared by the karaoke writer and the import:
// variable-length quantities (the counterpart of ReadVlq in model/byte_reader.h), big-endian
// fields, and the meta events built of them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace cantorelle::smf {

// The most bytes a quantity of a 64-bit value takes.
inline constexpr std::size_t kLongestVlq = 10;

// The same bytes as PutVlq, for any value, always by a loop: for the callers that take the
// short quantities in a faster way of their own and call this for the rest.
inline uint8_t* PutLongVlq(uint8_t* p, uint64_t value) {
  int shift = 0;
  while (shift < 63 && (value >> (shift + 7)) != 0) {
    shift += 7;
  }
  for (; shift > 0; shift -= 7) {
    *p++ = static_cast<uint8_t>(0x80 | ((value >> shift) & 0x7F));
  }
  *p++ = static_cast<uint8_t>(value & 0x7F);
  return p;
}

// Writes a variable-length quantity at p (room for kLongestVlq bytes); returns the byte behind
// it. The shortest form, seven bits a byte, most significant group first: 0 -> 00, 127 -> 7F,
// 128 -> 81 00, 480 -> 83 60, 16384 -> 81 80 00. Quantities of one or two bytes are written
// inline; longer ones, rare in a track, by a call.
[[gnu::always_inline]] inline uint8_t* PutVlq(uint8_t* p, uint64_t value) {
  if (value < 0x80) {
    *p++ = static_cast<uint8_t>(value);
    return p;
  }
  if (value < 0x4000) {
    *p++ = static_cast<uint8_t>(0x80 | (value >> 7));
    *p++ = static_cast<uint8_t>(value & 0x7F);
    return p;
  }
  return PutLongVlq(p, value);
}

inline void AppendVlq(std::vector<uint8_t>& out, uint64_t value) {
  uint8_t bytes[kLongestVlq];
  const uint8_t* const end = PutVlq(bytes, value);
  // Byte by byte: GCC 12 at -O3 misjudges the room of a range insert from this buffer.
  for (const uint8_t* p = bytes; p < end; ++p) {
    out.push_back(*p);
  }
}

inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

inline void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

inline void AppendText(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// A meta event: the delta time, FF, the type, the data's length as a variable-length quantity,
// the data.
inline void AppendMeta(std::vector<uint8_t>& out, uint64_t delta, uint8_t type,
                       std::string_view data) {
  AppendVlq(out, delta);
  out.push_back(0xFF);
  out.push_back(type);
  AppendVlq(out, data.size());
  AppendText(out, data);
}

// The end-of-track event right behind the last event: 00 FF 2F 00.
inline void AppendEndOfTrack(std::vector<uint8_t>& out) {
  for (const uint8_t b : {0x00, 0xFF, 0x2F, 0x00}) {
    out.push_back(b);
  }
}

}  // namespace cantorelle::smf
