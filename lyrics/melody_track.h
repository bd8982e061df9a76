#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/song.h"

namespace cantorelle {

// The melody: the track whose note starts receive the syllables. A note's step is
// StartTick * 4 / Division, as the score draws it; the notes that start on one step (a chord)
// are one note start.

// The distinct steps on which notes of track `track` (one-based) start, ascending; empty for a
// track number outside the song.
std::vector<int32_t> MelodySteps(const Song& song, int32_t track);

// One line of the Melody Track choice.
struct MelodyTrackChoice {
  int32_t Number = 0;  // one-based, the score's track number
  std::string Name;    // the track-name text, empty when none
  int32_t NoteCount = 0;
};

std::vector<MelodyTrackChoice> MelodyTrackChoices(const Song& song);

// The thresholds of the pick by the notes (see PickMelodyTrack).
inline constexpr int32_t kMelodyLowestPitch = 48;   // C3
inline constexpr int32_t kMelodyHighestPitch = 84;  // C6
inline constexpr double kMelodyInRangeShare = 0.8;  // "mostly": at least 80 % of the notes
inline constexpr double kMelodyOverlapShare = 0.1;  // "rarely": at most 10 % of the notes

// The track the editor takes for the melody when a song loads, one-based; 0 when no track fits.
//  1. The first track with notes whose name contains "vocal", "voice", "vox", "melody",
//     "lead", "sing", "lyric" or "words", in any case.
//  2. Else, of the tracks whose notes outside MIDI channel 10 (the drums) rarely overlap and
//     mostly lie between C3 and C6, the one with the most note starts (the first on a tie).
//     Only the notes outside channel 10 count. A note overlaps when it starts while an earlier
//     note of the track still sounds, by more than a 32nd note (legato playing leaves the
//     previous note sounding a little into the next one); the notes of a chord overlap each
//     other. "Rarely" is at most 10 % of the notes, "mostly" at least 80 % within MIDI notes
//     48 to 84.
int32_t PickMelodyTrack(const Song& song);

}  // namespace cantorelle
