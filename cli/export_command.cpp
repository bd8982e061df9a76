// cantorelle-kar export: the song's lyrics as an LRC file, an UltraStar song text or ASS
// subtitles, timed by the song's tempo map, or the karaoke video and the MP3+G pair (rendered by
// the video program, cantorelle-kar-video).
//
// An UltraStar song text names the song's audio in its #MP3 line: the export renders the song
// into a WAV file beside OUT (OUT's name with ".wav" in place of its extension), with the
// sequencer's own synthesizer. That synthesizer lives in the play program, so the export runs
// "play FILE --wav WAV" there (streamed to disk and written atomically, as play always writes),
// and writes the song text only once the WAV is complete: a song text never names audio that is
// missing.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/export_load.h"
#include "cli/play_program.h"
#include "edit/song_document.h"
#include "edit/song_load.h"
#include "exports/ass_export.h"
#include "exports/beside_files.h"
#include "exports/lrc_export.h"
#include "exports/ultrastar_export.h"
#include "lyrics/melody_track.h"
#include "model/singers.h"
#include "model/tempo_map.h"
#include "platform/file_store.h"
#include "songimport/song_import.h"

namespace cantorelle {
namespace {

using exports::Mp3Beside;
using exports::WavBeside;

// The melody of each singer, as the editor picks them: the first singer's the one the file
// names or the best-scoring track (or --track N), each other singer's the track their part names or
// the best one not yet taken. The melody gives the end of each syllable's note in every format, and
// UltraStar its pitches.
exports::SingerMelodies MelodiesOf(const Song& song, const ExportOptions& options) {
  return exports::SingerMelodies(SingersMelodyTracks(song, options.Track.value_or(0)));
}

Result<std::string> ExportText(const Song& song, const TempoMap& tempo,
                               const ExportOptions& options) {
  const exports::SingerMelodies melodies = MelodiesOf(song, options);
  switch (options.Format) {
    case ExportFormat::Lrc:
      return exports::ExportLrc(song, tempo, melodies);
    case ExportFormat::Ass:
      return exports::ExportAss(song, tempo, melodies);
    case ExportFormat::UltraStar:
    case ExportFormat::Mp4:
    case ExportFormat::Cdg:
      break;
  }
  std::optional<int32_t> singer;
  if (options.Singer) {
    if (*options.Singer > SingerCount(song)) {
      return Result<std::string>::Failure(
          SingerCount(song) == 1
              ? "The song has one singer, not " + std::to_string(*options.Singer) + "."
              : "The song has " + std::to_string(SingerCount(song)) + " singers, not " +
                    std::to_string(*options.Singer) + ".");
    }
    singer = *options.Singer - 1;
  }
  const std::string wav = std::filesystem::path(WavBeside(options.Out)).filename().string();
  return exports::ExportUltraStar(song, tempo, melodies, wav, singer);
}

// The export of the song in the options' file, with a message naming the file on a failure.
Result<std::string> Export(const Song& song, const ExportOptions& options) {
  auto tempo = ReadTempoMap(song.SourceBytes);
  if (!tempo) {
    return Result<std::string>::Failure(ErrorKind::General,
                                        "export: " + options.File + ": " + tempo.Message());
  }
  auto text = ExportText(song, tempo.Value(), options);
  if (!text) {
    return Result<std::string>::Failure(ErrorKind::Input,
                                        "export: " + options.File + ": " + text.Message());
  }
  return text;
}

// The names that the export must not write over.
Result<Done> CheckTargets(const ExportOptions& options) {
  if (IsSameFile(options.Out, options.File)) {
    return Result<Done>::Failure(
        ErrorKind::Input,
        "export: " + options.Out + " is the song itself; give the exported file another name");
  }
  if (options.Format == ExportFormat::Cdg && Mp3Beside(options.Out) == options.Out) {
    return Result<Done>::Failure(ErrorKind::Input,
                                 "export: " + options.Out +
                                     " is the name of the song's MP3 file beside the CD+G "
                                     "graphics; give the graphics another name, such as song.cdg");
  }
  if (options.Format == ExportFormat::UltraStar && WavBeside(options.Out) == options.Out) {
    return Result<Done>::Failure(ErrorKind::Input,
                                 "export: " + options.Out +
                                     " is the name of the song's WAV file beside the UltraStar "
                                     "text; give the text another name, such as song.txt");
  }
  // A command line cannot ask before it replaces a file: it replaces one only when told to.
  std::vector<std::string> targets{options.Out};
  if (options.Format == ExportFormat::UltraStar) {
    targets.push_back(WavBeside(options.Out));
  }
  if (options.Format == ExportFormat::Cdg) {
    targets.push_back(Mp3Beside(options.Out));
  }
  for (const std::string& target : targets) {
    if (!options.Force && PathExists(target)) {
      return Result<Done>::Failure(ErrorKind::Input,
                                   "export: " + target +
                                       " already exists; give --force to replace it, or "
                                       "another name for OUT");
    }
  }
  return Done{};
}

}  // namespace

// --import: the song as the import of other tools' files reads it; its SourceBytes are the
// format-1 file the import builds, which the tempo map is read from.
Result<Song, LoadFailure> LoadForExport(std::vector<uint8_t> bytes, const ExportOptions& options) {
  if (options.Load == ExportLoad::Import) {
    auto imported = songimport::ImportSong(bytes, options.File);
    if (!imported) {
      return Result<Song, LoadFailure>::Failure(LoadFailure{{imported.Error()}});
    }
    return std::move(imported->Loaded);
  }
  std::vector<std::string> notices;
  auto song = ReadSong(std::move(bytes),
                       LoadRequest{options.File, options.Load == ExportLoad::Kar, 0, &notices});
  // A duet whose Words track another program changed opens with one singer: say so.
  PrintNotices(notices);
  return song;
}

int RunExportCommand(const std::vector<std::string>& args) {
  const auto options = ParseExportArgs(args);
  if (!options) {
    return ReportFailure(options.Error());
  }
  if (auto checked = CheckTargets(options.Value()); !checked) {
    return ReportFailure(checked.Error());
  }
  // The video and the disc are rendered by a program of its own, which links the painting and
  // the encoders.
  if (options->Format == ExportFormat::Mp4 || options->Format == ExportFormat::Cdg) {
    const Result<int> rendered = RunVideoProgram(args);
    return rendered ? rendered.Value() : ReportFailure(rendered.Error());
  }
  auto bytes = ReadFileBytes(options->File, kSongFileLimit);
  if (!bytes) {
    return ReportFailure(Error{ErrorKind::Io, bytes.Message()});
  }
  auto song = LoadForExport(std::move(bytes.Value()), options.Value());
  if (!song) {
    return ReportLoadFailure(song.Error());
  }
  auto text = Export(song.Value(), options.Value());
  if (!text) {
    return ReportFailure(text.Error());
  }
  if (options->Format == ExportFormat::UltraStar) {
    auto rendered = options->Load == ExportLoad::Import
                        ? RenderSongBytesWav(song.Value().SourceBytes, WavBeside(options->Out))
                        : RenderSongWav(options->File, WavBeside(options->Out));
    if (!rendered) {
      return ReportFailure(rendered.Error());
    }
  }
  const std::string& content = text.Value();
  const std::span<const uint8_t> out(reinterpret_cast<const uint8_t*>(content.data()),
                                     content.size());
  if (const Result<Done> written = WriteFileAtomically(options->Out, out); !written) {
    return ReportFailure(Error{ErrorKind::Io, "export: " + written.Message()});
  }
  return kExitOk;
}

}  // namespace cantorelle
