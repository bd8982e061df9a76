#pragma once

// Which of a file's lyric and text events are its lyrics, and how they fall on the steps.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// The syllables of the records by track and event type, with their counts: of the groups that
// count as lyrics. Lyric events (0x05) always count as syllables. Text events (0x01), outside a
// track named "Words" (or a singer's track this editor wrote), count only when they look like a
// song's syllables: two or more ticks, and many texts or most of them short. Those all at one
// tick, or a few long sentences ("Created by MMA. Input filename: ..."), are comments: they stay
// in their tracks, and `comments` (when given) counts them. trackNames[t] is the raw name of
// track t (empty for none). Counted once, the groups serve ChooseLyrics and ChooseSingers.
using LyricCounts = std::map<std::pair<int32_t, uint8_t>, int64_t>;
LyricCounts CountLyrics(std::span<const TextRecord> records,
                        std::span<const std::string> trackNames, int64_t* comments = nullptr);

// The lyrics are those of a track named "Words" when it holds any; otherwise those of the track
// and event type with the most syllables (of counts), text events winning a tie (then the
// earlier track). nullopt when no event holds a syllable.
std::optional<LyricSource> ChooseLyrics(const LyricCounts& counts,
                                        std::span<const std::string> trackNames);

// A duet made elsewhere: the lyrics of two to four tracks, each with syllables of its own, as
// singers in track order. A track whose syllables merely repeat another's (a karaoke file's
// "Words" text events beside the same lyric events) counts once, and a track that holds the
// others' syllables merged (a "Words" track beside one track a singer) is no singer. Taken lists
// every source read so: the singers, their repeats and their merge, whose events leave the
// tracks. Empty when the file holds fewer than two such singers.
struct SingerSources {
  std::vector<LyricSource> Singers;
  std::vector<LyricSource> Taken;
};
SingerSources ChooseSingers(std::span<const TextRecord> records,
                            std::span<const std::string> trackNames, const LyricCounts& counts,
                            int32_t division);

// The singer a track's name gives: "Singer 2: Bob" and "Bob" give "Bob".
std::string SingerNameOf(std::string_view trackName);
// Whether the name is one this editor gives a singer's track: "Singer N: NAME".
bool IsSingerTrackName(std::string_view trackName);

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

// The syllables of one singer's source on their steps, as PlaceLyrics places the lyrics.
std::vector<RawStep> PlaceSinger(std::span<const TextRecord> records, const LyricSource& source,
                                 int32_t division);

}  // namespace cantorelle::songimport
