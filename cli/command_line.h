#pragma once

#include <cstdint>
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

// cantorelle-kar write [--kar] SOURCE TARGET [--lyrics TSV | --flow TEXT [--track N]
//                      [--from STEP] [--hyphenate LANG]] [--singer N]
//                      [--singer-name N=NAME]... [--singer-track N=TRACK]...
//                      [--file-info TEXT]... [--song-info TEXT]...
struct WriteOptions {
  bool Kar = false;
  std::string Source;
  std::string Target;
  std::optional<std::string> LyricsPath;
  std::vector<std::string> FileInfo;  // at most 2
  std::vector<std::string> SongInfo;  // at most 3
  // The lyrics text to flow onto the melody, and how (only with FlowPath).
  std::optional<std::string> FlowPath;
  std::optional<int32_t> FlowTrack;  // 1 to 15; none: the melody the editor picks
  int32_t FlowFrom = 0;
  std::optional<std::string> Hyphenate;  // a language such as "en_US"
  bool FlowStrict = false;               // one syllable a note start, no alignment
  // The singer (zero-based) whose lane --lyrics or --flow writes; the song gets singers up to
  // them as needed.
  int32_t Singer = 0;
  // --singer-name and --singer-track: by singer (zero-based), the name and the melody track
  // (1 to 15) to give them; the song gets singers up to the highest one named.
  std::map<int32_t, std::string> SingerNames;
  std::map<int32_t, int32_t> SingerTracks;
};

// How export loads its FILE: as Load MID File, as Load KAR File, or through the import of files
// made by other tools.
enum class ExportLoad : uint8_t { Mid, Kar, Import };
enum class ExportFormat : uint8_t { Lrc, UltraStar, Ass, Mp4, Cdg };

// cantorelle-kar export [--kar|--import] FILE OUT --lrc|--ultrastar|--ass [--track N]
//   [--singer N] (with --ultrastar)
// cantorelle-kar export [--kar|--import] FILE OUT.mp4 --mp4 [--size 1280x720|1920x1080]
//   [--fps 30|60] [--background IMAGE]
// cantorelle-kar export [--kar|--import] FILE OUT.cdg --cdg (OUT.cdg and the OUT.mp3 beside it)
struct ExportOptions {
  ExportLoad Load = ExportLoad::Mid;
  ExportFormat Format = ExportFormat::Lrc;
  std::string File;
  std::string Out;
  std::optional<int32_t> Track;  // the melody of the UltraStar notes; none: the editor's pick
  // 1 to 4: that singer's UltraStar part alone; none: every singer's part.
  std::optional<int32_t> Singer;
  // The video's picture size, frame rate and background image (empty: the dark background).
  int32_t Width = 1280;
  int32_t Height = 720;
  int32_t Fps = 30;
  std::string Background;
  bool Force = false;  // replace existing files (OUT, the WAV or MP3 beside it)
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
// or "--name=VALUE"; "--" ends the options. A failure is a usage error (ErrorKind::Usage) with
// its message.
Result<InspectOptions> ParseInspectArgs(const std::vector<std::string>& args);
Result<WriteOptions> ParseWriteArgs(const std::vector<std::string>& args);

// The singer (zero-based) of a --singer value, "1" to "4"; a usage error naming the command
// otherwise.
Result<int32_t> SingerNumber(const std::string& command, const std::string& text);
Result<ExportOptions> ParseExportArgs(const std::vector<std::string>& args);

}  // namespace cantorelle
