#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace cantorelle {

// A RIFF WAVE file of 16-bit PCM: "RIFF" size "WAVE", a 16-byte "fmt " chunk, a "data" chunk.
std::vector<uint8_t> EncodeWav(std::span<const int16_t> interleaved, int channels, int sampleRate);
// Writes the file; false when it cannot be written.
bool WriteWavFile(const std::string& path, std::span<const int16_t> interleaved, int channels,
                  int sampleRate);

}  // namespace cantorelle
