#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// cantorelle-kar inspect [--kar | --import [--encoding NAME]] [--summary] FILE
struct InspectOptions {
  bool Kar = false;
  bool Summary = false;
  bool Import = false;                  // through the import of files from other tools
  std::optional<std::string> Encoding;  // with Import: the texts' encoding, else found
  std::string File;
};

// cantorelle-kar write [--kar] SOURCE TARGET [--lyrics TSV] [--file-info TEXT]...
//                      [--song-info TEXT]...
struct WriteOptions {
  bool Kar = false;
  std::string Source;
  std::string Target;
  std::optional<std::string> LyricsPath;
  std::vector<std::string> FileInfo;  // at most 2
  std::vector<std::string> SongInfo;  // at most 3
};

// The options of one command: flags without a value, and options that take one.
struct OptionTable {
  std::map<std::string, bool*> Flags;
  std::map<std::string, std::function<void(std::string)>> Valued;
};

// Walks args, filling the table's targets; returns the positional arguments, or a failure.
// Options may stand anywhere, as "--name VALUE" or "--name=VALUE"; "--" ends the options.
Result<std::vector<std::string>> ParseOptions(const std::vector<std::string>& args,
                                              const OptionTable& table);

// The text printed for --help and after a usage error.
std::string UsageText();

// args are the arguments after the command's name. Options may stand anywhere, as "--name VALUE"
// or "--name=VALUE"; "--" ends the options. A failure carries the usage error's message.
Result<InspectOptions> ParseInspectArgs(const std::vector<std::string>& args);
Result<WriteOptions> ParseWriteArgs(const std::vector<std::string>& args);

}  // namespace cantorelle
