#pragma once

// The chunks of a Standard MIDI File as the import finds them, damage included.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace cantorelle::songimport {

struct SmfHeader {
  int32_t Format = 0;
  int32_t DeclaredTracks = 0;  // the header's count of chunks
  int32_t Division = 0;        // ticks per quarter note
  uint64_t FirstChunk = 0;     // offset of the first chunk behind the header
};

// The header, or a message naming the file for one the import cannot take: no "MThd" header,
// a header cut short, format 2 or an unknown format, a time-code division or a division of 0.
Result<SmfHeader> ReadSmfHeader(std::span<const uint8_t> bytes, std::string_view path);

// The bodies of the "MTrk" chunks in file order. A chunk length that runs past the end of the
// file gives a body to the end of the file, or to the end-of-track event when another "MTrk"
// chunk follows it; unknown chunks are skipped; bytes that are no chunk are searched for the
// next "MTrk" tag, or ignored at the end. Each repair is added to `repairs`.
std::vector<std::span<const uint8_t>> FindTracks(std::span<const uint8_t> bytes,
                                                 uint64_t firstChunk,
                                                 std::vector<std::string>& repairs);

}  // namespace cantorelle::songimport
