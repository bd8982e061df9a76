#pragma once

#include <cstdint>

// The number of notes the note passes have examined. Only the playback benchmark counts them: it
// compiles the passes with CANTORELLE_COUNT_SCANS defined. Everywhere else the count is a no-op.
namespace cantorelle::scan_counter {

#ifdef CANTORELLE_COUNT_SCANS
inline int64_t notesExamined = 0;
inline void CountNoteExamined() {
  ++notesExamined;
}
#else
inline void CountNoteExamined() {}
#endif

}  // namespace cantorelle::scan_counter
