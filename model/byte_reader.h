#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace cantorelle::smf {

// Big-endian fields of a MIDI file at zero-based offsets, each read only when all of its bytes
// lie inside the file. Offsets are 64-bit so that an offset computed from a 32-bit length can
// never wrap around.

inline bool HasTag(std::span<const uint8_t> bytes, uint64_t offset, std::string_view tag) {
  if (offset > bytes.size() || bytes.size() - offset < tag.size()) {
    return false;
  }
  for (std::size_t i = 0; i < tag.size(); ++i) {
    if (bytes[offset + i] != static_cast<uint8_t>(tag[i])) {
      return false;
    }
  }
  return true;
}

inline std::optional<uint32_t> ReadU32(std::span<const uint8_t> bytes, uint64_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) {
    return std::nullopt;
  }
  const uint8_t* p = bytes.data() + offset;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline std::optional<uint16_t> ReadU16(std::span<const uint8_t> bytes, uint64_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) {
    return std::nullopt;
  }
  const uint8_t* p = bytes.data() + offset;
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace cantorelle::smf
