// cantorelle-kar write: the song loaded as the window loads it, the lyrics and information lines
// given set as edits of the document, and the document saved as the window saves it.
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/lyrics_flow_edit.h"
#include "cli/lyrics_tsv.h"
#include "cli/tool_save.h"
#include "edit/song_document.h"
#include "edit/song_load.h"
#include "edit/song_save.h"
#include "model/text_codec.h"
#include "platform/file_store.h"

namespace cantorelle {
namespace {

// An information line holds at most 253 characters: "@I" or "@T" and the line fill a text event
// with a one-byte length.
constexpr std::size_t kMaxInfoLineCharacters = 253;

// The caption of the lyrics file's step in the history.
constexpr const char* kLyricsFileCaption = "Lyrics File";

// Empty when line can be written as an information line, otherwise the reason.
std::string CheckInfoLine(const std::string& line) {
  if (!Utf8ToCp1252(line)) {
    return "the text is not valid UTF-8 or holds a character that windows-1252 cannot hold";
  }
  if (const std::size_t n = Utf8Length(line); n > kMaxInfoLineCharacters) {
    return "the text has " + std::to_string(n) + " characters; an information line holds at " +
           "most 253";
  }
  return {};
}

// The lines given, in order, the rest empty; nullopt when none is given (the lines stay).
template <std::size_t N>
Result<std::optional<std::array<std::string, N>>> InfoLines(const std::vector<std::string>& given,
                                                            const std::string& option) {
  using R = Result<std::optional<std::array<std::string, N>>>;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (const std::string reason = CheckInfoLine(given[i]); !reason.empty()) {
      return R::Failure(ErrorKind::Input, option + " " + std::to_string(i + 1) + ": " + reason);
    }
  }
  if (given.empty()) {
    return std::optional<std::array<std::string, N>>();
  }
  std::array<std::string, N> lines;
  for (std::size_t i = 0; i < given.size(); ++i) {
    lines[i] = given[i];
  }
  return std::optional<std::array<std::string, N>>(std::move(lines));
}

// The lyrics of the file at path in place of all the song's lyrics, as one edit.
Result<SetLyrics> LyricsFileEdit(const Song& song, const std::string& path) {
  const auto bytes = ReadFileBytes(path, kTextFileLimit);
  if (!bytes) {
    return Result<SetLyrics>::Failure(ErrorKind::Io, bytes.Message());
  }
  const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto lyrics = ParseLyricsTsv(content, song.Length);
  if (!lyrics) {
    return Result<SetLyrics>::Failure(ErrorKind::Input, path + ": " + lyrics.Message());
  }
  SetLyrics edit{kLyricsFileCaption, {}};
  for (std::size_t step = 0; step < song.Lyrics.Text.size(); ++step) {
    if (!song.Lyrics.Text[step].empty()) {
      edit.Changes.push_back({static_cast<int32_t>(step), std::string()});
    }
  }
  // A step given twice takes the text given last: the file's text wins over the clearing.
  for (LyricLine& lyric : lyrics.Value()) {
    edit.Changes.push_back({lyric.Step, std::move(lyric.Text)});
  }
  return edit;
}

// Every edit the options ask for, applied to the document in order: the lyrics (from the file or
// the flow), then the file and the song information lines.
Result<Done> ApplyEdits(SongDocument& document, const WriteOptions& options) {
  std::vector<Edit> edits;
  if (options.LyricsPath || options.FlowPath) {
    std::vector<std::string> notes;
    auto lyrics = options.FlowPath
                      ? FlowEdit(document.CurrentSong(), options, Windows1252Text(), notes)
                      : LyricsFileEdit(document.CurrentSong(), *options.LyricsPath);
    PrintMessages(notes);
    if (!lyrics) {
      return Result<Done>::Failure(lyrics.Error());
    }
    edits.emplace_back(std::move(lyrics.Value()));
  }
  auto fileInfo = InfoLines<2>(options.FileInfo, "--file-info");
  if (!fileInfo) {
    return Result<Done>::Failure(fileInfo.Error());
  }
  auto songInfo = InfoLines<3>(options.SongInfo, "--song-info");
  if (!songInfo) {
    return Result<Done>::Failure(songInfo.Error());
  }
  if (fileInfo.Value()) {
    edits.emplace_back(SetFileInfo{std::move(*fileInfo.Value()), 0});
  }
  if (songInfo.Value()) {
    edits.emplace_back(SetSongInfo{std::move(*songInfo.Value()), 0});
  }
  for (Edit& edit : edits) {
    if (auto applied = document.Apply(std::move(edit)); !applied) {
      return Result<Done>::Failure(applied.Error());
    }
  }
  return Done{};
}

// Saves through the one save path, the file replaced atomically. A song the writer refuses is
// named with the writer's reason; the file store's messages name the file themselves.
Result<Done> Save(SongDocument& document, const std::string& target) {
  bool writing = false;
  auto saved = SaveFromTool(document, target, writing);
  if (saved || writing) {
    return saved;
  }
  return Result<Done>::Failure(
      saved.Kind() == ErrorKind::Unexplained ? ErrorKind::General : saved.Kind(),
      "cannot write " + target + ": " +
          (saved.Message().empty() ? std::string("the song cannot be saved as a .KAR file")
                                   : saved.Message()));
}

}  // namespace

int RunWriteCommand(const std::vector<std::string>& args) {
  const auto options = ParseWriteArgs(args);
  if (!options) {
    return ReportFailure(options.Error());
  }
  auto bytes = ReadFileBytes(options->Source, kSongFileLimit);
  if (!bytes) {
    return ReportFailure(Error{ErrorKind::Io, bytes.Message()});
  }
  SongDocument document;
  // The bytes become the song's: the writer copies the tracks from them.
  auto loaded = LoadIntoDocument(document, std::move(bytes.Value()), options->Source, options->Kar);
  if (!loaded) {
    return ReportLoadFailure(loaded.Error());
  }
  if (auto edited = ApplyEdits(document, options.Value()); !edited) {
    return ReportFailure(edited.Error());
  }
  if (auto saved = Save(document, options->Target); !saved) {
    return ReportFailure(saved.Error());
  }
  return kExitOk;
}

}  // namespace cantorelle
