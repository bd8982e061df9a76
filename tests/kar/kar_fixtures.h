#pragma once

// Small MIDI and karaoke files built byte by byte for the karaoke tests.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "tests/support/smf_builder.h"

namespace cantorelle::testing {

using ByteVector = Bytes;

inline ByteVector Cat(std::initializer_list<ByteVector> parts) {
  return Concat(parts);
}

// A header chunk of the given length (6 or more), format 1, the bytes past the six fields 0xEE.
inline ByteVector Header(uint16_t tracks, uint16_t division, uint32_t length = 6) {
  return HeaderChunk(1, tracks, division, length, 0xEE);
}

// A meta event; its length is a variable-length quantity (one byte under 128).
inline ByteVector Meta(uint32_t delta, uint8_t type, std::string_view text) {
  return Track().MetaText(delta, type, text).Events();
}
inline ByteVector Text(uint32_t delta, std::string_view text) {
  return Meta(delta, 0x01, text);
}
inline ByteVector EndOfTrack() {
  return Track().End().Events();
}

// A conductor track with a tempo and a time signature.
inline ByteVector ConductorTrack() {
  return TrackChunk(Track().Tempo(0, 500000).Meta(0, 0x58, {0x04, 0x02, 0x18, 0x08}).End());
}

// A note track: one note on channel 1 from tick 0 to the given tick.
inline ByteVector NoteTrack(uint8_t pitch, uint32_t ticks) {
  return TrackChunk(Track().NoteOn(0, 0, pitch, 0x64).NoteOff(ticks, 0, pitch, 0x40).End());
}

// A karaoke file: header, conductor, the information and lyric tracks from their events (the
// end-of-track events added), and one note track.
inline ByteVector KarFile(const ByteVector& infoEvents, const ByteVector& lyricEvents,
                          uint16_t division = 96) {
  return Cat({Header(4, division), ConductorTrack(), Chunk("MTrk", Cat({infoEvents, EndOfTrack()})),
              Chunk("MTrk", Cat({lyricEvents, EndOfTrack()})), NoteTrack(60, 384)});
}

}  // namespace cantorelle::testing
