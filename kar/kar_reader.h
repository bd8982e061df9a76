#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"
#include "model/song.h"

namespace cantorelle {

// The karaoke layer of a .KAR file: the "@I" lines of its information track, and the "@T" lines
// and lyrics of its lyric track. Texts are UTF-8.
struct KarLayer {
  std::array<std::string, 2> FileInfoLines;
  std::array<std::string, 3> SongInfoLines;
  std::vector<std::string> Lyrics;  // steps 0..length, as sized by the caller
  // The steps whose lyric is more than one text, or one text off the step's first tick: each
  // text at its own tick (LyricGrid::Timed); Lyrics holds their texts joined.
  std::map<int32_t, std::vector<TimedSyllable>> Timed;
  // The listed encoding the texts were read in, and the bytes of the texts that held bytes it
  // does not define.
  std::string TextEncoding;
  KeptBytes Kept;
  // The singer tracks of a duet (kar/singer_tracks.h), their texts read in TextEncoding:
  // SingerTracksAt is where the first one's chunk begins (0 when the file has none), Singers
  // and SingerLanes (each sized as Lyrics) the singers' parts and lanes, in order. Both are
  // empty when a singer's lyric lies after the song's end. Whether the singers' lyrics merge
  // into the lyrics of "Words" is the caller's to check.
  uint64_t SingerTracksAt = 0;
  std::vector<SingerPart> Singers;
  std::vector<LyricGrid> SingerLanes;
  // The file's last chunk, behind the singer tracks, is a "Lyrics" track of lyric events.
  bool LyricEventTrackBehindSingers = false;
};

// Reads the karaoke layer. division is the song's Division (from LoadMidiFile); length is the
// song length L in steps: the lyric grid holds steps 0..L. path appears, in upper case, in the
// reader's own messages, which carry the kind KaraokeHeader (a file without a MIDI header) or
// KaraokeFile; every other failure is unexplained. The texts are read in encoding when it is
// given (a listed name, TextEncodings of model/text_codec.h); otherwise in the one that the
// information track's "@E" text names (kar/kar_texts.h), or, in a file without one, UTF-8 when
// every text is well-formed UTF-8 and one holds a byte above 0x7F, else windows-1252. A
// lyric's first byte stays its karaoke marker. The singer tracks of a duet are read too.
// Total on any bytes.
Result<KarLayer> LoadKarLyrics(std::span<const uint8_t> bytes, std::string_view path,
                               int32_t division, int32_t length,
                               std::optional<std::string_view> encoding = std::nullopt);

}  // namespace cantorelle
