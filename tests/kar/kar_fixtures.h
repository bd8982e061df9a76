#pragma once

// Small MIDI and karaoke files built byte by byte for the karaoke tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace cantorelle::testing {

using ByteVector = std::vector<uint8_t>;

inline ByteVector Str(std::string_view text) {
  return ByteVector(text.begin(), text.end());
}

inline ByteVector Cat(std::initializer_list<ByteVector> parts) {
  ByteVector out;
  for (const ByteVector& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

inline ByteVector U32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

inline ByteVector Vlq(uint32_t value) {
  ByteVector out{static_cast<uint8_t>(value & 0x7F)};
  for (value >>= 7; value > 0; value >>= 7) {
    out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  }
  return out;
}

// A chunk: tag, 4-byte length, data.
inline ByteVector Chunk(std::string_view tag, const ByteVector& data) {
  return Cat({Str(tag), U32(static_cast<uint32_t>(data.size())), data});
}

// A header chunk of the given length (6 or more), format 1.
inline ByteVector Header(uint16_t tracks, uint16_t division, uint32_t length = 6) {
  ByteVector data{0x00,
                  0x01,
                  static_cast<uint8_t>(tracks >> 8),
                  static_cast<uint8_t>(tracks),
                  static_cast<uint8_t>(division >> 8),
                  static_cast<uint8_t>(division)};
  data.resize(length, 0xEE);
  return Cat({Str("MThd"), U32(length), data});
}

// A meta event; its length is a variable-length quantity (one byte under 128).
inline ByteVector Meta(uint32_t delta, uint8_t type, std::string_view text) {
  return Cat({Vlq(delta), {0xFF, type}, Vlq(static_cast<uint32_t>(text.size())), Str(text)});
}
inline ByteVector Text(uint32_t delta, std::string_view text) {
  return Meta(delta, 0x01, text);
}
inline ByteVector EndOfTrack() {
  return {0x00, 0xFF, 0x2F, 0x00};
}

// A conductor track with a tempo and a time signature.
inline ByteVector ConductorTrack() {
  return Chunk("MTrk", Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                            {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
                            EndOfTrack()}));
}

// A note track: one note on channel 1 from tick 0 to the given tick.
inline ByteVector NoteTrack(uint8_t pitch, uint32_t ticks) {
  return Chunk("MTrk",
               Cat({{0x00, 0x90, pitch, 0x64}, Vlq(ticks), {0x80, pitch, 0x40}, EndOfTrack()}));
}

// A karaoke file: header, conductor, the information and lyric tracks from their events (the
// end-of-track events added), and one note track.
inline ByteVector KarFile(const ByteVector& infoEvents, const ByteVector& lyricEvents,
                          uint16_t division = 96) {
  return Cat({Header(4, division), ConductorTrack(), Chunk("MTrk", Cat({infoEvents, EndOfTrack()})),
              Chunk("MTrk", Cat({lyricEvents, EndOfTrack()})), NoteTrack(60, 384)});
}

}  // namespace cantorelle::testing
