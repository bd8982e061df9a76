#pragma once

// The bounded reading of a Standard MIDI File's bytes, shared by every walk of the program: the
// note reader, the song-length walker, the playback reader, the karaoke reader and writer and
// the import. Nothing here reads a byte outside the bytes it is given.
//
// Big-endian fields are read at zero-based offsets, each only when all of its bytes lie inside
// the file. Offsets are 64-bit so that an offset computed from a 32-bit length can never wrap.
//
// A variable-length quantity has seven bits a byte, most significant group first, bit 7 set on
// every byte but the last. The one rule for all walks:
//  - any number of bytes (leading 0x80 bytes add nothing);
//  - the quantity is read up to its last byte; when the bytes end before it, it is cut short,
//    whatever its value so far;
//  - a quantity read whole whose value lies above 0x7FFFFFFF (the signed 32-bit range that the
//    tick arithmetic allows) is too large, given as kTooLarge.
// What a walk does with a quantity cut short or too large is the walk's own rule.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace cantorelle::smf {

// True when the n bytes at offset all lie inside the buffer.
inline bool HasBytes(std::span<const uint8_t> bytes, uint64_t offset, uint64_t n) {
  return offset <= bytes.size() && n <= bytes.size() - offset;
}

inline bool HasTag(std::span<const uint8_t> bytes, uint64_t offset, std::string_view tag) {
  if (!HasBytes(bytes, offset, tag.size())) {
    return false;
  }
  for (std::size_t i = 0; i < tag.size(); ++i) {
    if (bytes[offset + i] != static_cast<uint8_t>(tag[i])) {
      return false;
    }
  }
  return true;
}

// A big-endian number of n bytes (1 to 4) at p, all of which the caller has checked.
inline uint32_t BigEndianAt(const uint8_t* p, std::size_t n) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    value = (value << 8) | p[i];
  }
  return value;
}

inline std::optional<uint32_t> ReadU32(std::span<const uint8_t> bytes, uint64_t offset) {
  if (!HasBytes(bytes, offset, 4)) {
    return std::nullopt;
  }
  return BigEndianAt(bytes.data() + offset, 4);
}

inline std::optional<uint32_t> ReadU24(std::span<const uint8_t> bytes, uint64_t offset) {
  if (!HasBytes(bytes, offset, 3)) {
    return std::nullopt;
  }
  return BigEndianAt(bytes.data() + offset, 3);
}

inline std::optional<uint16_t> ReadU16(std::span<const uint8_t> bytes, uint64_t offset) {
  if (!HasBytes(bytes, offset, 2)) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(BigEndianAt(bytes.data() + offset, 2));
}

inline constexpr uint32_t kTooLarge = 0x80000000u;  // any quantity above the signed 32-bit range

// The quantity of more than two bytes, or at the last byte before `end`: see ReadVlq.
inline const uint8_t* ReadLongVlq(const uint8_t* p, const uint8_t* end, uint32_t& value) {
  uint32_t v = 0;
  while (p < end) {
    const uint8_t b = *p++;
    // Below 2^24 the next group keeps the value within 0x7FFFFFFF; from there on it is too large.
    v = v < (1u << 24) ? (v << 7) | (b & 0x7Fu) : kTooLarge;
    if (b < 0x80) {
      value = v;
      return p;
    }
  }
  return nullptr;
}

// The fast path of the rule, for the walks that run it for every event of a file: true when
// the quantity at p has one or two bytes and a second byte lies before `end` (nearly every
// delta time). ReadShortVlq then decodes it without a branch on its length, and can be neither
// cut short nor too large.
[[gnu::always_inline]] inline bool IsShortVlq(const uint8_t* p, const uint8_t* end) {
  return end - p >= 2 && ((p[0] & p[1]) & 0x80) == 0;
}

[[gnu::always_inline]] inline const uint8_t* ReadShortVlq(const uint8_t* p, uint32_t& value) {
  const uint32_t two = p[0] >> 7;
  value = two != 0 ? ((p[0] & 0x7Fu) << 7) | p[1] : p[0];
  return p + 1 + two;
}

// Reads the variable-length quantity at p, by the rule above. Returns the byte behind it, or
// nullptr when it is cut short by `end`; a value too large is given as kTooLarge.
[[gnu::always_inline]] inline const uint8_t* ReadVlq(const uint8_t* p, const uint8_t* end,
                                                     uint32_t& value) {
  return IsShortVlq(p, end) ? ReadShortVlq(p, value) : ReadLongVlq(p, end, value);
}

enum class VlqStatus : uint8_t { Ok, CutShort, TooLarge };

struct Vlq {
  VlqStatus Status = VlqStatus::Ok;
  uint32_t Value = 0;  // kTooLarge when Status is TooLarge
  uint64_t Next = 0;   // offset of the byte behind the quantity (when Status is not CutShort)
};

// The quantity at an offset, by the same rule, for the walks that count in offsets.
inline Vlq ReadVlqAt(std::span<const uint8_t> bytes, uint64_t offset) {
  Vlq vlq;
  if (offset >= bytes.size()) {
    vlq.Status = VlqStatus::CutShort;
    return vlq;
  }
  const uint8_t* const begin = bytes.data();
  const uint8_t* const behind = ReadVlq(begin + offset, begin + bytes.size(), vlq.Value);
  if (behind == nullptr) {
    vlq.Status = VlqStatus::CutShort;
    return vlq;
  }
  vlq.Next = static_cast<uint64_t>(behind - begin);
  vlq.Status = vlq.Value == kTooLarge ? VlqStatus::TooLarge : VlqStatus::Ok;
  return vlq;
}

}  // namespace cantorelle::smf
