/*
 * Turns a song file of another tool into a saved TARGET: it parses the arguments, imports SOURCE,
 * replaces lyrics and information lines as asked, and saves the outcome. RunImportWriteCommand
 * passes one Song in memory from step to step, so TARGET is first touched by the save at the end.
 * Helpers that can fail print their own error and return false, which becomes a failure exit code.
 * One text encoding, settled after the import, serves both the lyrics checks and the save.
 */
#include "cli/import_write_command.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/lyrics_flow_edit.h"
#include "cli/lyrics_tsv.h"
#include "cli/tool_save.h"
#include "edit/song_document.h"
#include "edit/song_save.h"
#include "kar/info_lines.h"
#include "model/text_codec.h"
#include "platform/file_store.h"
#include "songimport/song_import.h"

namespace cantorelle {
namespace {

std::string ListedNames() {
  std::string names;
  for (const std::string_view name : TextEncodings()) {
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return names;
}

// Empty when line can stand as an information line; otherwise the reason. Whether the text
// encoding holds its characters is the writer's to say, with the message of every save.
std::string CheckInfoLine(const std::string& line) {
  if (!IsValidUtf8(line)) {
    return "the text is not valid UTF-8";
  }
  if (const std::size_t n = Utf8Length(line); n > kInfoLineMaxCharacters) {
    return "the text has " + std::to_string(n) + " characters; an information line holds at " +
           "most " + std::to_string(kInfoLineMaxCharacters);
  }
  return {};
}

// Replaces lines with those given, in order, the rest empty; nothing changes when none is given.
template <std::size_t N>
bool SetInfoLines(std::array<std::string, N>& lines, const std::vector<std::string>& given,
                  const std::string& option) {
  // All given lines are checked before any is stored, so a refused one leaves the array as it was.
  // The message counts from 1: a bad given[1] is reported as "--song-info 2".
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (const std::string reason = CheckInfoLine(given[i]); !reason.empty()) {
      PrintError(option + " " + std::to_string(i + 1) + ": " + reason);
      return false;
    }
  }
  if (!given.empty()) {
    // With N = 3 and one line given, lines[0] takes it while lines[1] and lines[2] are emptied, so
    // no imported line stays beside the user's.
    for (std::size_t i = 0; i < N; ++i) {
      lines[i] = i < given.size() ? given[i] : std::string();
    }
  }
  return true;
}

// Empties the grid and stores the lyrics of the file at path, checked against the encoding the
// target is written in.
bool SetLyricsFromFile(Song& song, const std::string& path, std::string_view encoding) {
  const auto bytes = ReadFileBytes(path, kTextFileLimit);
  if (!bytes) {
    PrintError(bytes.Message());
    return false;
  }
  const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const auto lyrics = ParseLyricsTsv(content, song.Length, encoding);
  if (!lyrics) {
    PrintError(path + ": " + lyrics.Message());
    return false;
  }
  // The old lyrics go only after the whole file has parsed, so a faulty line leaves the song
  // untouched.
  for (std::string& text : song.Lyrics.Text) {
    text.clear();
  }
  song.Lyrics.Timed.clear();
  for (const LyricLine& lyric : lyrics.Value()) {
    // ParseLyricsTsv has refused signs and steps above song.Length, so the index is not negative.
    // Step song.Length itself is accepted, so the grid needs a slot for it.
    song.Lyrics.Text[static_cast<std::size_t>(lyric.Step)] = lyric.Text;
  }
  return true;
}

// The encoding of the target's texts as the lyrics text's check needs it: the tool flows one
// text a run, so the name can wait in a static for the plain function that the check calls.
std::string& FlowEncoding() {
  static std::string name;
  return name;
}
// Called through a plain function pointer, which cannot capture the encoding; the name comes from
// FlowEncoding(), so that must be set before the flow starts.
bool HoldsInFlowEncoding(std::string_view character) {
  return EncodeText(character, FlowEncoding()).Bytes.has_value();
}

// Flows the lyrics text onto the imported song as write --flow does on a loaded one.
bool FlowInto(Song& song, const WriteOptions& flow, const std::string& encoding) {
  FlowEncoding() = encoding;
  std::vector<std::string> notes;
  auto edit = FlowEdit(song, flow, FileTextEncoding{FlowEncoding(), &HoldsInFlowEncoding}, notes);
  // Printed before the result is looked at, so a note about a guessed melody track also reaches
  // the user when the flow then fails.
  PrintMessages(notes);
  if (!edit) {
    PrintError(edit.Message());
    return false;
  }
  for (LyricChange& change : edit->Changes) {
    song.Lyrics.Text[static_cast<std::size_t>(change.Step)] = std::move(change.Text);
  }
  return true;
}

// What the import repaired and remarked, and the information lines it had to cut, as notes.
void PrintNotes(const songimport::ImportedSong& imported, const std::vector<std::string>& cut) {
  for (const std::string& repair : imported.Repairs) {
    PrintMessage("note: " + repair);
  }
  for (const std::string& remark : imported.Remarks) {
    PrintMessage("note: " + remark);
  }
  for (const std::string& line : cut) {
    PrintMessage("note: " + line + " was cut to its first " +
                 std::to_string(kInfoLineMaxCharacters) + " characters.");
  }
}

// The one save path, as Save As takes it: the bytes built and checked, then written atomically
// over TARGET, which a refused song or a failed write leaves as it was.
bool SaveImported(Song song, const ImportWriteOptions& options, const std::string& encoding) {
  SongDocument document;
  document.Open(std::move(song));
  bool writing = false;
  const auto saved =
      SaveFromTool(document, options.Target, writing, SaveChoices{encoding, options.LyricEvents});
  if (saved) {
    return true;
  }
  // Once writing is set, the message is printed as it stands. Before that it gets the target's
  // name in front, and an empty one is replaced by a general reason so that the line does not end
  // at the colon.
  if (writing) {
    PrintError(saved.Message());
  } else {
    PrintError("cannot write " + options.Target + ": " +
               (saved.Message().empty() ? std::string("the song cannot be saved as a .KAR file")
                                        : saved.Message()));
  }
  return false;
}

}  // namespace

// The search stops at the first "--", so {"--", "--import", "b.kar"} gives false: there the word
// is a file name.
bool WritesImport(const std::vector<std::string>& args) {
  const auto end = std::find(args.begin(), args.end(), "--");
  return std::find(args.begin(), end, "--import") != end;
}

// One table of setters fills the options, and the checks follow. The flow's options are gathered
// aside and go through ParseWriteArgs, so their rules are kept in one place.
Result<ImportWriteOptions> ParseImportWriteArgs(const std::vector<std::string>& args) {
  using R = Result<ImportWriteOptions>;
  ImportWriteOptions options;
  bool import = false;
  // The flow's options, parsed again as write --flow parses them.
  std::vector<std::string> flowArgs;
  bool strict = false;
  // Makes a setter that keeps option and value side by side: "--flow words.txt --track 3" leaves
  // {"--flow", "words.txt", "--track", "3"}. It stores only the pointer to name, which must
  // outlive the parse, as a string literal does.
  const auto flowOption = [&](const char* name) {
    return [&flowArgs, name](std::string v) {
      flowArgs.push_back(name);
      flowArgs.push_back(std::move(v));
    };
  };
  OptionTable table;
  table.Flags = {{"--import", &import},
                 {"--lyric-events", &options.LyricEvents},
                 {"--strict", &strict},
                 {"--merge-singers", &options.MergeSingers}};
  table.Valued = {
      {"--encoding", [&](std::string v) { options.Encoding = std::move(v); }},
      {"--text-encoding", [&](std::string v) { options.TextEncoding = std::move(v); }},
      {"--lyrics", [&](std::string v) { options.LyricsPath = std::move(v); }},
      {"--ultrastar", [&](std::string v) { options.SongTextPath = std::move(v); }},
      {"--file-info", [&](std::string v) { options.FileInfo.push_back(std::move(v)); }},
      {"--song-info", [&](std::string v) { options.SongInfo.push_back(std::move(v)); }},
      {"--flow", flowOption("--flow")},
      {"--track", flowOption("--track")},
      {"--from", flowOption("--from")},
      {"--hyphenate", flowOption("--hyphenate")},
  };
  auto positional = ParseOptions(args, table);
  if (!positional) {
    return R::Failure("write: " + positional.Message());
  }
  if (!import) {
    return R::Failure("write: --import is missing");
  }
  if (positional->size() != 2) {
    return R::Failure("write: expected SOURCE and TARGET, got " +
                      std::to_string(positional->size()) + " file names");
  }
  for (const auto& [option, name] : {std::pair{"--encoding", &options.Encoding},
                                     std::pair{"--text-encoding", &options.TextEncoding}}) {
    if (*name && !ListedEncoding(**name)) {
      return R::Failure(std::string("write: ") + option + " \"" + **name +
                        "\" is not one of the text encodings " + ListedNames());
    }
  }
  if (options.FileInfo.size() > 2) {
    return R::Failure("write: at most two --file-info lines, got " +
                      std::to_string(options.FileInfo.size()));
  }
  if (options.SongInfo.size() > 3) {
    return R::Failure("write: at most three --song-info lines, got " +
                      std::to_string(options.SongInfo.size()));
  }
  options.Source = positional.Value()[0];
  options.Target = positional.Value()[1];
  // --strict takes no value and so never enters flowArgs; testing it here sends it to
  // ParseWriteArgs even when it is given alone.
  if (!flowArgs.empty() || strict) {
    // Rebuilds a plain write command line with the options in front, such as --strict --flow
    // words.txt -- SOURCE TARGET. The "--" keeps a file name that starts with a dash from being
    // read as an option.
    std::vector<std::string> write = {"--", options.Source, options.Target};
    write.insert(write.begin(), flowArgs.begin(), flowArgs.end());
    if (strict) {
      write.insert(write.begin(), "--strict");
    }
    auto flow = ParseWriteArgs(write);
    if (!flow) {
      return R::Failure(flow.Message());
    }
    if (flow->FlowPath && options.LyricsPath) {
      return R::Failure("write: --flow and --lyrics cannot be given together");
    }
    options.Flow = std::move(flow.Value());
  }
  if (options.SongTextPath && (options.LyricsPath || options.Flow)) {
    return R::Failure(std::string("write: --ultrastar and ") +
                      (options.LyricsPath ? "--lyrics" : "--flow") + " cannot be given together");
  }
  return options;
}

int RunImportWriteCommand(const std::vector<std::string>& args) {
  const auto options = ParseImportWriteArgs(args);
  if (!options) {
    PrintUsageError(options.Message());
    return kExitUsage;
  }
  const auto bytes = ReadFileBytes(options->Source, kSongFileLimit);
  if (!bytes) {
    PrintError(bytes.Message());
    return kExitFailure;
  }
  std::optional<std::string_view> encoding;
  if (options->Encoding) {
    encoding = *options->Encoding;
  }
  auto imported = songimport::ImportSong(bytes.Value(), options->Source, encoding);
  if (!imported) {
    PrintError(imported.Message());
    return kExitFailure;
  }
  // The text goes on before the merge, because its parts are singers that --merge-singers has to
  // see.
  if (options->SongTextPath) {
    const auto text = ReadFileBytes(*options->SongTextPath, kSongFileLimit);
    if (!text) {
      PrintError(text.Message());
      return kExitFailure;
    }
    const auto placed =
        songimport::ImportSongText(imported.Value(), text.Value(), *options->SongTextPath);
    if (!placed) {
      PrintError(placed.Message());
      return kExitFailure;
    }
  }
  if (options->MergeSingers) {
    songimport::ImportAsSingers(imported.Value(), false);
  }
  Song& song = imported->Loaded;
  // Cutting happens while the lines still come from SOURCE. Those of the command line are set
  // further down, where one that is too long is refused instead of cut.
  const std::vector<std::string> cut = CutLongInfoLines(song.FileInfoLines, song.SongInfoLines);
  PrintNotes(imported.Value(), cut);
  // The user's choice wins, then the encoding SOURCE was read in; a name that is not listed
  // becomes UTF-8. The parser has already checked the user's name, so the fallback concerns
  // SOURCE's.
  const std::string textEncoding(
      ListedEncoding(options->TextEncoding.value_or(imported->Encoding)).value_or("UTF-8"));
  if (options->LyricsPath && !SetLyricsFromFile(song, *options->LyricsPath, textEncoding)) {
    return kExitFailure;
  }
  if (options->Flow && !FlowInto(song, *options->Flow, textEncoding)) {
    return kExitFailure;
  }
  if (!SetInfoLines(song.FileInfoLines, options->FileInfo, "--file-info") ||
      !SetInfoLines(song.SongInfoLines, options->SongInfo, "--song-info")) {
    return kExitFailure;
  }
  // The song is moved out of imported here, so this has to stay the last use of both.
  return SaveImported(std::move(song), options.Value(), textEncoding) ? kExitOk : kExitFailure;
}

}  // namespace cantorelle
