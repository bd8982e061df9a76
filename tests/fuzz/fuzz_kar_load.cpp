// Feeds any bytes to the karaoke reader with a division and a song length taken from the input.
// The reader must give a layer with a grid of the asked size, or a failure with a whole karaoke
// message, or one without a message box of its own (whose text, if any, is the reason the load's
// generic message states).

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "kar/kar_reader.h"

namespace {

constexpr std::string_view kMessageEnd = ".  It is not a valid Karaoke file.";

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The whole input is the file, so that MIDI and karaoke files are good seeds as they are. The
  // division (0 included, which fails without a message) and the song length come from the last
  // byte and the size, which mutations change freely.
  static constexpr int32_t kDivisions[] = {0, 1, 3, 24, 90, 96, 120, 384, 480, 960, 32767};
  const uint8_t last = size > 0 ? data[size - 1] : 0;
  const int32_t division = kDivisions[last % std::size(kDivisions)];
  const int32_t length = static_cast<int32_t>((size * 31 + last) % 8192) - 1;
  const std::span<const uint8_t> bytes(data, size);

  const auto layer = cantorelle::LoadKarLyrics(bytes, "fuzz.kar", division, length);
  if (layer.Ok()) {
    Check(layer->Lyrics.size() == static_cast<std::size_t>(length + 1));
    Check(division > 0);
  } else {
    const std::string& message = layer.Message();
    Check(!cantorelle::HasMessage(layer.Error()) || message.ends_with(kMessageEnd));
    Check(layer.Kind() != cantorelle::ErrorKind::Unexplained || !message.ends_with(kMessageEnd));
    const std::string_view title = cantorelle::MessageTitle(layer.Kind());
    Check(title == "Cantorelle" || title == "Cantorelle Creator");
    // The title follows the kind, and the kind the reader's message.
    Check((layer.Kind() == cantorelle::ErrorKind::KaraokeHeader) ==
          message.starts_with("Missing MIDI Header Track in "));
  }
  return 0;
}
