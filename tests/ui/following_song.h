#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/smf_builder.h"

namespace cantorelle::testing {

// A format-1 Standard MIDI File for playing through: a conductor track with one tempo, then
// `tracks` note tracks, each sounding `chord` notes at every step (a sixteenth note, 24 ticks
// at division 96) for `steps` steps.
inline std::vector<uint8_t> FollowingSongBytes(int steps, int tracks, int chord,
                                               uint32_t microsecondsPerQuarter) {
  std::vector<Bytes> chunks{TrackChunk(Track().Tempo(0, microsecondsPerQuarter).End())};
  for (int t = 0; t < tracks; ++t) {
    const int channel = t % 16 == 9 ? 10 : t % 16;
    Track track;
    for (int s = 0; s < steps; ++s) {
      for (int k = 0; k < chord; ++k)
        track.NoteOn(0, channel, 48 + (t * 5 + s * 2 + k * 4) % 36, 80);
      // The chord is released after 24 ticks: the first note-off carries the delta.
      for (int k = 0; k < chord; ++k)
        track.NoteOff(k == 0 ? 24 : 0, channel, 48 + (t * 5 + s * 2 + k * 4) % 36);
    }
    chunks.push_back(TrackChunk(track.End()));
  }
  return MidiFile(chunks, 96);
}

}  // namespace cantorelle::testing
