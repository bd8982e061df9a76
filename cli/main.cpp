// cantorelle-kar: loads MIDI and karaoke files the way the editor does, prints what it read as
// JSON, writes .KAR files with lyrics and information lines, and plays songs.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"

#if defined(CANTORELLE_HAVE_PLAY) && CANTORELLE_HAVE_PLAY
#include "cli/play_command.h"
#endif

namespace cantorelle {
namespace {

int RunPlay(const std::vector<std::string>& args) {
#if defined(CANTORELLE_HAVE_PLAY) && CANTORELLE_HAVE_PLAY
  return RunPlayCommand(args);
#else
  (void)args;
  PrintError("play: playback is not available in this build");
  return kExitFailure;
#endif
}

int Run(const std::vector<std::string>& argv) {
  if (argv.empty()) {
    PrintUsageError("needs a command");
    return kExitUsage;
  }
  const std::string& command = argv.front();
  const std::vector<std::string> args(argv.begin() + 1, argv.end());
  if (command == "inspect") {
    return RunInspectCommand(args);
  }
  if (command == "write") {
    return RunWriteCommand(args);
  }
  if (command == "play") {
    return RunPlay(args);
  }
  if (command == "--help" || command == "-h" || command == "help") {
    return WriteStdout(UsageText()) ? kExitOk : kExitFailure;
  }
  PrintUsageError("has no command \"" + command + "\"");
  return kExitUsage;
}

}  // namespace
}  // namespace cantorelle

int main(int argc, char** argv) {
  try {
    return cantorelle::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    cantorelle::PrintError("out of memory");
  } catch (const std::exception& e) {
    cantorelle::PrintError(std::string("internal error: ") + e.what());
  }
  return cantorelle::kExitFailure;
}
