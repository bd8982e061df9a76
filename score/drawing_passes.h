#pragma once

#include <cstdint>
#include <string_view>

#include "score/score_context.h"

namespace cantorelle {

// Range pass: the notes of steps F..F+13 within the song, step F at X = 600.
void DrawNotes(ScoreContext& ctx, int32_t F);
// Column pass: the notes of step s and its lyric, at its column counted from the first visible
// step.
void DrawColumn(ScoreContext& ctx, int32_t s);
// Lyric pass: the lyrics of steps F..F+13 within the song.
void DrawLyrics(ScoreContext& ctx, int32_t F);
// Prints a lyric's text at X in the lyric row, in the lyric font and the current colour, then
// makes the music font current again.
void PrintLyricText(Surface& picture, int32_t x, std::string_view text);

}  // namespace cantorelle
