#pragma once

// The conversion of a whole library: each song read through the import and written as a .KAR
// file, an LRC file, an UltraStar song text or ASS subtitles, under an output folder that mirrors
// the folders below each given path (beside the song without one). A source file is never
// written over, an existing target only when asked, and a dry run writes nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/song_files.h"
#include "model/result.h"

namespace cantorelle::library {

enum class ConvertFormat : uint8_t { Kar, Lrc, UltraStar, Ass };

// "kar", "lrc", "ultrastar", "ass"; nullopt for another name.
std::optional<ConvertFormat> ConvertFormatNamed(const std::string& name);
// The extension of the written files, with its dot: ".kar", ".lrc", ".txt", ".ass".
std::string ConvertExtension(ConvertFormat format);

// Renders the song whose MIDI bytes are given into the WAV file wav (the UltraStar text names
// it, and is written only once it exists). A failure carries its message.
using WavRenderer =
    std::function<Result<Done>(std::span<const uint8_t> midi, const std::string& wav)>;

struct ConvertOptions {
  ConvertFormat Format = ConvertFormat::Kar;
  std::string OutDir;  // empty: beside each song
  bool DryRun = false;
  bool Force = false;
  std::optional<std::string> TextEncoding;  // .KAR only: the texts' encoding, else the song's
  bool LyricEvents = false;                 // .KAR only: also a track of lyric events
  int Jobs = 0;                             // 0: one a core
  WavRenderer RenderWav;                    // UltraStar only
  const std::atomic<bool>* Cancel = nullptr;
};

// What became of one song.
enum class ConvertOutcome : uint8_t { Written, WouldWrite, Skipped, Failed };

struct ConvertResult {
  std::string Source;
  std::string Target;  // empty when none could be named
  ConvertOutcome Outcome = ConvertOutcome::Skipped;
  std::string Reason;  // why it was skipped or failed
};

struct ConvertRun {
  SongFiles Found;
  std::vector<ConvertResult> Results;  // one a song, sorted by source path
};

// Where the song's result goes: OutDir joined with the song's path below its root, or the song's
// own folder, with the format's extension in place of the song's.
std::string ConvertTarget(const SongFile& file, const ConvertOptions& options);

ConvertRun RunConversions(
    const std::vector<std::string>& paths, const ConvertOptions& options,
    const std::function<void(std::size_t done, std::size_t total)>& progress = {});

}  // namespace cantorelle::library
