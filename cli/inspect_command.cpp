#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/song_json.h"
#include "edit/song_load.h"
#include "platform/file_store.h"

namespace cantorelle {
namespace {

struct Inspected {
  FileContent Content;
  Song Loaded;
};

// inspect runs once and the process ends behind it, so what it read is left for the exit to
// take back with the rest of the process's memory: freeing it here first would unmap every
// track's notes and the file's buffer one by one and pass over the whole lyric grid, work that
// only delays the exit. The holder stays reachable, so leak checkers do not report it.
void KeepToTheEnd(Inspected inspected) {
  static auto* const kept = new std::vector<Inspected>();
  kept->push_back(std::move(inspected));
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
  auto song = ReadSongOnly(content->Bytes(), LoadRequest{options->File, options->Kar, 0});
  if (!song) {
    return ReportLoadFailure(song.Error());
  }
  const bool written = WriteStdout(SongToJson(song.Value(), options->Summary) + "\n");
  KeepToTheEnd(Inspected{std::move(content.Value()), std::move(song.Value())});
  return written ? kExitOk : kExitFailure;
}

}  // namespace cantorelle
