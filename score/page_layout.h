#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/song.h"
#include "score/bar_grid.h"
#include "score/score_context.h"
#include "score/score_layout.h"

namespace cantorelle {

// What one print of a page is.
enum class PrintKind : uint8_t {
  Glyph,      // a music-font string, its cell's top-left corner at (X, Y)
  Lyric,      // a syllable in the lyric font, at (X, Y) on the lyric row
  Rule,       // a filled rectangle Width x Height from (X, Y): a ledger line or a bar line
  BarNumber,  // a bar's number in the small label font at (X, Y)
  // Another singer's syllable in the smaller lyric font, at (X, Y) on the second row under the
  // lyric row
  SingerLyric
};

// The colour a print takes: the painter's current colour; or, where that is black, the mid grey
// of the prints that stand back (the other tracks' notes under Highlight Melody, bar lines); or
// the background, whatever the current colour (the cover of the lyric row); or, where the
// current colour is black, the print's own Colour (another singer's syllable).
enum class PrintInk : uint8_t { Current, Dimmed, Background, Own };

// One print of a page, placed, in twips.
struct PagePrint {
  PrintKind Kind = PrintKind::Glyph;
  int32_t X = 0;
  int32_t Y = 0;
  std::string Text;    // Glyph, Lyric, BarNumber
  int32_t Width = 0;   // Rule
  int32_t Height = 0;  // Rule
  PrintInk Ink = PrintInk::Current;
  uint32_t Colour = 0;  // 0xRRGGBB, with PrintInk::Own
  bool operator==(const PagePrint&) const = default;
};

// A laid-out page or column: the prints in the order they are painted.
struct PageLayout {
  std::vector<PagePrint> Prints;
  bool operator==(const PageLayout&) const = default;
};

// What a page is laid out from. Song, tracks and bars are only viewed: they outlive the page.
struct PageRequest {
  const Song& Source;
  const TrackVisibility& Tracks;
  int32_t FirstStep = 0;
  int32_t PageSteps = kStepsPerPage;
  // The song's last step as the device counts it: the page pass prints nothing after it, the
  // column pass no lyric after it.
  int32_t LastStep = 0;
  int32_t MelodyTrack = 0;  // one-based; 0 for none
  DrawingAids Aids;
  const BarGrid* Bars = nullptr;  // the song's bars, for the bar lines; none: 4/4 from tick 0
  // How wide the lyric font prints a text, in twips; without it (or with Aids.FitSyllables
  // off) every syllable is laid out whole.
  std::function<int32_t(std::string_view)> LyricWidth;
  // Twips of picture below the classic bottom (4215): room for the lyric row under low notes.
  int32_t Footroom = 0;
  // The singer (zero-based) whose lyrics the lyric row shows; the other singers' stand on the
  // second row, each step's side by side in singer order, as wide as this measures them in the
  // second row's font (without it, each at its column's left).
  int32_t Singer = 0;
  std::function<int32_t(std::string_view)> SecondRowWidth = nullptr;
};

// The second row under the lyric row, for the lyrics of the singers other than the page's:
// its top lies a lyric line below the row's, and it is this high.
inline constexpr int32_t kLyricLineHeight = 330;
inline constexpr int32_t kSecondRowHeight = 240;

// The page of a drawing context's page from its first step.
PageRequest RequestOf(const ScoreContext& ctx, int32_t first);

// The notes (and their ledger lines) of steps F..F+PageSteps-1, up to the last step, track by
// track, step by step, each step's notes in the order of the track.
PageLayout LayOutPageNotes(const PageRequest& page);
// The lyrics of steps F..F+PageSteps-1 that lie in the grid, up to the last step: the page's
// singer's on the lyric row, with two or more singers the others' on the second row.
PageLayout LayOutPageLyrics(const PageRequest& page);
// The bar lines and bar numbers of the page.
PageLayout LayOutBarLines(const PageRequest& page);
// One column, step s, placed on the page from F: its notes (whatever the song length), its bar
// line, and its lyrics (within the song).
PageLayout LayOutColumn(const PageRequest& page, int64_t s);

// The Y of the lyric row on the page: 3500, or with Aids.LyricsBelowNotes below the lowest
// note printed on the page, as far as the picture's bottom (with its footroom) leaves room for
// it (and for the second row, with two or more singers).
int32_t LyricRowY(const PageRequest& page);

// The notes of a track that start in step s: [begin, end) indexes into track.Notes, found by
// binary search over their start ticks (StartTick never decreases within a track).
struct NoteSpan {
  size_t Begin = 0;
  size_t End = 0;
};
NoteSpan NotesOfSteps(const TrackNotes& track, int32_t division, int64_t fromStep, int64_t toStep);

// A track every note of which is on MIDI channel 10, the General MIDI drum channel.
bool IsDrumTrack(const TrackNotes& track);

// Prints a layout onto the surface in its current colour; the colour and the music font are
// current again afterwards.
void PaintLayout(Surface& picture, const PageLayout& layout);

}  // namespace cantorelle
