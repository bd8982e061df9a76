#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"
#include "model/song.h"

namespace cantorelle {

// What the karaoke writer needs of the open song.
struct KarSaveInput {
  std::span<const uint8_t> SourceBytes;  // the loaded file's bytes, kept since the load
  bool SourceIsKar = false;
  int32_t Division = 0;
  const std::vector<std::string>* Lyrics = nullptr;  // steps 0..length, UTF-8
  std::array<std::string, 2> FileInfoLines;          // UTF-8
  std::array<std::string, 3> SongInfoLines;          // UTF-8
};

// The writer's input for the open song: its kept bytes, lyrics and information lines.
KarSaveInput SaveInputOf(const Song& song);

struct KarSaveOutput {
  std::vector<uint8_t> Bytes;
  // How many source chunks were not "MTrk": the window shows "Uh oh." once for each.
  int UhOhCount = 0;
};

// Builds the .KAR file: the source's track 0, the "Soft Karaoke" and "Words" tracks, then the
// source's remaining tracks byte for byte. Fails with a clear message (and no bytes) when a text
// cannot be written as windows-1252 or the source is not a file that can be copied.
Result<KarSaveOutput> SaveKarFile(const KarSaveInput& input);

}  // namespace cantorelle
