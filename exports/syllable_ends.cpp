/*
 * Works out ends line by line: the line's first singer picks a melody track, that track's note
 * finder gives the note under each syllable, and the tempo map turns its end into seconds. The
 * start of the following syllable then cuts that time short. Lines must come in time order, each
 * with at least one syllable.
 */
#include "exports/syllable_ends.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace cantorelle::exports {
namespace {

// The first syllable of the next line that one of a line's singers sings, or none.
const TimedSyllable* NextLineStart(const std::vector<TimedLine>& lines, std::size_t l) {
  for (std::size_t next = l + 1; next < lines.size(); ++next) {
    // Singers are bit masks: after a line of 0b01, a line of 0b10 is skipped and one of 0b11
    // matches.
    if ((lines[next].Singers & lines[l].Singers) != 0) {
      return &lines[next].Syllables.front();
    }
  }
  return nullptr;
}

}  // namespace

std::vector<std::vector<double>> SyllableEnds(const std::vector<TimedLine>& lines, const Song& song,
                                              const TempoMap& tempo,
                                              const SingerMelodies& melodies) {
  // One note finder a melody track, made when a line first needs it.
  std::map<int32_t, MelodyNotes> melodyOf;
  const auto melodyFor = [&](const TimedLine& line) -> const MelodyNotes& {
    const int32_t track = melodies.Of(song, FirstSinger(line.Singers));
    const bool hasTrack = track >= 1 && track <= static_cast<int32_t>(song.Tracks.size());
    // All lines without a usable track share key 0, whose finder has no notes.
    const int32_t key = hasTrack ? track : 0;
    auto found = melodyOf.find(key);
    if (found == melodyOf.end()) {
      found = melodyOf
                  .emplace(std::piecewise_construct, std::forward_as_tuple(key),
                           std::forward_as_tuple(
                               hasTrack ? &song.Tracks[static_cast<std::size_t>(key - 1)] : nullptr,
                               tempo))
                  .first;
    }
    // Map references survive later insertions, so the caller may keep this one.
    return found->second;
  };
  std::vector<std::vector<double>> ends(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::vector<TimedSyllable>& syllables = lines[l].Syllables;
    const MelodyNotes& melody = melodyFor(lines[l]);
    const TimedSyllable* nextLine = NextLineStart(lines, l);
    for (std::size_t s = 0; s < syllables.size(); ++s) {
      const TimedSyllable& syllable = syllables[s];
      // Syllables may share a held note: with a note from 1.0 to 3.0 s and syllables at 1.0 and
      // 2.0, the ends are 2.0 and 3.0.
      const NoteEvent* sounding = melody.SoundingAt(syllable.Step);
      double end = sounding != nullptr
                       ? tempo.SecondsAtTick(double(sounding->StartTick) + sounding->Duration)
                       : tempo.SecondsAtStep(syllable.Step + kFreeSyllableSteps);
      const TimedSyllable* next = s + 1 < syllables.size() ? &syllables[s + 1] : nextLine;
      if (next != nullptr) {
        end = std::min(end, next->Seconds);
      }
      // Keeps a length from going negative when the next start is earlier than this one.
      ends[l].push_back(std::max(end, syllable.Seconds));
    }
  }
  return ends;
}

}  // namespace cantorelle::exports
