#include "cli/command_line.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace cantorelle {

Result<std::vector<std::string>> ParseOptions(const std::vector<std::string>& args,
                                              const OptionTable& table) {
  using R = Result<std::vector<std::string>>;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const auto equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (const auto flag = table.Flags.find(name); flag != table.Flags.end()) {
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
      valued->second(arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      valued->second(args[++i]);
    } else {
      return R::Failure("option " + name + " needs a value");
    }
  }
  return positional;
}

std::string UsageText() {
  return "usage: cantorelle-kar inspect [--kar] [--summary] FILE\n"
         "       cantorelle-kar inspect --import [--encoding NAME] [--summary] FILE\n"
         "       cantorelle-kar write [--kar] SOURCE TARGET [--lyrics TSV]\n"
         "                            [--file-info TEXT]... [--song-info TEXT]...\n"
         "       cantorelle-kar write --import SOURCE TARGET [--encoding NAME]\n"
         "                            [--text-encoding NAME] [--lyric-events] [--lyrics TSV]\n"
         "                            [--file-info TEXT]... [--song-info TEXT]...\n"
         "       cantorelle-kar play [--kar] FILE [--from S] [--to T] [--wav OUT.wav]\n"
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
         "play     plays FILE, or renders it to a WAV file.\n";
}

Result<InspectOptions> ParseInspectArgs(const std::vector<std::string>& args) {
  using R = Result<InspectOptions>;
  InspectOptions options;
  OptionTable table;
  table.Flags = {
      {"--kar", &options.Kar}, {"--summary", &options.Summary}, {"--import", &options.Import}};
  table.Valued = {{"--encoding", [&](std::string v) { options.Encoding = std::move(v); }}};
  auto positional = ParseOptions(args, table);
  if (!positional) {
    return R::Failure("inspect: " + positional.Message());
  }
  if (options.Import && options.Kar) {
    return R::Failure("inspect: --import and --kar cannot be given together");
  }
  if (options.Encoding && !options.Import) {
    return R::Failure("inspect: --encoding goes with --import");
  }
  if (positional->size() != 1) {
    return R::Failure("inspect: expected one FILE, got " + std::to_string(positional->size()));
  }
  options.File = positional->front();
  return options;
}

Result<WriteOptions> ParseWriteArgs(const std::vector<std::string>& args) {
  using R = Result<WriteOptions>;
  WriteOptions options;
  OptionTable table;
  table.Flags = {{"--kar", &options.Kar}};
  table.Valued = {
      {"--lyrics", [&](std::string v) { options.LyricsPath = std::move(v); }},
      {"--file-info", [&](std::string v) { options.FileInfo.push_back(std::move(v)); }},
      {"--song-info", [&](std::string v) { options.SongInfo.push_back(std::move(v)); }},
  };
  auto positional = ParseOptions(args, table);
  if (!positional) {
    return R::Failure("write: " + positional.Message());
  }
  if (positional->size() != 2) {
    return R::Failure("write: expected SOURCE and TARGET, got " +
                      std::to_string(positional->size()) + " file names");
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
  return options;
}

}  // namespace cantorelle
