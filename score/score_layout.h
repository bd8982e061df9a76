#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "model/song.h"
#include "score/surface.h"

namespace cantorelle {

// Geometry of the score picture, in twips.
inline constexpr int32_t kPictureWidth = 7575;
inline constexpr int32_t kPictureHeight = 4215;
inline constexpr int32_t kStepsPerPage = 14;
inline constexpr int32_t kColumnWidth = 500;
inline constexpr int32_t kFirstColumnX = 600;
inline constexpr int32_t kLyricRowY = 3500;

// The width in twips of a page of that many step columns: 7575 for 14, 500 more a column.
int32_t PageWidth(int32_t pageSteps);

// Draws both staves and both clefs in the current colour (34 prints on a page of 14 steps, more
// glyphs on a wider page, enough to reach past its last column); does not clear.
void DrawStaff(Surface& picture, int32_t pageSteps = kStepsPerPage);
// The whole step columns of a picture width in twips: 14 at the smallest picture (whose last
// column ends 25 twips past its edge), one more for every further 500 twips.
int32_t PageStepsForWidth(int32_t widthTwips);
// The twips the picture needs above its classic top so that the highest note of the song, at
// the octave shift, prints whole there: 0 when every note's cell starts inside the picture.
// Bounded, so that an absurd shift asks for no more than a few pictures' height.
int32_t SongHeadroom(const Song& song, int32_t octaveShift);
// The twips the picture needs below its classic bottom so that the lowest note of the song
// prints whole there, and with the lyric row below the notes also that row under it (and, for a
// song of two or more singers, the second row under that).
int32_t SongFootroom(const Song& song, int32_t octaveShift, bool lyricsBelowNotes);

// The pitches the song's notes sound: all that the head and foot room depend on. A walk over
// every note, which a big song's load makes on its worker; the room is then found from the set
// at once, for any octave shift.
using SongPitchSet = std::bitset<256>;
SongPitchSet SongPitches(const Song& song);
int32_t SongHeadroom(const SongPitchSet& pitches, int32_t octaveShift);
int32_t SongFootroom(const SongPitchSet& pitches, int32_t octaveShift, bool lyricsBelowNotes,
                     bool secondRow);
// X of step s when F is the first visible step: (s - F) * 500 + 600.
int32_t ColumnX(int32_t s, int32_t F);
// Y at which a note's glyph string is printed.
int32_t NoteY(int pitch, int32_t octaveShift);
// The glyph string of a note: prefix "#" or " ", then the value glyph.
std::string NoteGlyph(int pitch, int32_t duration, int32_t division);
// The step under a press at X (twips) with F the first visible step: X - 600 rounded half to
// even, divided by 500 truncating toward zero, plus F. Not clamped.
int64_t ClickedStep(double xTwips, int32_t F);

}  // namespace cantorelle
