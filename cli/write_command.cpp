// cantorelle-kar write: the song loaded as the window loads it, the lyrics and information lines
// given set as edits of the document, and the document saved as the window saves it.
#include <algorithm>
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
#include "model/singers.h"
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

// The lyrics of the file at path in place of all the lyrics of the singer's lane, as one edit.
Result<SetLyrics> LyricsFileEdit(const Song& song, const std::string& path, int32_t singer) {
  const auto bytes = ReadFileBytes(path, kTextFileLimit);
  if (!bytes) {
    return Result<SetLyrics>::Failure(ErrorKind::Io, bytes.Message());
  }
  const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto lyrics = ParseLyricsTsv(content, song.Length);
  if (!lyrics) {
    return Result<SetLyrics>::Failure(ErrorKind::Input, path + ": " + lyrics.Message());
  }
  SetLyrics edit{kLyricsFileCaption, {}, std::nullopt, singer};
  const LyricGrid& lane = LaneOf(song, singer);
  for (std::size_t step = 0; step < lane.Text.size(); ++step) {
    if (!lane.Text[step].empty()) {
      edit.Changes.push_back({static_cast<int32_t>(step), std::string()});
    }
  }
  // A step given twice takes the text given last: the file's text wins over the clearing.
  for (LyricLine& lyric : lyrics.Value()) {
    edit.Changes.push_back({lyric.Step, std::move(lyric.Text)});
  }
  return edit;
}

// The singers the options ask for, as one Singers edit: the song's own, then new ones up to the
// highest singer that --singer, --singer-name or --singer-track names, with the names and melody
// tracks given. Nothing when the song already has them so.
Result<Done> ApplySingers(SongDocument& document, const WriteOptions& options) {
  const Song& song = document.CurrentSong();
  int32_t count = SingerCount(song);
  if (options.LyricsPath || options.FlowPath) {
    count = std::max(count, options.Singer + 1);
  }
  for (const auto& [singer, name] : options.SingerNames) {
    count = std::max(count, singer + 1);
  }
  for (const auto& [singer, track] : options.SingerTracks) {
    count = std::max(count, singer + 1);
    if (track > song.TrackCount) {
      return Result<Done>::Failure(ErrorKind::Input,
                                   "--singer-track " + std::to_string(singer + 1) + "=" +
                                       std::to_string(track) + ": " + options.Source + " has " +
                                       std::to_string(song.TrackCount) + " note tracks");
    }
  }
  std::vector<SingerPart> parts = SingersUpTo(song, count);
  for (const auto& [singer, name] : options.SingerNames) {
    parts[static_cast<std::size_t>(singer)].Name = name;
  }
  for (const auto& [singer, track] : options.SingerTracks) {
    parts[static_cast<std::size_t>(singer)].MelodyTrack = track;
  }
  if (count == 1 && (!options.SingerNames.empty() || !options.SingerTracks.empty())) {
    PrintMessage(
        "note: a karaoke file keeps the name and melody track of singers only in a song "
        "of two or more; " +
        options.Target + " is written as a song of one singer");
  }
  if (auto applied = document.Apply(SetSingers{parts, {}}); !applied) {
    return Result<Done>::Failure(applied.Error());
  }
  // The first singer's melody is the document's, as a track the user chose.
  if (options.SingerTracks.contains(0)) {
    document.SetMelodyTrack(options.SingerTracks.at(0));
  }
  return Done{};
}

// The flow's options with the singer's melody track when none is given: the first singer's as
// the editor picks it, unless the file or the options named one; another singer's as the
// document gives it (SongDocument::MelodyTrackOf).
WriteOptions FlowOptions(const SongDocument& document, const WriteOptions& options) {
  WriteOptions flow = options;
  if (!flow.FlowTrack && (options.Singer > 0 || FirstSingerMelody(document.CurrentSong()) != 0 ||
                          options.SingerTracks.contains(0))) {
    flow.FlowTrack = document.MelodyTrackOf(options.Singer);
  }
  return flow;
}

// Every edit the options ask for, applied to the document in order: the singers, the lyrics
// (from the file or the flow), then the file and the song information lines.
Result<Done> ApplyEdits(SongDocument& document, const WriteOptions& options) {
  if (auto singers = ApplySingers(document, options); !singers) {
    return singers;
  }
  std::vector<Edit> edits;
  if (options.LyricsPath || options.FlowPath) {
    std::vector<std::string> notes;
    auto lyrics = options.FlowPath
                      ? FlowEdit(document.CurrentSong(), FlowOptions(document, options),
                                 Windows1252Text(), notes)
                      : LyricsFileEdit(document.CurrentSong(), *options.LyricsPath, options.Singer);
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
  std::vector<std::string> notices;
  auto loaded =
      LoadIntoDocument(document, std::move(bytes.Value()), options->Source, options->Kar, &notices);
  if (!loaded) {
    return ReportLoadFailure(loaded.Error());
  }
  PrintNotices(notices);
  if (auto edited = ApplyEdits(document, options.Value()); !edited) {
    return ReportFailure(edited.Error());
  }
  if (auto saved = Save(document, options->Target); !saved) {
    return ReportFailure(saved.Error());
  }
  return kExitOk;
}

}  // namespace cantorelle
