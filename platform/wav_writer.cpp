#include "platform/wav_writer.h"

#include <fstream>

namespace cantorelle {
namespace {

// Writes into a buffer sized in advance, little-endian as the RIFF format wants.
class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out_[at_++] = static_cast<uint8_t>(value >> (8 * i));
  }
  void Tag(const char* tag) {
    for (int i = 0; i < 4; ++i)
      out_[at_++] = static_cast<uint8_t>(tag[i]);
  }

 private:
  std::vector<uint8_t>& out_;
  size_t at_ = 0;
};

}  // namespace

std::vector<uint8_t> EncodeWav(std::span<const int16_t> interleaved, int channels, int sampleRate) {
  const auto dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
  const auto blockAlign = static_cast<uint32_t>(channels * 2);
  std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
  LittleEndianWriter w(out);
  w.Tag("RIFF");
  w.Put(36 + dataBytes, 4);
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
  w.Put(dataBytes, 4);
  for (int16_t sample : interleaved)
    w.Put(static_cast<uint16_t>(sample), 2);
  return out;
}

bool WriteWavFile(const std::string& path, std::span<const int16_t> interleaved, int channels,
                  int sampleRate) {
  const std::vector<uint8_t> bytes = EncodeWav(interleaved, channels, sampleRate);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file)
    return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

}  // namespace cantorelle
