#pragma once

// cantorelle-kar write --import SOURCE TARGET [--encoding NAME] [--text-encoding NAME]
//                      [--lyric-events] [--lyrics TSV] [--file-info TEXT]... [--song-info TEXT]...
//                      [--flow TEXT [--track N] [--from STEP] [--hyphenate LANG] [--strict]]
//                      [--ultrastar TXT] [--merge-singers]
// SOURCE is read through the import of files from other tools, as File > Import Song reads it,
// and TARGET written as Save As writes it. --ultrastar puts the syllables of an UltraStar song
// text (solo, or a duet's parts each a singer) onto SOURCE in place of its own lyrics;
// --merge-singers opens a duet's singers (a file's lyric tracks of their own, or the text's
// parts) merged in one lane.

#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "model/result.h"

namespace cantorelle {

struct ImportWriteOptions {
  std::string Source;
  std::string Target;
  std::optional<std::string> Encoding;      // SOURCE's texts are read in it; else it is found
  std::optional<std::string> TextEncoding;  // TARGET's texts are written in it; else SOURCE's
  bool LyricEvents = false;                 // TARGET also carries a track of lyric events
  std::optional<std::string> LyricsPath;
  std::optional<std::string> SongTextPath;  // --ultrastar
  bool MergeSingers = false;
  std::vector<std::string> FileInfo;  // at most 2
  std::vector<std::string> SongInfo;  // at most 3
  // The lyrics flow, as write --flow takes it (its FlowPath set), checked against the
  // target's text encoding.
  std::optional<WriteOptions> Flow;
};

// Whether the arguments of "write" ask for the import: "--import" before any "--".
bool WritesImport(const std::vector<std::string>& args);

// args are the arguments after "write", "--import" among them. A failure carries the usage
// error's message.
Result<ImportWriteOptions> ParseImportWriteArgs(const std::vector<std::string>& args);

// Runs "write --import"; returns the exit code (command_line.h).
int RunImportWriteCommand(const std::vector<std::string>& args);

}  // namespace cantorelle
