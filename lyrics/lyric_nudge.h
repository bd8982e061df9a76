#pragma once

// Nudging: moving lyrics by one step, each move one undoable edit of the document (apply the
// changes as SetLyrics with the move's caption).

#include <cstdint>

#include "lyrics/lyric_changes.h"
#include "model/song.h"

namespace cantorelle {

enum class NudgeDirection : int8_t { Earlier = -1, Later = 1 };

inline constexpr const char* kNudgeLyricEarlierCaption = "Move Lyric Earlier";
inline constexpr const char* kNudgeLyricLaterCaption = "Move Lyric Later";
inline constexpr const char* kNudgeLyricsEarlierCaption = "Move Lyrics Earlier";
inline constexpr const char* kNudgeLyricsLaterCaption = "Move Lyrics Later";

struct LyricNudge {
  LyricChangeSet Changes;  // empty: nothing moves
  int32_t Cursor = 0;      // where the edit cursor goes: with the cursor's lyric when it moved
};

// Moves the lyric at the cursor one step. Nothing moves when the cursor holds no lyric, when
// the step it would go to holds one, or when that step lies outside the song.
LyricNudge NudgeLyric(const LyricGrid& lyrics, int32_t cursor, NudgeDirection direction);

// Moves every lyric at and after the cursor one step, keeping their spacing. Nothing moves when
// there is none, when moving earlier would put the first of them onto the lyric before it or
// before the song's first step, or when moving later would push the last of them past the
// song's last step: a lyric is never dropped.
LyricNudge NudgeLyricsFrom(const LyricGrid& lyrics, int32_t cursor, NudgeDirection direction);

}  // namespace cantorelle
