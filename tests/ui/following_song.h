#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cantorelle::testing {

// A format-1 Standard MIDI File for playing through: a conductor track with one tempo, then
// `tracks` note tracks, each sounding `chord` notes at every step (a sixteenth note, 24 ticks
// at division 96) for `steps` steps.
inline std::vector<uint8_t> FollowingSongBytes(int steps, int tracks, int chord,
                                               uint32_t microsecondsPerQuarter) {
  auto be32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<uint8_t>(v >> shift));
  };
  auto chunk = [&](std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& body) {
    file.insert(file.end(), id, id + 4);
    be32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
  };
  const auto trackCount = static_cast<uint16_t>(tracks + 1);
  std::vector<uint8_t> file;
  chunk(file, "MThd",
        {0, 1, static_cast<uint8_t>(trackCount >> 8), static_cast<uint8_t>(trackCount), 0, 96});
  chunk(file, "MTrk",
        {0, 0xFF, 0x51, 3, static_cast<uint8_t>(microsecondsPerQuarter >> 16),
         static_cast<uint8_t>(microsecondsPerQuarter >> 8),
         static_cast<uint8_t>(microsecondsPerQuarter), 0, 0xFF, 0x2F, 0});
  for (int t = 0; t < tracks; ++t) {
    const auto channel = static_cast<uint8_t>(t % 16 == 9 ? 10 : t % 16);
    std::vector<uint8_t> body;
    for (int s = 0; s < steps; ++s) {
      for (int k = 0; k < chord; ++k) {
        const auto pitch = static_cast<uint8_t>(48 + (t * 5 + s * 2 + k * 4) % 36);
        body.insert(body.end(), {0, static_cast<uint8_t>(0x90 | channel), pitch, 80});
      }
      // The chord is released after 24 ticks: the first note-off carries the delta.
      for (int k = 0; k < chord; ++k) {
        const auto pitch = static_cast<uint8_t>(48 + (t * 5 + s * 2 + k * 4) % 36);
        body.insert(body.end(), {static_cast<uint8_t>(k == 0 ? 24 : 0),
                                 static_cast<uint8_t>(0x80 | channel), pitch, 0});
      }
    }
    body.insert(body.end(), {0, 0xFF, 0x2F, 0});
    chunk(file, "MTrk", body);
  }
  return file;
}

}  // namespace cantorelle::testing
