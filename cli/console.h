#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cantorelle {

// Writes text to standard output and flushes it; false when that fails (a closed pipe, a full
// disk), after a message on standard error.
bool WriteStdout(std::string_view text);

// Each message on its own line of standard error.
void PrintMessages(const std::vector<std::string>& messages);
void PrintMessage(const std::string& message);

// The tool's own failure message, "cantorelle-kar: " and message, on standard error.
void PrintError(const std::string& message);

// A usage error: the message, then the usage text, on standard error.
void PrintUsageError(const std::string& message);

}  // namespace cantorelle
