#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "edit/song_load.h"
#include "model/error.h"

namespace cantorelle {

// Writes text to standard output and flushes it; false when that fails (a closed pipe, a full
// disk), after a message on standard error.
bool WriteStdout(std::string_view text);

// Each message on its own line of standard error.
void PrintMessages(const std::vector<std::string>& messages);
void PrintMessage(const std::string& message);

// What a load noticed (LoadRequest::Notices), each on its own line of standard error behind
// "note: ".
void PrintNotices(const std::vector<std::string>& notices);

// The tool's own failure message, "cantorelle-kar: " and message, on standard error.
void PrintError(const std::string& message);

// A usage error: the message, then the usage text, on standard error.
void PrintUsageError(const std::string& message);

// Reports a command's failure and gives its exit code: a usage error (ErrorKind::Usage) as
// PrintUsageError does, exit 2; any other error as PrintError does, exit 1 (an unexplained one
// prints nothing).
int ReportFailure(const Error& error);

// Reports a failed load with the lines of the message boxes the window shows, exit 1.
int ReportLoadFailure(const LoadFailure& failure);

}  // namespace cantorelle
