#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/song_json.h"
#include "edit/song_load.h"
#include "platform/file_store.h"
#include "songimport/song_import.h"

namespace cantorelle {
namespace {

struct Inspected {
  FileContent Content;
  std::optional<Song> Loaded;
  std::optional<songimport::ImportedSong> Imported;
};

// inspect runs once and the process ends behind it, so what it read is left for the exit to
// take back with the rest of the process's memory: freeing it here first would unmap every
// track's notes and the file's buffer one by one and pass over the whole lyric grid, work that
// only delays the exit. The holder stays reachable, so leak checkers do not report it.
void KeepToTheEnd(Inspected inspected) {
  static auto* const kept = new std::vector<Inspected>();
  kept->push_back(std::move(inspected));
}

void AppendStringList(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    out += i == 0 ? "" : ", ";
    AppendJsonString(out, texts[i]);
  }
  out += ']';
}

// The song's JSON with the import's fields added at its end: "encoding", the name the texts
// were read in, and for one found in the file "encodingCertainty" ("certain", "likely" or
// "unsure"); "repairs", what was repaired in a damaged file; "remarks", what the import
// changed in the file's shape.
std::string ImportedSongToJson(const songimport::ImportedSong& imported, bool summary) {
  std::string json = SongToJson(imported.Loaded, summary);
  if (!json.empty() && json.back() == '}') {
    json.pop_back();
  }
  json += ", \"encoding\": ";
  AppendJsonString(json, imported.Encoding);
  if (imported.EncodingDetected) {
    json += ", \"encodingCertainty\": ";
    AppendJsonString(json, songimport::CertaintyName(imported.Certainty));
  }
  json += ", \"repairs\": ";
  AppendStringList(json, imported.Repairs);
  json += ", \"remarks\": ";
  AppendStringList(json, imported.Remarks);
  json += '}';
  return json;
}

// inspect --import: the song through the import of files from other tools.
int InspectImported(const InspectOptions& options, FileContent content) {
  std::optional<std::string_view> encoding;
  if (options.Encoding) {
    encoding = *options.Encoding;
  }
  auto imported = songimport::ImportSong(content.Bytes(), options.File, encoding);
  if (!imported) {
    PrintError(imported.Message());
    return kExitFailure;
  }
  const bool written = WriteStdout(ImportedSongToJson(imported.Value(), options.Summary) + "\n");
  KeepToTheEnd(Inspected{std::move(content), std::nullopt, std::move(imported.Value())});
  return written ? kExitOk : kExitFailure;
}

}  // namespace

int RunInspectCommand(const std::vector<std::string>& args) {
  const auto options = ParseInspectArgs(args);
  if (!options) {
    PrintUsageError(options.Message());
    return kExitUsage;
  }
  auto content = FileContent::Open(options->File);
  if (!content) {
    PrintError(content.Message());
    return kExitFailure;
  }
  if (options->Import) {
    return InspectImported(options.Value(), std::move(content.Value()));
  }
  std::vector<std::string> notices;
  auto song = ReadSongOnly(content->Bytes(), LoadRequest{options->File, options->Kar, 0, &notices});
  if (!song) {
    return ReportLoadFailure(song.Error());
  }
  PrintNotices(notices);
  const bool written = WriteStdout(SongToJson(song.Value(), options->Summary) + "\n");
  KeepToTheEnd(Inspected{std::move(content.Value()), std::move(song.Value()), std::nullopt});
  return written ? kExitOk : kExitFailure;
}

}  // namespace cantorelle
