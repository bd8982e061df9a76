// cantorelle-kar tap: a tapping session without the window. The song loads as `write` loads it,
// the taps come from a file of times, and the session's rules are those of the window's Tap Sync:
// snapping to the melody's note starts, the untapped syllables returned, the whole session one
// edit of the document, written with the one save path.
#include "cli/tap_command.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/tool_save.h"
#include "edit/song_document.h"
#include "edit/song_load.h"
#include "edit/song_save.h"
#include "lyrics/lyrics_text.h"
#include "lyrics/melody_track.h"
#include "lyrics/tap_time.h"
#include "lyrics/tap_times.h"
#include "model/singers.h"
#include "model/tempo_map.h"
#include "platform/file_store.h"

namespace cantorelle {
namespace {

// A whole decimal number within [low, high], or the reason why not.
Result<int32_t> WholeNumber(const std::string& option, const std::string& text, int32_t low,
                            int32_t high) {
  int32_t value = 0;
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || ptr != text.data() + text.size() || value < low || value > high) {
    return Result<int32_t>::Failure(
        ErrorKind::Input, "tap: " + option + " \"" + text + "\" is not a whole number from " +
                              std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The syllables of the lyrics text file, in order (held notes, "_", have no syllable to tap).
Result<WaitingSyllables> SyllablesOfFile(const std::string& path) {
  using R = Result<WaitingSyllables>;
  auto bytes = ReadFileBytes(path, kTextFileLimit);
  if (!bytes) {
    return R::Failure(bytes.Error());
  }
  auto text = ParseLyricsText(AsText(bytes.Value()), Windows1252Text());
  if (!text) {
    return R::Failure(ErrorKind::Input, path + ": " + text.Message());
  }
  WaitingSyllables syllables;
  for (std::string& item : text->Items) {
    if (!item.empty()) {
      syllables.push_back(std::move(item));
    }
  }
  return syllables;
}

Result<std::vector<TapTime>> TimesOfFile(const std::string& path) {
  using R = Result<std::vector<TapTime>>;
  auto bytes = ReadFileBytes(path, kTextFileLimit);
  if (!bytes) {
    return R::Failure(bytes.Error());
  }
  auto times = ParseTapTimes(AsText(bytes.Value()));
  if (!times) {
    return R::Failure(ErrorKind::Input, path + ": " + times.Message());
  }
  return times;
}

// The melody's note starts: of the track asked for (one that has notes), else of the singer's
// melody track as the document gives it (none when no track fits: nothing to snap to).
Result<std::vector<int32_t>> MelodyOf(const SongDocument& document, const TapOptions& options) {
  using R = Result<std::vector<int32_t>>;
  const Song& song = document.CurrentSong();
  const std::optional<int32_t>& track = options.Track;
  if (!track) {
    const int32_t pick = document.MelodyTrackOf(options.Singer);
    return pick == 0 ? std::vector<int32_t>() : MelodySteps(song, pick);
  }
  if (*track > song.TrackCount) {
    return R::Failure(
        ErrorKind::Input,
        "tap: --track " + std::to_string(*track) + ": the song has " +
            Counted(static_cast<std::size_t>(song.TrackCount), "note track", "note tracks"));
  }
  std::vector<int32_t> steps = MelodySteps(song, *track);
  if (steps.empty()) {
    return R::Failure(ErrorKind::Input,
                      "tap: --track " + std::to_string(*track) + ": the track has no notes");
  }
  return steps;
}

std::string Quoted(const WaitingSyllables& syllables) {
  std::string list;
  for (const std::string& syllable : syllables) {
    list += (list.empty() ? "\"" : ", \"") + syllable + "\"";
  }
  return list;
}

// The session run on the loaded song with the taps of the times file; melody gets the note
// starts the syllables were snapped to, for those left over.
Result<TapSessionEnd> TapSyllables(const TapOptions& options, const SongDocument& document,
                                   std::vector<int32_t>& melody) {
  using R = Result<TapSessionEnd>;
  const Song& song = document.CurrentSong();
  if (options.From > song.Length) {
    return R::Failure(ErrorKind::Input, "tap: --from " + std::to_string(options.From) +
                                            " lies after the song's last step, " +
                                            std::to_string(song.Length));
  }
  auto starts = MelodyOf(document, options);
  if (!starts) {
    return R::Failure(starts.Error());
  }
  melody = std::move(starts.Value());
  auto times = TimesOfFile(options.TapsPath);
  if (!times) {
    return R::Failure(times.Error());
  }
  WaitingSyllables text;
  if (options.SyllablesPath) {
    auto syllables = SyllablesOfFile(*options.SyllablesPath);
    if (!syllables) {
      return R::Failure(syllables.Error());
    }
    text = std::move(syllables.Value());
  }
  auto tempo = ReadTempoMap(song.SourceBytes);
  if (!tempo) {
    return R::Failure(ErrorKind::Input, options.Source + ": " + tempo.Message());
  }
  TapSession session(LaneOf(song, options.Singer), options.From, melody, std::move(text),
                     options.Snap, options.SyllablesPath ? GridLyrics::Clear : GridLyrics::Tap);
  if (times->size() > static_cast<std::size_t>(session.SyllableCount())) {
    return R::Failure(
        ErrorKind::Input,
        options.TapsPath + " holds " + Counted(times->size(), "tap", "taps") + " for " +
            Counted(static_cast<std::size_t>(session.SyllableCount()), "syllable", "syllables"));
  }
  for (const TapTime& time : times.Value()) {
    const int32_t step = StepAtPlayTime(tempo.Value(), options.From, options.Speed, time.Seconds);
    if (session.Tap(step).Outcome != TapOutcome::Placed) {
      return R::Failure(ErrorKind::Input, options.TapsPath + ": line " + std::to_string(time.Line) +
                                              ": the tap falls after the song's last step, " +
                                              std::to_string(song.Length));
    }
  }
  return session.Finish();
}

// The one save path: the writer's bytes, "Uh oh." for each foreign chunk, the atomic write.
Result<Done> SaveTarget(SongDocument& document, const std::string& target) {
  using R = Result<Done>;
  bool writing = false;
  auto saved = SaveFromTool(document, target, writing);
  if (saved || saved.Kind() == ErrorKind::Io) {
    return saved;
  }
  return R::Failure(
      ErrorKind::General,
      "cannot write " + target + ": " +
          (saved.Message().empty() ? "the song cannot be saved as a .KAR file" : saved.Message()));
}

// --keep-unplaced: the syllables that found no step go, in order, one a step onto the steps
// after the last melody note's step (or after the last placed syllable, when that is later).
// Fails naming those for which the song has no step left.
Result<Done> PlaceAfterLastNote(TapSessionEnd& end, const std::vector<int32_t>& melody,
                                int32_t length) {
  int32_t last = melody.empty() ? -1 : melody.back();
  for (const LyricChange& change : end.Changes.Changes) {
    if (!change.Text.empty()) {
      last = std::max(last, change.Step);
    }
  }
  std::size_t placed = 0;
  while (placed < end.Waiting.size() && last + 1 <= length) {
    ++last;
    auto& changes = end.Changes.Changes;
    const auto at = std::lower_bound(
        changes.begin(), changes.end(), last,
        [](const LyricChange& change, int32_t step) { return change.Step < step; });
    if (at != changes.end() && at->Step == last) {
      at->Text = end.Waiting[placed++];
    } else {
      changes.insert(at, LyricChange{last, end.Waiting[placed++]});
    }
  }
  end.Waiting.erase(end.Waiting.begin(), end.Waiting.begin() + static_cast<std::ptrdiff_t>(placed));
  if (end.Waiting.empty()) {
    return Done{};
  }
  return Result<Done>::Failure(
      ErrorKind::Input,
      "tap: " + Counted(end.Waiting.size(), "syllable", "syllables") +
          " found no step after the song's last note either: " + Quoted(end.Waiting));
}

// Everything after the options: the session as one edit of the document, then the save. Fails
// with the message to print. A file has no place for syllables waiting to be placed, so a session
// that leaves some writes nothing, unless --keep-unplaced puts them after the last note.
Result<Done> TapAndSave(const TapOptions& options, SongDocument& document) {
  using R = Result<Done>;
  if (options.Singer >= SingerCount(document.CurrentSong())) {
    std::vector<SingerPart> parts = SingersUpTo(document.CurrentSong(), options.Singer + 1);
    if (auto applied = document.Apply(SetSingers{parts, {}}); !applied) {
      return R::Failure(applied.Error());
    }
  }
  std::vector<int32_t> melody;
  auto end = TapSyllables(options, document, melody);
  if (!end) {
    return R::Failure(end.Error());
  }
  if (!end->Waiting.empty() && !options.KeepUnplaced) {
    return R::Failure(ErrorKind::Input,
                      "tap: " + Counted(end->Waiting.size(), "syllable", "syllables") +
                          " found no note after the last tap: " + Quoted(end->Waiting) + "; " +
                          options.Target +
                          " is not written (--keep-unplaced puts them after the last note)");
  }
  if (!end->Waiting.empty()) {
    auto placed = PlaceAfterLastNote(end.Value(), melody, document.CurrentSong().Length);
    if (!placed) {
      return placed;
    }
  }
  if (auto applied = document.Apply(
          SetLyrics{kTapSyncCaption, end->Changes.Changes, std::nullopt, options.Singer});
      !applied) {
    return R::Failure(applied.Error());
  }
  return SaveTarget(document, options.Target);
}

}  // namespace

Result<TapOptions> ParseTapArgs(const std::vector<std::string>& args) {
  using R = Result<TapOptions>;
  TapOptions options;
  std::optional<std::string> taps;
  std::vector<std::pair<std::string, std::string>> numbers;  // option, value, in order
  OptionTable table;
  table.Flags = {{"--kar", &options.Kar}, {"--keep-unplaced", &options.KeepUnplaced}};
  std::optional<std::string> singer;
  table.Valued = {{"--taps", [&](std::string v) { taps = std::move(v); }},
                  {"--syllables", [&](std::string v) { options.SyllablesPath = std::move(v); }},
                  {"--singer", [&](std::string v) { singer = std::move(v); }}};
  for (const char* name : {"--from", "--speed", "--snap", "--track"}) {
    table.Valued[name] = [&numbers, name](std::string v) { numbers.emplace_back(name, v); };
  }
  auto positional = ParseOptions(args, table);
  if (!positional) {
    return R::Failure(ErrorKind::Usage, "tap: " + positional.Message());
  }
  if (positional->size() != 2) {
    return R::Failure(ErrorKind::Usage, "tap: expected SOURCE and TARGET, got " +
                                            std::to_string(positional->size()) + " file names");
  }
  if (!taps) {
    return R::Failure(ErrorKind::Usage, "tap: needs --taps TIMES");
  }
  if (singer) {
    auto number = SingerNumber("tap", *singer);
    if (!number) {
      return R::Failure(number.Error());
    }
    options.Singer = number.Value();
  }
  for (const auto& [name, value] : numbers) {
    if (name == "--speed") {
      auto speed = WholeNumber(name, value, 1, 100);
      if (!speed || !IsPlaySpeed(speed.Value())) {
        return R::Failure(ErrorKind::Input,
                          "tap: --speed " + value + ": the speed is 100, 75 or 50 (percent)");
      }
      options.Speed = speed.Value();
      continue;
    }
    const bool track = name == "--track";
    auto number = WholeNumber(name, value, track ? 1 : 0, track ? 0x7FFF : kMaxSongLengthSteps);
    if (!number) {
      return R::Failure(number.Error());
    }
    if (name == "--from") {
      options.From = number.Value();
    } else if (name == "--snap") {
      options.Snap = number.Value();
    } else {
      options.Track = number.Value();
    }
  }
  options.Source = positional.Value()[0];
  options.Target = positional.Value()[1];
  options.TapsPath = std::move(*taps);
  return options;
}

int RunTapCommand(const std::vector<std::string>& args) {
  const auto options = ParseTapArgs(args);
  if (!options) {
    if (options.Kind() == ErrorKind::Usage) {
      PrintUsageError(options.Message());
      return kExitUsage;
    }
    PrintError(options.Message());
    return kExitFailure;
  }
  auto bytes = ReadFileBytes(options->Source, kSongFileLimit);
  if (!bytes) {
    PrintError(bytes.Message());
    return kExitFailure;
  }
  std::vector<std::string> notices;
  SongDocument document;
  auto loaded =
      LoadIntoDocument(document, std::move(bytes.Value()), options->Source, options->Kar, &notices);
  if (!loaded) {
    for (const Error& message : loaded.Error().Messages) {
      PrintMessage(message.Message);
    }
    return kExitFailure;
  }
  PrintNotices(notices);
  if (auto done = TapAndSave(options.Value(), document); !done) {
    PrintError(done.Message());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace cantorelle
