// cantorelle-kar: loads MIDI and karaoke files the way the editor does, prints what it read as
// JSON, writes .KAR files with lyrics and information lines, times lyrics from taps, plays songs
// and exports their lyrics.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/batch_command.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/import_write_command.h"
#include "cli/play_program.h"
#include "platform/temporary_files.h"

namespace cantorelle {
namespace {

// "play" runs the play program built beside this one, which carries the synthesizer.
int RunPlay(const std::vector<std::string>& args) {
  std::string program = PlayProgramPath();
  std::string name = "cantorelle-kar play";
  std::vector<std::string> copies(args);
  std::vector<char*> argv{name.data()};
  for (std::string& arg : copies) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  PrintError("play: cannot start " + program + ": " + std::strerror(errno));
  return kExitFailure;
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
    return WritesImport(args) ? RunImportWriteCommand(args) : RunWriteCommand(args);
  }
  if (command == "tap") {
    return RunTapCommand(args);
  }
  if (command == "play") {
    return RunPlay(args);
  }
  if (command == "export") {
    return RunExportCommand(args);
  }
  if (command == "batch") {
    return RunBatchCommand(args);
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
  // A file being written is not left behind half-done when the tool is interrupted.
  cantorelle::RemoveTemporaryFilesOnTermination();
  try {
    return cantorelle::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    cantorelle::PrintError("out of memory");
  } catch (const std::exception& e) {
    cantorelle::PrintError(std::string("internal error: ") + e.what());
  }
  return cantorelle::kExitFailure;
}
