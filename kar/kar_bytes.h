#pragma once

// Bounded reading and writing of the pieces of a Standard MIDI File that the karaoke reader and
// writer need: tags, 32-bit big-endian numbers and variable-length quantities. Offsets are
// 0-based and 64-bit, so no sum of a position and a 32-bit length can wrap.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cantorelle::kar {

using Bytes = std::span<const uint8_t>;

// True when the n bytes at pos all lie inside the buffer.
inline bool Has(Bytes bytes, uint64_t pos, uint64_t n) {
  return pos <= bytes.size() && n <= bytes.size() - pos;
}

// True when the four bytes at pos are the tag; a tag that runs past the end is missing.
inline bool TagAt(Bytes bytes, uint64_t pos, std::string_view tag) {
  if (!Has(bytes, pos, tag.size())) {
    return false;
  }
  for (std::size_t i = 0; i < tag.size(); ++i) {
    if (bytes[pos + i] != static_cast<uint8_t>(tag[i])) {
      return false;
    }
  }
  return true;
}

inline std::optional<uint32_t> U32At(Bytes bytes, uint64_t pos) {
  if (!Has(bytes, pos, 4)) {
    return std::nullopt;
  }
  return (uint32_t{bytes[pos]} << 24) | (uint32_t{bytes[pos + 1]} << 16) |
         (uint32_t{bytes[pos + 2]} << 8) | uint32_t{bytes[pos + 3]};
}

inline std::optional<uint16_t> U16At(Bytes bytes, uint64_t pos) {
  if (!Has(bytes, pos, 2)) {
    return std::nullopt;
  }
  return static_cast<uint16_t>((bytes[pos] << 8) | bytes[pos + 1]);
}

enum class VlqStatus { Ok, PastEnd, TooLarge };

struct Vlq {
  VlqStatus Status = VlqStatus::Ok;
  int64_t Value = 0;
  uint64_t Last = 0;  // offset of the quantity's last byte (the first without bit 7)
};

// Reads a variable-length quantity from pos on: seven bits a byte, most significant group
// first, bit 7 set on every byte but the last, with no limit on the number of bytes. A value
// that does not fit in a signed 32-bit number is TooLarge.
inline Vlq ReadVlq(Bytes bytes, uint64_t pos) {
  Vlq vlq;
  for (;; ++pos) {
    if (pos >= bytes.size()) {
      vlq.Status = VlqStatus::PastEnd;
      return vlq;
    }
    const uint8_t b = bytes[pos];
    vlq.Value = vlq.Value * 128 + (b & 0x7F);
    if (vlq.Value > std::numeric_limits<int32_t>::max()) {
      vlq.Status = VlqStatus::TooLarge;
      return vlq;
    }
    if ((b & 0x80) == 0) {
      vlq.Last = pos;
      return vlq;
    }
  }
}

// Appends a variable-length quantity: the same bytes as the classic routine that builds the
// groups in a buffer (0 -> 00, 127 -> 7F, 128 -> 81 00, 480 -> 83 60, 16384 -> 81 80 00).
inline void AppendVlq(std::vector<uint8_t>& out, uint64_t value) {
  uint8_t groups[10];
  int count = 0;
  groups[count++] = static_cast<uint8_t>(value & 0x7F);
  for (value >>= 7; value > 0; value >>= 7) {
    groups[count++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
  }
  while (count > 0) {
    out.push_back(groups[--count]);
  }
}

inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

inline void AppendText(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace cantorelle::kar
