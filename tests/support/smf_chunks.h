#pragma once

// The chunks of a Standard MIDI File as the tests read them back, apart from the program's own
// readers: each chunk's data after its tag and length, in file order, the last cut at the end
// of the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cantorelle::testing {

inline std::vector<std::span<const uint8_t>> ChunkBodies(std::span<const uint8_t> file) {
  std::vector<std::span<const uint8_t>> chunks;
  std::size_t at = 14;  // behind the header chunk
  while (at + 8 <= file.size()) {
    const std::size_t length = (std::size_t{file[at + 4]} << 24) |
                               (std::size_t{file[at + 5]} << 16) |
                               (std::size_t{file[at + 6]} << 8) | file[at + 7];
    const std::size_t begin = at + 8;
    const std::size_t end = begin + std::min(length, file.size() - begin);
    chunks.push_back(file.subspan(begin, end - begin));
    at = end;
  }
  return chunks;
}

}  // namespace cantorelle::testing
