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

// One note start of the melody, as the flow's alignment reads it: the notes that start on one
// step are one note start, which sounds from the first of them until the last of them ends.
struct MelodyNote {
  int32_t Step = 0;
  int64_t StartTick = 0;
  int64_t EndTick = 0;  // the latest end of the notes that start on this step
  uint8_t Pitch = 0;    // the highest of them: the sung line lies on top of a chord
};

// The note starts of track `track` (one-based), ascending by step; empty for a track number
// outside the song or a song without a division.
std::vector<MelodyNote> MelodyNotes(const Song& song, int32_t track);

// One line of the Melody Track choice.
struct MelodyTrackChoice {
  int32_t Number = 0;  // one-based, the score's track number
  std::string Name;    // the track-name text, empty when none
  int32_t NoteCount = 0;
};

std::vector<MelodyTrackChoice> MelodyTrackChoices(const Song& song);

// The melody pick: every track is scored for how much it looks like a sung line (see
// ScoreMelodyTrack) and the best one is taken. A track of drums only scores 0.
struct MelodyPick {
  int32_t Track = 0;           // one-based; 0 only when no track has a note outside channel 10
  bool Guess = false;          // no track scored well: the best was taken all the same
  std::vector<double> Scores;  // Scores[t - 1] of track t, 0 to 1.5
};

// A singer's range, as melody tracks write it: C3 to E6.
inline constexpr int32_t kMelodyLowestPitch = 48;
inline constexpr int32_t kMelodyHighestPitch = 88;

// Below this score the pick is a guess.
inline constexpr double kMelodyWellScored = 0.6;

// How much track `track` (one-based) looks like the sung line, from 0 to 1 by its notes
// outside channel 10 (one note at a time, in a singer's range, moving mostly by step, with the
// density of note starts of a sung line and rests between phrases), plus 0.5 when its name
// says so (vocal, voice, vox, melody, sing, lyric, words or solo, in any case) unless every
// track with notes carries the same name.
double ScoreMelodyTrack(const Song& song, int32_t track);

MelodyPick PickMelody(const Song& song);

// The track PickMelody takes.
int32_t PickMelodyTrack(const Song& song);

// The best-scoring track with notes outside channel 10 that is not one of taken (a duet's next
// singer); PickMelodyTrack when every such track is taken, 0 when the song has none.
int32_t PickMelodyTrackBesides(const Song& song, const std::vector<int32_t>& taken);

// The melody track of every singer of the song, in singer order: the first singer's is first
// (0: the one their part names when it is a track of the song, else PickMelodyTrack); each
// other's is the one their part names, else the best-scoring track no singer before them has.
std::vector<int32_t> SingersMelodyTracks(const Song& song, int32_t first = 0);

}  // namespace cantorelle
