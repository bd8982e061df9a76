#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/lyrics_tsv.h"
#include "cli/song_loading.h"
#include "kar/kar_writer.h"
#include "model/text_codec.h"
#include "platform/file_store.h"

namespace cantorelle {
namespace {

// An information line holds at most 253 characters: "@I" or "@T" and the line fill a text event
// with a one-byte length.
constexpr std::size_t kMaxInfoLineCharacters = 253;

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

// Replaces lines with those given, in order, the rest empty; nothing changes when none is given.
template <std::size_t N>
bool SetInfoLines(std::array<std::string, N>& lines, const std::vector<std::string>& given,
                  const std::string& option) {
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (const std::string reason = CheckInfoLine(given[i]); !reason.empty()) {
      PrintError(option + " " + std::to_string(i + 1) + ": " + reason);
      return false;
    }
  }
  if (!given.empty()) {
    for (std::size_t i = 0; i < N; ++i) {
      lines[i] = i < given.size() ? given[i] : std::string();
    }
  }
  return true;
}

// Empties the grid and stores the lyrics of the file at path.
bool SetLyricsFromFile(Song& song, const std::string& path) {
  const auto bytes = ReadFileBytes(path, kTextFileLimit);
  if (!bytes) {
    PrintError(bytes.Message());
    return false;
  }
  const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const auto lyrics = ParseLyricsTsv(content, song.Length);
  if (!lyrics) {
    PrintError(path + ": " + lyrics.Message());
    return false;
  }
  for (std::string& text : song.Lyrics.Text) {
    text.clear();
  }
  for (const LyricLine& lyric : lyrics.Value()) {
    song.Lyrics.Text[static_cast<std::size_t>(lyric.Step)] = lyric.Text;
  }
  return true;
}

bool ApplyEdits(Song& song, const WriteOptions& options) {
  if (options.LyricsPath && !SetLyricsFromFile(song, *options.LyricsPath)) {
    return false;
  }
  return SetInfoLines(song.FileInfoLines, options.FileInfo, "--file-info") &&
         SetInfoLines(song.SongInfoLines, options.SongInfo, "--song-info");
}

bool SaveSong(const Song& song, const std::string& target) {
  const auto output = SaveKarFile(SaveInputOf(song));
  if (!output) {
    PrintError("cannot write " + target + ": " +
               (output.Message().empty() ? std::string("the song cannot be saved as a .KAR file")
                                         : output.Message()));
    return false;
  }
  for (int i = 0; i < output->UhOhCount; ++i) {
    PrintMessage("Uh oh.");
  }
  if (const std::string error = WriteFileAtomically(target, output->Bytes); !error.empty()) {
    PrintError(error);
    return false;
  }
  return true;
}

}  // namespace

int RunWriteCommand(const std::vector<std::string>& args) {
  const auto options = ParseWriteArgs(args);
  if (!options) {
    PrintUsageError(options.Message());
    return kExitUsage;
  }
  auto bytes = ReadFileBytes(options->Source, kSongFileLimit);
  if (!bytes) {
    PrintError(bytes.Message());
    return kExitFailure;
  }
  SongLoad load = LoadSong(bytes.Value(), options->Source, options->Kar);
  if (!load.Loaded) {
    PrintMessages(load.Messages);
    return kExitFailure;
  }
  Song& song = *load.Loaded;
  song.SourceBytes = std::move(bytes.Value());  // the writer copies the tracks from them
  if (!ApplyEdits(song, options.Value()) || !SaveSong(song, options->Target)) {
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace cantorelle
