#include "kar/kar_texts.h"

#include <algorithm>
#include <cstdio>

#include "model/text_codec.h"

namespace cantorelle::kar {
namespace {

// Length of the UTF-8 sequence that begins with this byte; 1 for a byte that begins none.
std::size_t SequenceLength(uint8_t lead) {
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  if (lead >= 0xE0) {
    return lead <= 0xEF ? 3 : 1;
  }
  return lead >= 0xC2 ? 2 : 1;
}

// The code point of one well-formed UTF-8 sequence; nullopt when it is not one.
std::optional<uint32_t> CodePoint(std::string_view sequence) {
  const auto lead = static_cast<uint8_t>(sequence[0]);
  if (sequence.size() == 1) {
    return lead < 0x80 ? std::optional<uint32_t>(lead) : std::nullopt;
  }
  if (SequenceLength(lead) != sequence.size()) {
    return std::nullopt;
  }
  uint32_t value = lead & (0x7F >> sequence.size());
  for (std::size_t i = 1; i < sequence.size(); ++i) {
    const auto next = static_cast<uint8_t>(sequence[i]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

std::string Describe(std::string_view sequence) {
  const auto code = CodePoint(sequence);
  if (!code) {
    return "a byte that is not UTF-8";
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*code));
  // Built by appending: GCC 12 at -O3 misreads the chained operator+ as an overlapping copy.
  std::string described;
  described.reserve(sequence.size() + sizeof hex + 4);
  described.append(1, '"').append(sequence).append("\" (").append(hex).append(1, ')');
  return described;
}

}  // namespace

std::string InvalidKaraokeMessage(std::string_view start, std::string_view path,
                                  std::string_view middle) {
  std::string message(start);
  message += UpperCasePath(path);
  message += middle;
  message += ".  It is not a valid Karaoke file.";
  return message;
}

EncodedText EncodeCp1252(std::string_view utf8) {
  EncodedText encoded;
  encoded.Bytes = Utf8ToCp1252(utf8);
  if (encoded.Bytes) {
    return encoded;
  }
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = std::min(SequenceLength(static_cast<uint8_t>(utf8[i])), utf8.size() - i);
    const std::string_view piece = utf8.substr(i, n);
    if (!Utf8ToCp1252(piece)) {
      encoded.Unstorable = Describe(piece);
      return encoded;
    }
    i += n;
  }
  encoded.Unstorable = "a byte that is not UTF-8";
  return encoded;
}

namespace {

bool IsMarker(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

EncodedText EncodeKarText(std::string_view utf8, std::string_view encoding) {
  if (encoding == "windows-1252") {
    return EncodeCp1252(utf8);
  }
  const std::string_view marker = !utf8.empty() && IsMarker(utf8.front()) ? utf8.substr(0, 1) : "";
  EncodedBytes rest = EncodeText(utf8.substr(marker.size()), encoding);
  EncodedText encoded;
  if (rest.Bytes) {
    encoded.Bytes = std::string(marker) + *rest.Bytes;
  } else {
    encoded.Unstorable = std::move(rest.Unstorable);
  }
  return encoded;
}

std::string KarTextDecoder::Lyric(std::string_view bytes) {
  if (bytes.empty() || !IsMarker(bytes.front())) {
    return decoder_.Decode(bytes);
  }
  return std::string(1, bytes.front()) + decoder_.Decode(bytes.substr(1));
}

}  // namespace cantorelle::kar
