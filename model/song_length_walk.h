#pragma once

#include <cstdint>
#include <span>

namespace cantorelle::smf {

// A note track as the MIDI reader walked it: the song-length walk takes its end tick from here
// instead of walking the chunk again, whenever its own walk of that chunk would read the very
// same bytes with the same running status.
struct WalkedTrack {
  uint64_t Offset = 0;      // the chunk's "MTrk" tag
  uint64_t LengthByte = 0;  // the end-of-track event's length byte, which is never read
  uint8_t EntryStatus = 0;  // running status at the first event
  uint8_t ExitStatus = 0;   // running status at the end-of-track event
  int64_t EndTick = 0;
};

// SongLengthSteps, with the end ticks of the chunks in `walked` (in file order) taken as given.
int32_t SongLengthWithWalkedTracks(std::span<const uint8_t> bytes,
                                   std::span<const WalkedTrack> walked);

}  // namespace cantorelle::smf
