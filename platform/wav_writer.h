#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace cantorelle {

// A RIFF WAVE file of 16-bit PCM: "RIFF" size "WAVE", a 16-byte "fmt " chunk, a "data" chunk.
// The sizes in the header are 32-bit, so the data chunk holds at most kMaxWavDataBytes.
inline constexpr std::size_t kWavHeaderBytes = 44;
inline constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - (kWavHeaderBytes - 8);

// The header of a file whose data chunk holds dataBytes (at most kMaxWavDataBytes).
std::array<uint8_t, kWavHeaderBytes> EncodeWavHeader(uint64_t dataBytes, int channels,
                                                     int sampleRate);
// The samples as the data chunk holds them, little-endian, appended to out.
void AppendWavSamples(std::span<const int16_t> interleaved, std::vector<uint8_t>& out);

}  // namespace cantorelle
