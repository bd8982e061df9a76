#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// The karaoke layer of a .KAR file: the "@I" lines of its information track, and the "@T" lines
// and lyrics of its lyric track. Texts are UTF-8.
struct KarLayer {
  std::array<std::string, 2> FileInfoLines;
  std::array<std::string, 3> SongInfoLines;
  std::vector<std::string> Lyrics;  // steps 0..length, as sized by the caller
};

// Reads the karaoke layer. division is the song's Division (from LoadMidiFile); length is the
// song length L in steps: the lyric grid holds steps 0..L. path appears, in upper case, in the
// reader's own messages, which carry the kind KaraokeHeader (a file without a MIDI header) or
// KaraokeFile; every other failure is unexplained. The texts are read in encoding, a listed
// name (TextEncodings of model/text_codec.h); a lyric's first byte stays its karaoke marker.
// Total on any bytes.
Result<KarLayer> LoadKarLyrics(std::span<const uint8_t> bytes, std::string_view path,
                               int32_t division, int32_t length,
                               std::string_view encoding = "windows-1252");

}  // namespace cantorelle
