/*
 * Encodes 16-bit PCM as WAV bytes: a fixed-size header built from the data length and format, and
 * samples appended as little-endian pairs.
 */
#include "platform/wav_writer.h"

#include <algorithm>

namespace cantorelle {
namespace {

// Writes into a header, little-endian as the RIFF format wants.
class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::span<uint8_t> out) : out_(out) {}
  // Emits the low byte first: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
  void Put(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out_[at_++] = static_cast<uint8_t>(value >> (8 * i));
  }
  void Tag(const char* tag) {
    for (int i = 0; i < 4; ++i)
      out_[at_++] = static_cast<uint8_t>(tag[i]);
  }

 private:
  std::span<uint8_t> out_;
  size_t at_ = 0;
};

}  // namespace

std::array<uint8_t, kWavHeaderBytes> EncodeWavHeader(uint64_t dataBytes, int channels,
                                                     int sampleRate) {
  // Capping the length keeps the RIFF size below, which is 36 more, within 32 bits.
  const auto data = static_cast<uint32_t>(std::min(dataBytes, kMaxWavDataBytes));
  // Bytes in one frame across the channels: stereo gives 4, and so 176400 bytes a second at 44100
  // Hz.
  const auto blockAlign = static_cast<uint32_t>(channels * 2);
  std::array<uint8_t, kWavHeaderBytes> header{};
  LittleEndianWriter w(header);
  w.Tag("RIFF");
  w.Put(static_cast<uint32_t>(kWavHeaderBytes - 8) + data, 4);
  w.Tag("WAVE");
  w.Tag("fmt ");
  w.Put(16, 4);
  w.Put(1, 2);  // PCM
  w.Put(static_cast<uint32_t>(channels), 2);
  w.Put(static_cast<uint32_t>(sampleRate), 4);
  w.Put(static_cast<uint32_t>(sampleRate) * blockAlign, 4);
  w.Put(blockAlign, 2);
  w.Put(16, 2);  // bits a sample
  w.Tag("data");
  w.Put(data, 4);
  return header;
}

void AppendWavSamples(std::span<const int16_t> interleaved, std::vector<uint8_t>& out) {
  out.reserve(out.size() + interleaved.size() * 2);
  for (int16_t sample : interleaved) {
    // Going through unsigned keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
    const auto bits = static_cast<uint16_t>(sample);
    out.push_back(static_cast<uint8_t>(bits));
    out.push_back(static_cast<uint8_t>(bits >> 8));
  }
}

}  // namespace cantorelle
