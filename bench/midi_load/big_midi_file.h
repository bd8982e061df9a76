#pragma once

#include <cstdint>
#include <vector>

namespace cantorelle::bench {

// A large format-1 Standard MIDI File for load measurements: a conductor track with tempo
// changes, then noteTracks note tracks of notesPerTrack notes each, written the compact way
// real files are: note-ons and their velocity-0 note-ons under running status, an explicit
// note-off now and then, one- and two-byte delta times, and text, tempo and system-exclusive
// events sprinkled through (each followed by an explicit status, as readers that cancel running
// status at such events expect). Division 480; a note each sixteenth.
std::vector<uint8_t> MakeBigMidiFile(int noteTracks, int notesPerTrack);

}  // namespace cantorelle::bench
