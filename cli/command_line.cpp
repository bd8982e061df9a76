/*
 * Turns the arguments of inspect, write and export into option structs, and holds the tool's usage
 * text. ParseOptions does the splitting for these commands and for batch: it follows a table whose
 * entries write straight into the caller's variables, and returns what is left as positional
 * arguments. Each command then checks the number of file names, the combinations that exclude or
 * need each other, and last the values of numbers, which stay text until then. The first error
 * found is returned as a message naming the command; no file is opened here. Singers are typed as
 * 1 to 4, but WriteOptions counts them from 0 and ExportOptions from 1.
 */
#include "cli/command_line.h"

#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch_command.h"

namespace cantorelle {

// Walks the arguments once, left to right, and returns the positional ones in order. Flags set a
// bool through the table's pointer; valued options call the table's function, once for each time
// they appear, so whether a repeated option replaces or adds is up to that function. On failure
// the variables already written keep their values, so a caller should give up its half-filled
// options. For "a.mid --track 3 b.mid" the result is a.mid and b.mid, with "3" passed to the
// function of --track.
Result<std::vector<std::string>> ParseOptions(const std::vector<std::string>& args,
                                              const OptionTable& table) {
  using R = Result<std::vector<std::string>>;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as positional, as neither can name an option. After
    // "--" everything is, which is how a file whose name starts with "-" can be given.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    // The first "--" is dropped; a second one is already caught by the test above and becomes a
    // positional argument.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const auto equals = arg.find('=');
    // Without a "=" the position is npos and substr takes the whole argument, so "--fps" and
    // "--fps=30" give the same name.
    const std::string name = arg.substr(0, equals);
    if (const auto flag = table.Flags.find(name); flag != table.Flags.end()) {
      // A flag is only ever switched on, so "--force=no" is an error rather than being read as
      // --force.
      if (equals != std::string::npos) {
        return R::Failure("option " + name + " takes no value");
      }
      *flag->second = true;
      continue;
    }
    const auto valued = table.Valued.find(name);
    if (valued == table.Valued.end()) {
      return R::Failure("unknown option " + name);
    }
    if (equals != std::string::npos) {
      // The split is at the first "=", so later ones belong to the value, and "--out=" passes an
      // empty value on.
      valued->second(arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like, so a value may start with "-"; but "--out
      // --force" uses "--force" as the value. The increment keeps it from being read again as an
      // argument of its own.
      valued->second(args[++i]);
    } else {
      return R::Failure("option " + name + " needs a value");
    }
  }
  return positional;
}

namespace {

// Marks a failure as ErrorKind::Usage. T appears only in the return type, so each caller has to
// name it.
template <class T>
Result<T> UsageFailure(std::string message) {
  return Result<T>::Failure(ErrorKind::Usage, std::move(message));
}

// A number of decimal digits alone; nullopt for anything else or one past 64 bits.
std::optional<uint64_t> DecimalNumber(const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars for an unsigned type accepts no sign, leading space or base prefix and ignores the
  // locale, which makes it stricter than strtol.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The end has to be reached as well: "12a" converts to 12 but stops at the "a", and "-1"
  // converts to nothing at all.
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// A note track of the score, 1 to 15.
Result<int32_t> TrackNumber(const std::string& command, const std::string& text) {
  // Unsigned like the number it is compared with, so the range is tested at 64 bits before the
  // value is narrowed to int32_t.
  constexpr uint64_t kHighestTrack = 15;
  const auto number = DecimalNumber(text);
  if (!number || *number < 1 || *number > kHighestTrack) {
    return UsageFailure<int32_t>(command + ": --track needs a track number from 1 to 15, not \"" +
                                 text + "\"");
  }
  return static_cast<int32_t>(*number);
}

// "N=VALUE" with N a singer number: the singer (zero-based) and VALUE.
Result<std::pair<int32_t, std::string>> SingerValue(const std::string& option,
                                                    const std::string& text,
                                                    const std::string& valueName) {
  using R = Result<std::pair<int32_t, std::string>>;
  // The first "=" separates the two parts, so "2=A=B" means singer 2 with the value "A=B".
  const std::size_t equals = text.find('=');
  // Without a "=" this tries the whole text as a number; the test below then refuses it because
  // equals is npos.
  const auto number = DecimalNumber(text.substr(0, equals));
  // An empty value is refused too: "2=" ends right at the "=". Testing npos first keeps equals + 1
  // from being taken as a real position.
  if (equals == std::string::npos || !number || *number < 1 || *number > 4 ||
      equals + 1 == text.size()) {
    return R::Failure(ErrorKind::Usage, "write: " + option + " needs N=" + valueName +
                                            " with a singer number N from 1 to 4, not \"" + text +
                                            "\"");
  }
  // From here on the singer counts from 0, so "2=Anna" gives 1 and "Anna"; messages add the 1
  // back.
  return std::pair<int32_t, std::string>(static_cast<int32_t>(*number) - 1,
                                         text.substr(equals + 1));
}

// The --singer-name and --singer-track values, each singer named at most once by each.
Result<Done> SingerOptions(const std::vector<std::string>& names,
                           const std::vector<std::string>& tracks, WriteOptions& options) {
  for (const std::string& text : names) {
    auto value = SingerValue("--singer-name", text, "NAME");
    if (!value) {
      return Result<Done>::Failure(value.Error());
    }
    // emplace doesn't overwrite: its second member is false when the singer is there already,
    // which is how a repeated singer is noticed. The same singer may still have one name and one
    // track, since they are kept in separate maps.
    if (!options.SingerNames.emplace(value->first, value->second).second) {
      return UsageFailure<Done>("write: --singer-name names singer " +
                                std::to_string(value->first + 1) + " twice");
    }
  }
  for (const std::string& text : tracks) {
    auto value = SingerValue("--singer-track", text, "TRACK");
    if (!value) {
      return Result<Done>::Failure(value.Error());
    }
    auto track = TrackNumber("write", value->second);
    if (!track) {
      // TrackNumber's own message speaks of --track, so it is replaced by one that names
      // --singer-track and quotes just the part after the "=".
      return UsageFailure<Done>("write: --singer-track needs a track number from 1 to 15, not \"" +
                                value->second + "\"");
    }
    if (!options.SingerTracks.emplace(value->first, track.Value()).second) {
      return UsageFailure<Done>("write: --singer-track names singer " +
                                std::to_string(value->first + 1) + " twice");
    }
  }
  return Done{};
}

}  // namespace

// Takes 1 to 4 as typed and returns 0 to 3. The command name is there for the message only.
Result<int32_t> SingerNumber(const std::string& command, const std::string& text) {
  const auto number = DecimalNumber(text);
  if (!number || *number < 1 || *number > 4) {
    return UsageFailure<int32_t>(command + ": --singer needs a singer number from 1 to 4, not \"" +
                                 text + "\"");
  }
  // The range check comes first, so the subtraction can't go below 0.
  return static_cast<int32_t>(*number) - 1;
}

// The synopsis lines come first, then a paragraph for each command. The batch synopsis is kept
// beside its parser and joined in here; it has to become a std::string, because "+" can't join two
// string literals or pointers.
std::string UsageText() {
  return "usage: cantorelle-kar inspect [--kar] [--summary] FILE\n"
         "       cantorelle-kar inspect --import [--encoding NAME] [--summary] FILE\n"
         "       cantorelle-kar write [--kar] SOURCE TARGET [--lyrics TSV] [--singer N]\n"
         "                            [--singer-name N=NAME]... [--singer-track N=TRACK]...\n"
         "                            [--file-info TEXT]... [--song-info TEXT]...\n"
         "       cantorelle-kar write [--kar] SOURCE TARGET --flow TEXT [--track N]\n"
         "                            [--from STEP] [--hyphenate LANG] [--strict] [--singer N]\n"
         "                            [--singer-name N=NAME]... [--singer-track N=TRACK]...\n"
         "                            [--file-info TEXT]... [--song-info TEXT]...\n"
         "       cantorelle-kar write --import SOURCE TARGET [--encoding NAME]\n"
         "                            [--text-encoding NAME] [--lyric-events] [--lyrics TSV]\n"
         "                            [--flow TEXT [--track N] [--from STEP] [--hyphenate LANG]\n"
         "                            [--strict]] [--ultrastar TXT] [--merge-singers]\n"
         "                            [--file-info TEXT]... [--song-info TEXT]...\n"
         "       cantorelle-kar play [--kar] FILE [--from S] [--to T] [--wav OUT.wav [--force]]\n"
         "       cantorelle-kar tap [--kar] SOURCE TARGET --taps TIMES [--syllables TEXT]\n"
         "                          [--from STEP] [--speed PERCENT] [--snap STEPS] [--track N]\n"
         "                          [--keep-unplaced] [--singer N]\n"
         "       cantorelle-kar export [--kar|--import] FILE OUT --lrc|--ultrastar|--ass\n"
         "                             [--track N] [--singer N] [--force]\n"
         "       cantorelle-kar export [--kar|--import] FILE OUT.mp4 --mp4\n"
         "                             [--size 1280x720|1920x1080] [--fps 30|60]\n"
         "                             [--background IMAGE] [--force]\n"
         "       cantorelle-kar export [--kar|--import] FILE OUT.cdg --cdg [--force]\n" +
         std::string(kBatchUsage) +
         "\n"
         "inspect  loads FILE as a MIDI file (as a karaoke file with --kar) and prints the song\n"
         "         as one JSON object; --summary prints note counts instead of the notes.\n"
         "         --import reads any MIDI file as File > Import Song does, its texts in the\n"
         "         encoding NAME or the one found; the JSON adds \"encoding\", \"repairs\" and\n"
         "         \"remarks\".\n"
         "write    loads SOURCE, sets the lyrics from TSV (lines \"step<TAB>text\") and the\n"
         "         information lines given (up to 2 --file-info, up to 3 --song-info), and\n"
         "         writes the karaoke file TARGET. --import reads any MIDI file SOURCE as\n"
         "         File > Import Song does (its texts in --encoding NAME or the one found) and\n"
         "         writes TARGET as Save As does: its texts in --text-encoding NAME (the\n"
         "         imported one by default), with a track of lyric events for --lyric-events.\n"
         "         --ultrastar puts the syllables of the UltraStar song text TXT onto SOURCE\n"
         "         (a duet's parts each a singer); a duet made elsewhere (lyrics in tracks of\n"
         "         their own) keeps its singers; --merge-singers merges them in one lane.\n"
         "         --flow clears the lyrics from STEP (0) on\n"
         "         and flows the syllables of the lyrics text TEXT onto the note starts of\n"
         "         track N (the melody the editor picks), splitting its words first with the\n"
         "         hyphenation of LANG (such as en_US) when --hyphenate is given. The\n"
         "         syllables follow the melody's phrases (melismas, fills between lines);\n"
         "         --strict lays them one a note start. --singer N (1 to 4) writes the lyrics\n"
         "         onto the lane of singer N, flowed onto that singer's melody track;\n"
         "         --singer-name and --singer-track give singer N a name and a melody track.\n"
         "         Singers up to the highest one given are made as needed; a song of two or\n"
         "         more singers is saved as a duet (\"Words\" holds their lyrics merged, and\n"
         "         each singer has a track \"Singer N: NAME\").\n"
         "play     plays FILE, or renders it to a WAV file; an existing WAV file is replaced\n"
         "         only with --force.\n"
         "export   loads FILE as a MIDI file (as a karaoke file with --kar, through the import\n"
         "         of other tools' files with --import) and writes its lyrics to OUT as an LRC\n"
         "         file, an UltraStar song text (with the song rendered beside it as a WAV\n"
         "         file, its notes' pitches from track N; a duet file of every singer's part,\n"
         "         or singer N's part alone with --singer) or ASS subtitles; --mp4 renders\n"
         "         the karaoke video (H.264 and AAC) with the words wiping in time, on the\n"
         "         dark background or IMAGE scaled to cover; --cdg writes the MP3+G pair, the\n"
         "         CD+G graphics OUT.cdg and the song as OUT.mp3 beside it. Existing files are\n"
         "         replaced only with --force.\n"
         "tap      places the syllables at the times of TIMES (seconds since a play from STEP\n"
         "         at PERCENT speed, one a line), snapped to the notes of track N, and writes\n"
         "         the karaoke file TARGET. A syllable that finds no note is an error, unless\n"
         "         --keep-unplaced puts it after the last note, one a step. --singer N taps\n"
         "         the lane of singer N, snapped to that singer's melody track.\n"
         "batch    checks every song under the PATHs (folders are searched through) on N\n"
         "         threads (one a core), with the results of unchanged files from the cache,\n"
         "         and writes the report (JSON or CSV by its extension), or lists the problems;\n"
         "         convert writes each song as FORMAT under DIR (beside the song without one),\n"
         "         never over a song, over an existing file only with --force, and with\n"
         "         --dry-run only says what it would write and skip; mp4 renders the videos\n"
         "         as export --mp4 does, a few at once.\n";
}

// Takes exactly one FILE. --kar and --import are two different ways to load it, so they exclude
// each other.
Result<InspectOptions> ParseInspectArgs(const std::vector<std::string>& args) {
  using R = Result<InspectOptions>;
  InspectOptions options;
  OptionTable table;
  table.Flags = {
      {"--kar", &options.Kar}, {"--summary", &options.Summary}, {"--import", &options.Import}};
  // The functions capture options by reference, and ParseOptions calls them before it returns, so
  // nothing refers to options after it has been moved out.
  table.Valued = {{"--encoding", [&](std::string v) { options.Encoding = std::move(v); }}};
  auto positional = ParseOptions(args, table);
  if (!positional) {
    return R::Failure("inspect: " + positional.Message());
  }
  if (options.Import && options.Kar) {
    return R::Failure("inspect: --import and --kar cannot be given together");
  }
  // An encoding name has a use only where --import reads the texts, so giving it alone is an error
  // instead of being ignored.
  if (options.Encoding && !options.Import) {
    return R::Failure("inspect: --encoding goes with --import");
  }
  if (positional->size() != 1) {
    return R::Failure("inspect: expected one FILE, got " + std::to_string(positional->size()));
  }
  options.File = positional->front();
  return options;
}

// Takes SOURCE and TARGET in that order, with lyrics from at most one of --lyrics and --flow. The
// combinations are checked before the numbers are converted, so "--track 99" without --flow is
// told about the missing --flow and not about the 99.
Result<WriteOptions> ParseWriteArgs(const std::vector<std::string>& args) {
  using R = Result<WriteOptions>;
  WriteOptions options;
  // Numbers are collected as text first, so an error can quote them, and unset stays distinct from
  // any value given.
  std::optional<std::string> track;
  std::optional<std::string> from;
  std::optional<std::string> singer;
  std::vector<std::string> singerNames;
  std::vector<std::string> singerTracks;
  OptionTable table;
  table.Flags = {{"--kar", &options.Kar}, {"--strict", &options.FlowStrict}};
  // The info lines and singer options add to a list each time they appear; the others keep the
  // last value given.
  table.Valued = {
      {"--lyrics", [&](std::string v) { options.LyricsPath = std::move(v); }},
      {"--file-info", [&](std::string v) { options.FileInfo.push_back(std::move(v)); }},
      {"--song-info", [&](std::string v) { options.SongInfo.push_back(std::move(v)); }},
      {"--flow", [&](std::string v) { options.FlowPath = std::move(v); }},
      {"--track", [&](std::string v) { track = std::move(v); }},
      {"--from", [&](std::string v) { from = std::move(v); }},
      {"--hyphenate", [&](std::string v) { options.Hyphenate = std::move(v); }},
      {"--singer", [&](std::string v) { singer = std::move(v); }},
      {"--singer-name", [&](std::string v) { singerNames.push_back(std::move(v)); }},
      {"--singer-track", [&](std::string v) { singerTracks.push_back(std::move(v)); }},
  };
  auto positional = ParseOptions(args, table);
  if (!positional) {
    return UsageFailure<WriteOptions>("write: " + positional.Message());
  }
  if (positional->size() != 2) {
    return UsageFailure<WriteOptions>("write: expected SOURCE and TARGET, got " +
                                      std::to_string(positional->size()) + " file names");
  }
  // Counted after parsing, since the functions in the table can't refuse a value themselves.
  if (options.FileInfo.size() > 2) {
    return UsageFailure<WriteOptions>("write: at most two --file-info lines, got " +
                                      std::to_string(options.FileInfo.size()));
  }
  if (options.SongInfo.size() > 3) {
    return UsageFailure<WriteOptions>("write: at most three --song-info lines, got " +
                                      std::to_string(options.SongInfo.size()));
  }
  if (options.FlowPath && options.LyricsPath) {
    return UsageFailure<WriteOptions>("write: --flow and --lyrics cannot be given together");
  }
  // These settings only shape how a text is flowed onto the notes. With --lyrics, or with no
  // lyrics at all, they would have no effect, so they are refused.
  if (!options.FlowPath && (track || from || options.Hyphenate || options.FlowStrict)) {
    return UsageFailure<WriteOptions>(
        "write: --track, --from, --hyphenate and --strict go with --flow");
  }
  if (track) {
    auto number = TrackNumber("write", *track);
    if (!number) {
      return R::Failure(number.Error());
    }
    options.FlowTrack = number.Value();
  }
  if (from) {
    const auto step = DecimalNumber(*from);
    // DecimalNumber reads up to 64 bits, while a step is an int32_t: 2147483647 still passes and
    // 2147483648 is refused rather than wrapped by the cast. Step 0 is allowed.
    if (!step || *step > INT32_MAX) {
      return UsageFailure<WriteOptions>("write: --from needs a step number, not \"" + *from + "\"");
    }
    options.FlowFrom = static_cast<int32_t>(*step);
  }
  // The singer says whose lane the lyrics go to, so there have to be lyrics. --singer-name and
  // --singer-track aren't bound by this and may be given alone.
  if (singer && !options.FlowPath && !options.LyricsPath) {
    return UsageFailure<WriteOptions>("write: --singer goes with --lyrics or --flow");
  }
  if (singer) {
    auto number = SingerNumber("write", *singer);
    if (!number) {
      return R::Failure(number.Error());
    }
    options.Singer = number.Value();
  }
  // Done last of the checks, as it fills the singer maps in options; an error there drops options
  // as a whole.
  if (auto given = SingerOptions(singerNames, singerTracks, options); !given) {
    return R::Failure(given.Error());
  }
  // The size was checked to be exactly 2 above, so both indexes exist.
  options.Source = positional.Value()[0];
  options.Target = positional.Value()[1];
  return options;
}

// Takes FILE and OUT and exactly one output format. Options that belong to a single format are
// refused with the others, so that none is silently ignored.
Result<ExportOptions> ParseExportArgs(const std::vector<std::string>& args) {
  using R = Result<ExportOptions>;
  ExportOptions options;
  bool kar = false;
  bool import = false;
  bool lrc = false;
  bool ultraStar = false;
  bool ass = false;
  bool mp4 = false;
  bool cdg = false;
  std::optional<std::string> track;
  std::optional<std::string> singer;
  std::optional<std::string> size;
  std::optional<std::string> fps;
  std::optional<std::string> background;
  OptionTable table;
  table.Flags = {
      {"--kar", &kar}, {"--import", &import}, {"--lrc", &lrc}, {"--ultrastar", &ultraStar},
      {"--ass", &ass}, {"--mp4", &mp4},       {"--cdg", &cdg}, {"--force", &options.Force}};
  table.Valued = {{"--track", [&](std::string v) { track = std::move(v); }},
                  {"--singer", [&](std::string v) { singer = std::move(v); }},
                  {"--size", [&](std::string v) { size = std::move(v); }},
                  {"--fps", [&](std::string v) { fps = std::move(v); }},
                  {"--background", [&](std::string v) { background = std::move(v); }}};
  auto positional = ParseOptions(args, table);
  if (!positional) {
    return UsageFailure<ExportOptions>("export: " + positional.Message());
  }
  if (positional->size() != 2) {
    return UsageFailure<ExportOptions>("export: expected FILE and OUT, got " +
                                       std::to_string(positional->size()) + " file names");
  }
  if (kar && import) {
    return UsageFailure<ExportOptions>("export: --kar and --import cannot be given together");
  }
  // Each bool adds 1, so a sum of 0 means no format was given and 2 or more that several were;
  // both get the same message.
  if (int(lrc) + int(ultraStar) + int(ass) + int(mp4) + int(cdg) != 1) {
    return UsageFailure<ExportOptions>(
        "export: expected one of --lrc, --ultrastar, --ass, --mp4 and --cdg");
  }
  // Kar and Import can't both be set at this point, so the order of the two tests doesn't matter;
  // with neither, FILE is loaded as a plain MIDI file.
  options.Load = kar ? ExportLoad::Kar : import ? ExportLoad::Import : ExportLoad::Mid;
  // The count above guarantees that one flag is set, so the last branch can only be --cdg. A new
  // format has to be added to the sum as well as here, or it would end up as Cdg.
  options.Format = lrc         ? ExportFormat::Lrc
                   : ultraStar ? ExportFormat::UltraStar
                   : ass       ? ExportFormat::Ass
                   : mp4       ? ExportFormat::Mp4
                               : ExportFormat::Cdg;
  if ((size || fps || background) && !mp4) {
    return UsageFailure<ExportOptions>("export: --size, --fps and --background go with --mp4");
  }
  // Comparing an empty optional with a string is false, so no separate test for a missing --size
  // is needed. "1280x720" is accepted but sets nothing, leaving Width and Height at the defaults
  // of ExportOptions.
  if (size == "1920x1080") {
    options.Width = 1920;
    options.Height = 1080;
  } else if (size && *size != "1280x720") {
    return UsageFailure<ExportOptions>("export: --size is 1280x720 or 1920x1080, not " + *size);
  }
  // Same pattern as the size: 60 is stored, "30" leaves the default in place, and anything else is
  // an error.
  if (fps == "60") {
    options.Fps = 60;
  } else if (fps && *fps != "30") {
    return UsageFailure<ExportOptions>("export: --fps is 30 or 60, not " + *fps);
  }
  // An empty string stands for no background given. The path itself isn't checked here, so a wrong
  // one shows up only later.
  options.Background = background.value_or(std::string());
  // The track supplies the pitches of the UltraStar notes, which no other format here takes from
  // it.
  if (track && !ultraStar) {
    return UsageFailure<ExportOptions>("export: --track goes with --ultrastar");
  }
  if (track) {
    auto number = TrackNumber("export", *track);
    if (!number) {
      return R::Failure(number.Error());
    }
    options.Track = number.Value();
  }
  if (singer && !ultraStar) {
    return UsageFailure<ExportOptions>("export: --singer goes with --ultrastar");
  }
  // SingerNumber checks the range and returns 0 to 3, so "--singer 2" comes back as 1 and is
  // stored as 2.
  if (singer) {
    auto number = SingerNumber("export", *singer);
    if (!number) {
      return R::Failure(number.Error());
    }
    options.Singer = number.Value() + 1;  // the export names singers from 1
  }
  options.File = positional.Value()[0];
  options.Out = positional.Value()[1];
  return options;
}

}  // namespace cantorelle
