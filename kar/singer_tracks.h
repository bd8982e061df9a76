#pragma once

// The singer tracks of a duet's karaoke file. The "Words" track holds every singer's lyrics
// merged (model/singers.h, MergedLyrics), so that every player shows the whole song; beside it,
// a song of two or more singers has one text-event track a singer, which players pass over:
//
//   delta 0  FF 03  "Singer N: NAME"                 the track name (N from 1, in singer order)
//   delta 0  FF 01  "@Scolour=#rrggbb;melody=T"      the singer's colour and melody track
//                                                    (T one-based; 0: the editor picks one)
//   ...      FF 01  each lyric of the singer's lane at its tick, as the "Words" track writes
//                   lyrics (its karaoke marker first, "/" a new line, "\" a new paragraph)
//            FF 2F  the end of the track, at the last lyric
//
// The first text of the track is always the singer's properties, so a lyric that happens to
// begin with "@" is never taken for them. The singer tracks stand behind the song's note tracks,
// in singer order, and before the "Lyrics" track of lyric events when there is one: the
// karaoke reader takes every chunk behind "Words" as a note track, so anywhere before the note
// tracks they would shift their numbers. Name and texts are in the file's text encoding.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"
#include "model/song.h"

namespace cantorelle {

// One singer of a duet as the writer and its read-back check take it: their part and lane.
struct KarSinger {
  SingerPart Part;
  const LyricGrid* Lane = nullptr;
};

}  // namespace cantorelle

namespace cantorelle::kar {

inline constexpr std::string_view kSingerTrackPrefix = "Singer ";
inline constexpr std::string_view kSingerPropertiesTag = "@S";

// "Singer 2: Bob" for the second singer (index 1) named Bob.
std::string SingerTrackName(int32_t index, std::string_view name);

// "@Scolour=#d9366b;melody=2".
std::string SingerProperties(const SingerPart& part);

// The colour and melody track of a properties text; nullopt for any other text.
struct SingerLook {
  uint32_t Colour = 0;
  int32_t MelodyTrack = 0;
};
std::optional<SingerLook> ParseSingerProperties(std::string_view text);

// One lyric of a singer track, undecoded: the bytes as the file holds them.
struct RawSingerLyric {
  int64_t Tick = 0;
  std::string_view Bytes;
};

// One singer track as the file holds it, its texts undecoded.
struct RawSingerTrack {
  std::string_view Name;  // the part of the track name behind "Singer N: "
  SingerLook Look;
  std::vector<RawSingerLyric> Lyrics;  // in tick order
};

// The singer tracks at the end of a karaoke file: two to four tracks, numbered 1, 2, ... in
// order, directly behind the last note track, and behind them nothing or one "Lyrics" track of
// lyric events, the file's last chunk. Chunks are walked by their stated lengths.
struct SingerTracks {
  uint64_t Offset = 0;         // where the first singer track's chunk begins
  std::size_t FirstChunk = 0;  // its index among the file's chunks (0 is the conductor)
  bool LyricEventTrackBehind = false;
  std::vector<RawSingerTrack> Tracks;
};

// The singer tracks of the bytes; nullopt when the file has none as the writer writes them (a
// track that is one in part, such as one with notes or another event in it, is none). Total on
// any bytes; the views point into them.
std::optional<SingerTracks> FindSingerTracks(std::span<const uint8_t> bytes);

// The whole "MTrk" chunk of a singer track: name and texts already in the file's encoding,
// lyrics (texts at ticks, ascending) in the encoding's bytes.
std::vector<uint8_t> BuildSingerTrack(int32_t index, std::string_view encodedName,
                                      const SingerLook& look,
                                      std::span<const RawSingerLyric> lyrics);

}  // namespace cantorelle::kar
