#include "exports/syllable_ends.h"

#include <algorithm>

namespace cantorelle::exports {

std::vector<std::vector<double>> SyllableEnds(const std::vector<TimedLine>& lines, const Song& song,
                                              const TempoMap& tempo, int32_t melodyTrack) {
  const bool hasTrack =
      melodyTrack >= 1 && melodyTrack <= static_cast<int32_t>(song.Tracks.size());
  const MelodyNotes melody(
      hasTrack ? &song.Tracks[static_cast<std::size_t>(melodyTrack - 1)] : nullptr, tempo);
  std::vector<std::vector<double>> ends(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::vector<TimedSyllable>& syllables = lines[l].Syllables;
    for (std::size_t s = 0; s < syllables.size(); ++s) {
      const TimedSyllable& syllable = syllables[s];
      const NoteEvent* sounding = melody.SoundingAt(syllable.Step);
      double end = sounding != nullptr
                       ? tempo.SecondsAtTick(double(sounding->StartTick) + sounding->Duration)
                       : tempo.SecondsAtStep(syllable.Step + kFreeSyllableSteps);
      const TimedSyllable* next = s + 1 < syllables.size() ? &syllables[s + 1]
                                  : l + 1 < lines.size()   ? &lines[l + 1].Syllables.front()
                                                           : nullptr;
      if (next != nullptr) {
        end = std::min(end, next->Seconds);
      }
      ends[l].push_back(std::max(end, syllable.Seconds));
    }
  }
  return ends;
}

}  // namespace cantorelle::exports
