// cantorelle-kar: loads MIDI and karaoke files the way the editor does, prints what it read as
// JSON, writes .KAR files with lyrics and information lines, and plays songs.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/import_write_command.h"

namespace cantorelle {
namespace {

#if defined(CANTORELLE_PLAY_PROGRAM)
// The folder this program was started from, with a trailing slash.
std::string OwnFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) {
    return "./";
  }
  path.resize(static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}
#endif

// "play" runs the play program built beside this one, which carries the synthesizer.
int RunPlay(const std::vector<std::string>& args) {
#if defined(CANTORELLE_PLAY_PROGRAM)
  std::string program = OwnFolder() + CANTORELLE_PLAY_PROGRAM;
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
    return WritesImport(args) ? RunImportWriteCommand(args) : RunWriteCommand(args);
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
