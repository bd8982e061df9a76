#pragma once

// Runs the built cantorelle-kar as a child process and captures what it prints.

#include <string>
#include <vector>

#include "tests/support/smf_builder.h"

namespace cantorelle::testing {

struct ToolRun {
  int ExitCode = -1;       // the exit status; 128 + the signal number when a signal ended it
  long PeakKilobytes = 0;  // the peak resident memory of the tool and the programs it ran
  std::string Out;
  std::string Err;
  std::vector<std::string> ErrLines() const;
};

// Runs the tool with args and waits for it to end.
ToolRun RunTool(const std::vector<std::string>& args);

// A fresh empty folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteString(const std::string& path, const std::string& text);
Bytes ReadBytes(const std::string& path);
std::vector<std::string> FolderEntries(const std::string& path);

}  // namespace cantorelle::testing
