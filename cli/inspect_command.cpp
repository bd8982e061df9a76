#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/file_io.h"
#include "cli/song_json.h"
#include "cli/song_loading.h"

namespace cantorelle {

int RunInspectCommand(const std::vector<std::string>& args) {
  const auto options = ParseInspectArgs(args);
  if (!options) {
    PrintUsageError(options.Message());
    return kExitUsage;
  }
  const auto content = FileContent::Open(options->File);
  if (!content) {
    PrintError(content.Message());
    return kExitFailure;
  }
  const SongLoad load = LoadSong(content->Bytes(), options->File, options->Kar);
  if (!load.Loaded) {
    PrintMessages(load.Messages);
    return kExitFailure;
  }
  return WriteStdout(SongToJson(*load.Loaded, options->Summary) + "\n") ? kExitOk : kExitFailure;
}

}  // namespace cantorelle
