#pragma once

// The writing of a Standard MIDI File's numbers, shared by the karaoke writer and the import:
// variable-length quantities (the counterpart of ReadVlq in model/byte_reader.h) and
// big-endian fields.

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

}  // namespace cantorelle::smf
