#pragma once

#include <cstdint>

#include "score/score_context.h"

namespace cantorelle {

// Range pass: the notes of steps F..F+13 within the song, step F at X = 600.
void DrawNotes(ScoreContext& ctx, int32_t F);
// Column pass: the notes of step s and its lyric, at its column counted from the first visible step.
void DrawColumn(ScoreContext& ctx, int32_t s);
// Lyric pass: the lyrics of steps F..F+13 within the song.
void DrawLyrics(ScoreContext& ctx, int32_t F);

}  // namespace cantorelle
