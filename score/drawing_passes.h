#pragma once

#include <cstdint>
#include <string_view>

#include "score/score_context.h"
#include "score/score_layout.h"

namespace cantorelle {

// The drawing passes: each lays out its part of the page (score/page_layout.h) from the song and
// the context alone, then prints that layout in the picture's current colour. Nothing is kept
// between passes: every pass finds its notes afresh, playing or not.

// Range pass: the notes of steps F..F+PageSteps-1 within the song, step F at X = 600.
void DrawNotes(ScoreContext& ctx, int32_t F);
// Column pass: the notes of step s and its lyric, at its column counted from the first visible
// step (and its bar line, with the bar lines on). Drawn in light red, it is the edit cursor's
// column, and the cursor band moves behind it.
void DrawColumn(ScoreContext& ctx, int32_t s);
// Lyric pass: the lyrics of steps F..F+PageSteps-1 within the song.
void DrawLyrics(ScoreContext& ctx, int32_t F);
// The bar lines and bar numbers of the page from F, when they are on.
void DrawBarLines(ScoreContext& ctx, int32_t F);
// The ground every page is drawn on: the picture cleared, the staves, the bar lines.
void DrawPageGround(ScoreContext& ctx, int32_t F);
// Prints a lyric's text at X in the lyric row (the classic one, or at rowY), in the lyric font and
// the current colour, then makes the music font current again.
void PrintLyricText(Surface& picture, int32_t x, std::string_view text, int32_t rowY = kLyricRowY);
// The lyric row's Y on the context's page from F: where the lyric pass prints the syllables.
int32_t PageLyricRowY(const ScoreContext& ctx, int32_t F);

}  // namespace cantorelle
