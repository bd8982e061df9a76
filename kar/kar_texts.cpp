/*
 * Settles which encoding a karaoke file's texts are in and carries lyrics across it both ways.
 * Reader and writer feed their texts to the same guess, so the writer can tell when an "@E" text
 * is needed. Encoding and decoding both set a leading marker aside, which keeps the kept bytes
 * comparable.
 */
#include "kar/kar_texts.h"

#include "model/text_codec.h"

namespace cantorelle::kar {
namespace {

bool IsMarker(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::optional<std::string_view> EncodingOfMark(std::string_view text) {
  if (!text.starts_with(kEncodingTag)) {
    return std::nullopt;
  }
  return ListedEncoding(text.substr(kEncodingTag.size()));
}

void UnmarkedEncoding::See(std::string_view text) {
  // One malformed text settles the guess for good: C3 A9 alone gives UTF-8, but a later text with
  // a lone E9 turns it to windows-1252.
  if (!valid_) {
    return;
  }
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 0x7F) {
      high_ = true;
      valid_ = IsValidUtf8(text);
      return;
    }
  }
}

bool EncodingMarkNeeded(std::string_view encoding, const UnmarkedEncoding& texts) {
  return encoding != texts.Encoding() || encoding != "windows-1252";
}

std::string InvalidKaraokeMessage(std::string_view start, std::string_view path,
                                  std::string_view middle) {
  std::string message(start);
  message += UpperCasePath(path);
  message += middle;
  message += ".  It is not a valid Karaoke file.";
  return message;
}

EncodedBytes EncodeKarText(std::string_view utf8, std::string_view encoding,
                           const KeptBytes* kept) {
  const std::string_view marker = !utf8.empty() && IsMarker(utf8.front()) ? utf8.substr(0, 1) : "";
  EncodedBytes encoded = EncodeText(utf8.substr(marker.size()), encoding, kept);
  // A failed encoding passes through unchanged, keeping its description of the unstorable
  // character.
  if (encoded.Bytes && !marker.empty()) {
    // Built by appending: GCC 12 at -O3 misreads an insert at the front as an overlapping copy.
    std::string bytes;
    bytes.reserve(marker.size() + encoded.Bytes->size());
    bytes.append(marker).append(*encoded.Bytes);
    encoded.Bytes = std::move(bytes);
  }
  return encoded;
}

std::string KarTextDecoder::Lyric(std::string_view bytes) {
  if (bytes.empty() || !IsMarker(bytes.front())) {
    return decoder_.Decode(bytes, keep_);
  }
  // The marker bypasses the decoder, so a double-byte encoding cannot pair it with the next byte.
  std::string text(1, bytes.front());
  text.append(decoder_.Decode(bytes.substr(1), keep_));
  return text;
}

}  // namespace cantorelle::kar
