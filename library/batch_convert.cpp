#include "library/batch_convert.h"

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
#include "exports/lrc_export.h"
#include "exports/ultrastar_export.h"
#include "library/work_pool.h"
#include "lyrics/melody_track.h"
#include "model/tempo_map.h"
#include "platform/file_store.h"
#include "songimport/song_import.h"

namespace cantorelle::library {
namespace {

namespace fs = std::filesystem;

Result<std::vector<uint8_t>> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string WavBeside(const std::string& target) {
  return fs::path(target).replace_extension(".wav").string();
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
  switch (options.Format) {
    case ConvertFormat::Lrc:
      text = exports::ExportLrc(song, tempo.Value(), PickMelodyTrack(song));
      break;
    case ConvertFormat::Ass:
      text = exports::ExportAss(song, tempo.Value(), PickMelodyTrack(song));
      break;
    case ConvertFormat::UltraStar:
      text = exports::ExportUltraStar(song, tempo.Value(), PickMelodyTrack(song),
                                      fs::path(WavBeside(target)).filename().string());
      break;
    case ConvertFormat::Kar:
      break;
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
  const std::vector<uint8_t> midi = imported->Loaded.SourceBytes;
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
    const auto rendered = options.RenderWav ? options.RenderWav(midi, WavBeside(result.Target))
                                            : Result<Done>::Failure("no renderer for the audio");
    if (!rendered) {
      result.Outcome = ConvertOutcome::Failed;
      result.Reason = "the audio " + WavBeside(result.Target) + " could not be rendered" +
                      (rendered.Message().empty() ? "" : ": " + rendered.Message());
      return;
    }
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
  if (options.Format == ConvertFormat::UltraStar) {
    const std::string wav = WavBeside(target);
    if (sources.contains(fs::weakly_canonical(wav, error).string())) {
      return "the audio " + wav + " is a song being converted; it is never written over";
    }
    if (!options.Force && fs::symlink_status(wav, error).type() != fs::file_type::not_found) {
      return "the audio " + wav + " exists (--force replaces it)";
    }
  }
  if (!options.Force && fs::symlink_status(target, error).type() != fs::file_type::not_found) {
    return "the target " + target + " exists (--force replaces it)";
  }
  return {};
}

}  // namespace

std::optional<ConvertFormat> ConvertFormatNamed(const std::string& name) {
  static const std::map<std::string, ConvertFormat> kNames{{"kar", ConvertFormat::Kar},
                                                           {"lrc", ConvertFormat::Lrc},
                                                           {"ultrastar", ConvertFormat::UltraStar},
                                                           {"ass", ConvertFormat::Ass}};
  const auto it = kNames.find(name);
  return it == kNames.end() ? std::nullopt : std::optional(it->second);
}

std::string ConvertExtension(ConvertFormat format) {
  switch (format) {
    case ConvertFormat::Kar:
      return ".kar";
    case ConvertFormat::Lrc:
      return ".lrc";
    case ConvertFormat::UltraStar:
      return ".txt";
    case ConvertFormat::Ass:
      return ".ass";
  }
  return {};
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
  RunInPool(toConvert.size(), options.Jobs > 0 ? options.Jobs : DefaultJobs(), work, tick,
            std::chrono::milliseconds(100), options.Cancel);
  return run;
}

}  // namespace cantorelle::library
