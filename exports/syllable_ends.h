#pragma once

// When each syllable's sung note ends: the exports' wipes and note lengths stop there, so that a
// rest before the next syllable stays a rest.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "exports/timed_lines.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

// A syllable without a melody note sounding at its step is sung for at most a quarter note.
inline constexpr int32_t kFreeSyllableSteps = 4;

// The melody note that sounds at a step: the latest note that begins in the step or earlier and
// either begins in the step or still holds when the step begins.
class MelodyNotes {
 public:
  // track: the melody track's notes, nullptr for none.
  MelodyNotes(const TrackNotes* track, const TempoMap& tempo) : tempo_(tempo) {
    if (track != nullptr) {
      notes_ = &track->Notes;
      for (const NoteEvent& note : *notes_) {
        longest_ = std::max(longest_, note.Duration);
      }
    }
  }

  const NoteEvent* SoundingAt(int32_t step) const {
    if (notes_ == nullptr) {
      return nullptr;
    }
    const int64_t stepTick = tempo_.StepTick(step);
    // A tick t lies in step t * 4 / Division: the notes before `end` begin in the step or earlier.
    const int64_t nextTick = (int64_t{step + 1} * tempo_.Division() + 3) / 4;
    auto end = std::lower_bound(notes_->begin(), notes_->end(), nextTick,
                                [](const NoteEvent& n, int64_t t) { return n.StartTick < t; });
    for (auto it = end; it != notes_->begin();) {
      --it;
      if (int64_t{it->StartTick} * 4 / tempo_.Division() < step &&
          int64_t{it->StartTick} + longest_ <= stepTick) {
        break;  // neither this note nor any earlier one can still hold
      }
      const bool beginsInStep = int64_t{it->StartTick} * 4 / tempo_.Division() == step;
      if (beginsInStep || int64_t{it->StartTick} + it->Duration > stepTick) {
        return &*it;
      }
    }
    return nullptr;
  }

 private:
  const TempoMap& tempo_;
  const std::vector<NoteEvent>* notes_ = nullptr;
  int32_t longest_ = 0;
};

// The end, in seconds, of each syllable of the lines (in the lines' shape): the end of the
// melody note sounding at its step (the melody of the line's first singer; 0 or a track the
// song lacks for none), a quarter note after its start where none sounds, and never after the
// next syllable of the same singers begins (the next line of one of them, in a duet).
std::vector<std::vector<double>> SyllableEnds(const std::vector<TimedLine>& lines, const Song& song,
                                              const TempoMap& tempo,
                                              const SingerMelodies& melodies);

}  // namespace cantorelle::exports
