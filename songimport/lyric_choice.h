#pragma once

// Which of a file's lyric and text events are its lyrics, and how they fall on the steps.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "songimport/imported_texts.h"

namespace cantorelle::songimport {

inline constexpr uint8_t kTextEvent = 0x01;
inline constexpr uint8_t kLyricEvent = 0x05;

// A lyric (0x05) or text (0x01) meta event of the file.
struct TextRecord {
  int32_t Track = 0;  // the file's track
  uint8_t Type = 0;
  int64_t Tick = 0;
  std::span<const uint8_t> Bytes;
};

// The tracks and type of event chosen as the lyrics.
struct LyricSource {
  int32_t Track = 0;
  uint8_t Type = 0;
  int64_t Syllables = 0;
};

// The lyrics are those of a track named "Words" when it holds any; otherwise those of the track
// and event type with the most syllables, text events winning a tie (then the earlier track).
// Lyric events (0x05) always count as syllables. Text events (0x01), outside a track named
// "Words", count only when they look like a song's syllables: two or more ticks, and many texts
// or most of them short. Those all at one tick, or a few long sentences ("Created by MMA. Input
// filename: ..."), are comments: they stay in their tracks, and `comments` (when given) counts
// them. trackNames[t] is the raw name of track t (empty for none). nullopt when no event holds
// a syllable.
std::optional<LyricSource> ChooseLyrics(std::span<const TextRecord> records,
                                        std::span<const std::string> trackNames,
                                        int64_t* comments = nullptr);

struct PlacedTexts {
  ImportedTexts Texts;
  int64_t JoinedSteps = 0;  // steps that received two or more syllables
};

// The syllables of the chosen records on their steps (Tick * 4 / division) at their ticks, with
// lyric events' carriage returns and line feeds turned into the next syllable's marker, and the
// information lines from all records ("@T" song information, "@I" file information; those of the
// chosen source first, each line once).
PlacedTexts PlaceLyrics(std::span<const TextRecord> records, std::optional<LyricSource> source,
                        int32_t division);

}  // namespace cantorelle::songimport
