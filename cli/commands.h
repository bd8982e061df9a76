#pragma once

#include <string>
#include <vector>

namespace cantorelle {

// The tool's commands. args are the arguments after the command's name; each returns the exit
// code (kExitOk, kExitFailure or kExitUsage of command_line.h). The song goes to standard
// output, every message to standard error.
int RunInspectCommand(const std::vector<std::string>& args);
int RunWriteCommand(const std::vector<std::string>& args);
int RunTapCommand(const std::vector<std::string>& args);
int RunExportCommand(const std::vector<std::string>& args);

}  // namespace cantorelle
