#include "model/song_length.h"

#include <algorithm>
#include <limits>

#include "model/byte_reader.h"
#include "model/event_walk.h"
#include "model/song_length_walk.h"

namespace cantorelle {

namespace smf {

namespace {

int32_t TicksToSteps(int64_t ticks, int64_t division) {
  // ticks * 4 / division, written so that the product cannot overflow.
  const int64_t steps = ticks / division * 4 + ticks % division * 4 / division;
  return static_cast<int32_t>(std::min<int64_t>(steps, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Every chunk is walked by its stated length (a length running past the end of the file stops at
// the end). Running status goes on from one track chunk to the next, as the note reader keeps
// it: a standard file starts every track with a status byte, so this matters only for a chunk
// that begins under running status.
int32_t SongLengthWithWalkedTracks(std::span<const uint8_t> bytes,
                                   std::span<const WalkedTrack> walked) {
  if (!HasTag(bytes, 0, "MThd")) {
    return 0;
  }
  const auto headerLength = ReadU32(bytes, 4);
  const auto division = ReadU16(bytes, 12);
  if (!headerLength || !division || *division == 0 || (*division & 0x8000) != 0) {
    return 0;
  }
  const uint64_t size = bytes.size();
  uint64_t pos = 8 + uint64_t{*headerLength};
  uint8_t running = 0;
  int64_t maxTick = 0;
  std::size_t k = 0;
  while (pos <= size && size - pos >= 8) {
    const uint64_t length = *ReadU32(bytes, pos + 4);
    const uint64_t bodyEnd = std::min(pos + 8 + length, size);
    if (HasTag(bytes, pos, "MTrk")) {
      while (k < walked.size() && walked[k].Offset < pos) {
        ++k;
      }
      if (k < walked.size() && walked[k].Offset == pos && walked[k].EntryStatus == running &&
          walked[k].LengthByte <= bodyEnd) {
        maxTick = std::max(maxTick, walked[k].EndTick);
        running = walked[k].ExitStatus;
      } else {
        WalkCursor c{bytes.data() + pos + 8, bytes.data() + bodyEnd, running, 0};
        IgnoreEvents ignore;
        WalkTrack<false>(c, ignore);
        maxTick = std::max(maxTick, c.tick);
        running = c.running;
      }
    }
    pos += 8 + length;
  }
  return TicksToSteps(maxTick, *division);
}

}  // namespace smf

int32_t StepsOfTicks(int64_t ticks, int64_t division) {
  return smf::TicksToSteps(ticks, division);
}

int32_t SongLengthSteps(std::span<const uint8_t> bytes) {
  return smf::SongLengthWithWalkedTracks(bytes, {});
}

}  // namespace cantorelle
