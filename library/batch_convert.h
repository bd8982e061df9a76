#pragma once

// The conversion of a whole library: each song read through the import and written as a .KAR
// file, an LRC file, an UltraStar song text or ASS subtitles, under an output folder that mirrors
// the folders below each given path (beside the song without one), or as a karaoke video rendered
// by a program given by the caller. A source file is never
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

enum class ConvertFormat : uint8_t { Kar, Lrc, UltraStar, Ass, Mp4, Cdg };

// A format the conversion writes. A text format is made here and written atomically; a rendered
// one is written by the caller's FileRenderer, which reads the song file itself.
struct ConvertFormatInfo {
  ConvertFormat Format;
  const char* Name;       // as --to names it
  const char* Extension;  // of the written files, with its dot
  bool Rendered;          // written by ConvertOptions::RenderFile
  int MaxJobs;            // the songs converted at once at most; 0: as many as the jobs
};

// Every format, in the order the tool lists them.
std::span<const ConvertFormatInfo> ConvertFormats();
const ConvertFormatInfo& ConvertFormatOf(ConvertFormat format);
// The format --to names ("kar", "lrc", "ultrastar", "ass", "mp4", "cdg"); nullopt for another
// name.
std::optional<ConvertFormat> ConvertFormatNamed(const std::string& name);
// The extension of the written files, with its dot: ".kar", ".lrc", ".txt", ".ass", ".mp4",
// ".cdg".
std::string ConvertExtension(ConvertFormat format);
// The formats' names joined by separator: "kar|lrc|..." for a usage line.
std::string ConvertFormatNames(const std::string& separator);

// Renders the song whose MIDI bytes are given into the WAV file wav (the UltraStar text names
// it, and is written only once it exists). A failure carries its message.
using WavRenderer =
    std::function<Result<Done>(std::span<const uint8_t> midi, const std::string& wav)>;

// Writes the rendered format of the song file source into target, atomically (nothing is left at
// target on a failure), replacing a target that exists. A failure carries its message, or none
// when the renderer has printed it itself.
using FileRenderer =
    std::function<Result<Done>(const std::string& source, const std::string& target)>;

struct ConvertOptions {
  ConvertFormat Format = ConvertFormat::Kar;
  std::string OutDir;  // empty: beside each song
  bool DryRun = false;
  bool Force = false;
  std::optional<std::string> TextEncoding;  // .KAR only: the texts' encoding, else the song's
  bool LyricEvents = false;                 // .KAR only: also a track of lyric events
  int Jobs = 0;                             // 0: one a core
  WavRenderer RenderWav;                    // UltraStar only
  FileRenderer RenderFile;                  // the rendered formats (Mp4, Cdg)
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
