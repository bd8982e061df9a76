/*
 * Sends a command's result to standard output and its diagnostics to standard error, so piped
 * output stays free of messages. Message lines go through PrintMessage, which ends them with a
 * newline; the two Report functions choose wording and exit code from the error's kind.
 */
#include "cli/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/command_line.h"

namespace cantorelle {

bool WriteStdout(std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fwrite may only fill the buffer, so a full disk can first show up at the flush.
  if (!written || std::fflush(stdout) != 0) {
    // Saved before the message is built, since building it may change errno; still 0 if the
    // failure set none.
    const int error = errno;
    PrintError(std::string("cannot write to standard output: ") +
               (error != 0 ? std::strerror(error) : "write failed"));
    return false;
  }
  return true;
}

void PrintMessage(const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
}

void PrintMessages(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) {
    PrintMessage(message);
  }
}

void PrintNotices(const std::vector<std::string>& notices) {
  for (const std::string& notice : notices) {
    PrintMessage("note: " + notice);
  }
}

void PrintError(const std::string& message) {
  PrintMessage("cantorelle-kar: " + message);
}

void PrintUsageError(const std::string& message) {
  PrintMessage("cantorelle-kar " + message);
  const std::string usage = UsageText();
  std::fwrite(usage.data(), 1, usage.size(), stderr);
}

int ReportFailure(const Error& error) {
  if (error.Kind == ErrorKind::Usage) {
    PrintUsageError(error.Message);
    return kExitUsage;
  }
  if (HasMessage(error)) {
    PrintError(error.Message);
  }
  // Failure even when nothing was printed.
  return kExitFailure;
}

int ReportLoadFailure(const LoadFailure& failure) {
  for (const Error& message : failure.Messages) {
    // The readers' messages and the load command's are the window's message boxes, printed as
    // they are; any other is the tool's own.
    switch (message.Kind) {
      case ErrorKind::MidiFile:
      case ErrorKind::KaraokeFile:
      case ErrorKind::KaraokeHeader:
      case ErrorKind::Load:
        PrintMessage(message.Message);
        break;
      default:
        // The returned code is dropped: even a usage error in the list ends in kExitFailure.
        ReportFailure(message);
        break;
    }
  }
  return kExitFailure;
}

}  // namespace cantorelle
