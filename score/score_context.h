#pragma once

#include <cstdint>

#include "model/song.h"
#include "score/bar_grid.h"
#include "score/surface.h"

namespace cantorelle {

// The sixteen track-box values of the Tracks dialog: 0 hidden, 1 shown, 2 greyed (shown).
class TrackVisibility {
 public:
  virtual ~TrackVisibility() = default;
  virtual int TrackBoxValue(int track) const = 0;  // track 1..16
};

// The first visible step: the scroll bar's value, read afresh whenever it is needed.
class ScrollPosition {
 public:
  virtual ~ScrollPosition() = default;
  virtual int32_t FirstVisibleStep() const = 0;
};

// The drawing aids of the View menu. All off, a page prints exactly the notes, lyrics and staff
// of the classic page.
struct DrawingAids {
  bool LedgerLines = false;       // short lines through the notes above and below the staves
  bool LyricsBelowNotes = false;  // the lyric row moves below the lowest note of the page
  bool HighlightMelody = false;   // the other tracks' notes in mid grey
  bool BarLines = false;          // a line before each bar's first step, its number above
  bool CursorBand = false;        // a light red band behind the edit cursor's column
  bool FitSyllables = false;      // a wide syllable is cut with an ellipsis before a lyric
  bool operator==(const DrawingAids&) const = default;

  static constexpr DrawingAids AllOn() { return {true, true, true, true, true, true}; }
};

// Everything a drawing pass reads or prints to. The passes change nothing but the picture.
struct ScoreContext {
  const Song& song;
  Surface& picture;
  const TrackVisibility& trackBoxes;
  const ScrollPosition& scroll;
  // The number of step columns on the page: as many whole columns as the picture's width holds
  // (14 at the smallest picture); steps F..F+PageSteps-1 are shown.
  int32_t PageSteps = 14;
  DrawingAids Aids{};
  int32_t MelodyTrack = 0;        // one-based; 0 for none
  const BarGrid* Bars = nullptr;  // the song's bars; none: 4/4 throughout
  int32_t Footroom = 0;           // twips of picture below the classic bottom, for low notes
  // The singer whose lane the lyric row shows in black (zero-based); the other singers' lyrics
  // stand on a second row below it, in their colours.
  int32_t Singer = 0;
  // The song's length in steps as the device counts them: the last step a lyric is printed on.
  int32_t SongSteps = 0;
};

}  // namespace cantorelle
