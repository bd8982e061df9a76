#pragma once

// The singers of a song. A song has one to four; each has a name, a colour and a melody track,
// and a lyric lane: a lyric a step, as the song's one lane is when it has one singer. The first
// singer's lane is Song::Lyrics (with its edit cursor), so a song of one singer is exactly the
// song it always was; the lanes of the others are Song::MoreLanes, each with a text for every
// step of Song::Lyrics. A step may hold lyrics of several singers: they sing it together.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/song.h"

namespace cantorelle {

inline constexpr int32_t kMaxSingers = 4;

// The default colours, 0xRRGGBB, of singers 1 to 4: each reads on the preview's dark blue and
// on white paper. Lines that two or more singers sing together take kTogetherColour.
inline constexpr std::array<uint32_t, kMaxSingers> kSingerPalette = {0x1E6FD9, 0xD9366B, 0x2E9E4F,
                                                                     0xC77A0E};
inline constexpr uint32_t kTogetherColour = 0x8A4FD0;

// "Singer 1" .. "Singer 4": the name of a singer nobody named. index is zero-based.
std::string DefaultSingerName(int32_t index);
SingerPart DefaultSinger(int32_t index);

// How many singers the song has: one when Song::Singers is empty (a song nobody gave singers).
int32_t SingerCount(const Song& song);
// The singer's part (zero-based index, in range): the default first singer when none is stored.
SingerPart SingerOf(const Song& song, int32_t index);
// The singer's lane (zero-based index, in range).
const LyricGrid& LaneOf(const Song& song, int32_t index);
LyricGrid& LaneOf(Song& song, int32_t index);

// The melody track that the song's first singer names (1 to its track count), else 0: the
// editor picks one.
int32_t FirstSingerMelody(const Song& song);

// Sets the song's singers: parts.size() of them (1..4), keeping the lanes of those kept by
// index and giving new ones empty lanes the size of the song's grid. Lanes of singers dropped
// are lost; the document's edit keeps them for its undo.
void SetSingerCount(Song& song, int32_t count);

// The text of a step when its lyrics are merged: the singers' syllables in singer order, each
// once (two singers singing the same syllable show it once), joined by a space, empty ones left
// out. The karaoke markers ("/" a new line, "\" a new paragraph) go to the front, the paragraph
// winning: "/Hel" and "Hey" give "/Hel Hey", "la" and "/la" give "/la".
std::string MergedStepText(const std::vector<const std::string*>& texts);

// Every singer's lyrics merged in time into one lane, as the karaoke file's "Words" track holds
// them: a step of one singer keeps its text and timed syllables; a step several sing holds
// MergedStepText at the step's first tick. With one singer, the lane itself.
LyricGrid MergedLyrics(const Song& song);

// The lyrics of the singer's lane (zero-based): its steps that hold a text; 0 for a singer the
// song does not have.
int32_t LyricCountOf(const Song& song, int32_t singer);

// The song's singers as parts, up to count of them: those it has, then default ones.
std::vector<SingerPart> SingersUpTo(const Song& song, int32_t count);

// "#rrggbb".
std::string ColourName(uint32_t colour);

}  // namespace cantorelle
