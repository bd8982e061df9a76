/*
 * Counts the note events portSMF finds across all tracks of a file, or gives -1 when its reader
 * reports an error.
 */
#include "bench/midi_load/portsmf_read.h"

// allegro.h uses memcpy without including its header.
#include <cstring>

#include <allegro.h>

namespace cantorelle::bench {

int64_t ReadWithPortSmf(const std::string& path) {
  // true selects Standard MIDI File input instead of Allegro text.
  Alg_seq seq(path.c_str(), true);
  if (seq.get_read_error() != alg_no_error) {
    return -1;
  }
  int64_t notes = 0;
  for (int t = 0; t < seq.tracks(); ++t) {
    Alg_track* track = seq.track(t);
    for (long i = 0; i < track->length(); ++i) {
      if ((*track)[i]->is_note()) {
        ++notes;
      }
    }
  }
  return notes;
}

}  // namespace cantorelle::bench
