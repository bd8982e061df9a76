// cantorelle-kar-play: the play command of cantorelle-kar in a program of its own. The
// synthesizer pulls in several dozen shared libraries whose loading would slow every start of
// cantorelle-kar by about ten milliseconds; cantorelle-kar starts this program only for "play".
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/play_command.h"
#include "platform/temporary_files.h"

int main(int argc, char** argv) {
  // A WAV being written is not left behind half-done when the render is interrupted.
  cantorelle::RemoveTemporaryFilesOnTermination();
  try {
    return cantorelle::RunPlayCommand(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    cantorelle::PrintError("out of memory");
  } catch (const std::exception& e) {
    cantorelle::PrintError(std::string("internal error: ") + e.what());
  }
  return cantorelle::kExitFailure;
}
