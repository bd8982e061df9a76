#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/result.h"
#include "model/song.h"

namespace cantorelle {

// The MIDI layer of a song as LoadMidiFile reads it from a format-1 file.
struct MidiLayer {
  int32_t TrackCount = 0;
  int32_t Division = 0;
  std::vector<TrackNotes> Tracks;  // TrackCount tracks, with their chunks' extents
  int32_t Length = 0;              // song length in steps (SongLengthSteps of the same bytes)
};

// Reads the note tracks of a format-1 Standard MIDI File, or the MIDI layer of a karaoke file
// (sourceIsKar: the two chunks behind the conductor track are the karaoke tracks and are
// skipped). path is the file's name as the user chose it; it appears, in upper case, in the
// reader's own messages. Total: any bytes give a layer or a failure, never a read outside them.
Result<MidiLayer> LoadMidiFile(std::span<const uint8_t> bytes, std::string_view path,
                               bool sourceIsKar);

// Reserves room for `count` notes, as the reader does for a track: a large room is asked for
// in huge pages, so that a big song's notes cost few page faults. Only the pages the notes fill
// are ever touched.
void ReserveNotes(std::vector<NoteEvent>& notes, std::size_t count);

}  // namespace cantorelle
