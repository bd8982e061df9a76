#include "library/batch_convert.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <system_error>

#include "edit/song_document.h"
#include "edit/song_save.h"
#include "exports/ass_export.h"
#include "exports/beside_files.h"
#include "exports/lrc_export.h"
#include "exports/timed_lines.h"
#include "exports/ultrastar_export.h"
#include "library/work_pool.h"
#include "lyrics/melody_track.h"
#include "model/tempo_map.h"
#include "platform/file_store.h"
#include "songimport/song_import.h"

namespace cantorelle::library {
namespace {

namespace fs = std::filesystem;

// A video render paints every frame and encodes it with encoders that use several threads of
// their own, and holds a frame buffer and the song's audio: two at once already keep the cores
// busy, and more would only share them while multiplying the memory in use.
constexpr int kVideoRendersAtOnce = 2;

constexpr std::array<ConvertFormatInfo, 6> kFormats{{
    {ConvertFormat::Kar, "kar", ".kar", false, 0},
    {ConvertFormat::Lrc, "lrc", ".lrc", false, 0},
    {ConvertFormat::UltraStar, "ultrastar", ".txt", false, 0},
    {ConvertFormat::Ass, "ass", ".ass", false, 0},
    {ConvertFormat::Mp4, "mp4", ".mp4", true, kVideoRendersAtOnce},
    {ConvertFormat::Cdg, "cdg", ".cdg", true, kVideoRendersAtOnce},
}};

Result<std::vector<uint8_t>> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The sound file a format writes beside its target: the UltraStar text's WAV, the CD+G
// graphics' MP3; empty for the others.
std::string AudioBeside(ConvertFormat format, const std::string& target) {
  switch (format) {
    case ConvertFormat::UltraStar:
      return exports::WavBeside(target);
    case ConvertFormat::Cdg:
      return exports::Mp3Beside(target);
    default:
      return {};
  }
}

// The converted file's bytes for the imported song, or why there are none.
Result<std::vector<uint8_t>> Convert(Song song, const std::string& encoding,
                                     const ConvertOptions& options, const std::string& target) {
  using R = Result<std::vector<uint8_t>>;
  if (options.Format == ConvertFormat::Kar) {
    SongDocument document;
    document.Open(std::move(song));
    auto saved = SaveBytes(
        document, SaveChoices{options.TextEncoding.value_or(encoding), options.LyricEvents});
    if (!saved) {
      return R::Failure(saved.Message().empty()
                            ? std::string("the song cannot be saved as a .KAR file")
                            : saved.Message());
    }
    return std::move(saved->Bytes);
  }
  auto tempo = ReadTempoMap(song.SourceBytes);
  if (!tempo) {
    return R::Failure(tempo.Message());
  }
  Result<std::string> text = std::string();
  // Each singer of a duet on their own melody, as the window and the tool export them.
  const exports::SingerMelodies melodies(SingersMelodyTracks(song));
  switch (options.Format) {
    case ConvertFormat::Lrc:
      text = exports::ExportLrc(song, tempo.Value(), melodies);
      break;
    case ConvertFormat::Ass:
      text = exports::ExportAss(song, tempo.Value(), melodies);
      break;
    case ConvertFormat::UltraStar:
      text = exports::ExportUltraStar(song, tempo.Value(), melodies,
                                      fs::path(exports::WavBeside(target)).filename().string());
      break;
    case ConvertFormat::Kar:
      break;
    case ConvertFormat::Mp4:
    case ConvertFormat::Cdg: {
      // Rendered from the song file; here only what the render would refuse is found, so that a
      // song without lyrics is reported (and a dry run says it) before a frame is painted.
      auto lines = exports::TimedLinesOf(song, tempo.Value());
      if (!lines) {
        return R::Failure(lines.Message());
      }
      return std::vector<uint8_t>();
    }
  }
  if (!text) {
    return R::Failure(text.Message());
  }
  return Bytes(text.Value());
}

Result<Done> MakeFolderOf(const std::string& target) {
  std::error_code error;
  const fs::path folder = fs::path(target).parent_path();
  if (!folder.empty() && !fs::create_directories(folder, error) && error) {
    return Result<Done>::Failure(
        ErrorKind::Io, "cannot create the folder " + folder.string() + ": " + error.message());
  }
  return Done{};
}

// Reads, converts and (unless a dry run) writes one song whose target was found free.
void ConvertOne(const SongFile& file, const ConvertOptions& options, ConvertResult& result) {
  auto content = FileContent::Open(file.Path, kSongFileLimit);
  if (!content) {
    result = {file.Path, result.Target, ConvertOutcome::Failed, content.Message()};
    return;
  }
  auto imported = songimport::ImportSong(content->Bytes(), file.Path);
  if (!imported) {
    result.Outcome = ConvertOutcome::Failed;
    result.Reason = imported.Message();
    return;
  }
  // The UltraStar text's audio is rendered from the song's bytes, which the conversion consumes.
  std::vector<uint8_t> midi;
  if (options.Format == ConvertFormat::UltraStar) {
    midi = imported->Loaded.SourceBytes;
  }
  auto bytes = Convert(std::move(imported->Loaded), imported->Encoding, options, result.Target);
  if (!bytes) {
    result.Outcome = ConvertOutcome::Failed;
    result.Reason = bytes.Message();
    return;
  }
  if (options.DryRun) {
    result.Outcome = ConvertOutcome::WouldWrite;
    return;
  }
  if (const auto made = MakeFolderOf(result.Target); !made) {
    result.Outcome = ConvertOutcome::Failed;
    result.Reason = made.Message();
    return;
  }
  if (options.Format == ConvertFormat::UltraStar) {
    const auto rendered = options.RenderWav
                              ? options.RenderWav(midi, exports::WavBeside(result.Target))
                              : Result<Done>::Failure("no renderer for the audio");
    if (!rendered) {
      result.Outcome = ConvertOutcome::Failed;
      result.Reason = "the audio " + exports::WavBeside(result.Target) + " could not be rendered" +
                      (rendered.Message().empty() ? "" : ": " + rendered.Message());
      return;
    }
  }
  if (ConvertFormatOf(options.Format).Rendered) {
    const auto rendered = options.RenderFile ? options.RenderFile(file.Path, result.Target)
                                             : Result<Done>::Failure("no renderer for the format");
    if (!rendered) {
      result.Outcome = ConvertOutcome::Failed;
      result.Reason = result.Target + " could not be rendered" +
                      (rendered.Message().empty() ? "" : ": " + rendered.Message());
      return;
    }
    result.Outcome = ConvertOutcome::Written;
    return;
  }
  if (const auto written = WriteFileAtomically(result.Target, bytes.Value()); !written) {
    result.Outcome = ConvertOutcome::Failed;
    result.Reason = written.Message();
    return;
  }
  result.Outcome = ConvertOutcome::Written;
}

// The targets that must not be written: a source, one named twice, an existing file (without
// force). Returns the reason, empty when the target is free.
std::string SkipReason(const std::string& target, const std::set<std::string>& sources,
                       std::map<std::string, std::string>& claimed, const SongFile& file,
                       const ConvertOptions& options) {
  std::error_code error;
  const std::string key = fs::weakly_canonical(target, error).string();
  if (sources.contains(key) || IsSameFile(target, file.Path)) {
    return "the target " + target + " is a song being converted; it is never written over";
  }
  if (const auto [it, fresh] = claimed.try_emplace(key, file.Path); !fresh) {
    return "the target " + target + " is already the target of " + it->second;
  }
  if (const std::string audio = AudioBeside(options.Format, target); !audio.empty()) {
    if (sources.contains(fs::weakly_canonical(audio, error).string())) {
      return "the audio " + audio + " is a song being converted; it is never written over";
    }
    if (!options.Force && fs::symlink_status(audio, error).type() != fs::file_type::not_found) {
      return "the audio " + audio + " exists (--force replaces it)";
    }
  }
  if (!options.Force && fs::symlink_status(target, error).type() != fs::file_type::not_found) {
    return "the target " + target + " exists (--force replaces it)";
  }
  return {};
}

}  // namespace

std::span<const ConvertFormatInfo> ConvertFormats() {
  return kFormats;
}

const ConvertFormatInfo& ConvertFormatOf(ConvertFormat format) {
  return *std::find_if(kFormats.begin(), kFormats.end(),
                       [format](const ConvertFormatInfo& info) { return info.Format == format; });
}

std::optional<ConvertFormat> ConvertFormatNamed(const std::string& name) {
  for (const ConvertFormatInfo& info : kFormats) {
    if (name == info.Name) {
      return info.Format;
    }
  }
  return std::nullopt;
}

std::string ConvertExtension(ConvertFormat format) {
  return ConvertFormatOf(format).Extension;
}

std::string ConvertFormatNames(const std::string& separator) {
  std::string names;
  for (const ConvertFormatInfo& info : kFormats) {
    names += (names.empty() ? "" : separator) + std::string(info.Name);
  }
  return names;
}

std::string ConvertTarget(const SongFile& file, const ConvertOptions& options) {
  fs::path target = options.OutDir.empty() ? fs::path(file.Path)
                                           : fs::path(options.OutDir) / fs::path(file.Relative);
  target.replace_extension(ConvertExtension(options.Format));
  return target.string();
}

ConvertRun RunConversions(const std::vector<std::string>& paths, const ConvertOptions& options,
                          const std::function<void(std::size_t, std::size_t)>& progress) {
  ConvertRun run;
  run.Found = FindSongFiles(paths);
  const std::vector<SongFile>& files = run.Found.Files;
  std::set<std::string> sources;
  std::error_code error;
  for (const SongFile& file : files) {
    sources.insert(fs::weakly_canonical(file.Path, error).string());
  }
  std::map<std::string, std::string> claimed;
  std::vector<std::size_t> toConvert;
  run.Results.resize(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    ConvertResult& result = run.Results[i];
    result.Source = files[i].Path;
    result.Target = ConvertTarget(files[i], options);
    result.Reason = SkipReason(result.Target, sources, claimed, files[i], options);
    if (result.Reason.empty()) {
      toConvert.push_back(i);
    }
  }
  std::atomic<std::size_t> done{0};
  const auto work = [&](std::size_t n) {
    const std::size_t i = toConvert[n];
    try {
      ConvertOne(files[i], options, run.Results[i]);
    } catch (const std::bad_alloc&) {
      run.Results[i].Outcome = ConvertOutcome::Failed;
      run.Results[i].Reason = "out of memory";
    }
    done.fetch_add(1);
  };
  const auto tick = [&] {
    if (progress) {
      progress(done.load(), toConvert.size());
    }
  };
  int jobs = options.Jobs > 0 ? options.Jobs : DefaultJobs();
  if (const int most = ConvertFormatOf(options.Format).MaxJobs; most > 0) {
    jobs = std::min(jobs, most);
  }
  // Each result has its place by the song's sorted path, so the order does not depend on jobs.
  RunInPool(toConvert.size(), jobs, work, tick, std::chrono::milliseconds(100), options.Cancel);
  return run;
}

}  // namespace cantorelle::library
