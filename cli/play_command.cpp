// cantorelle-kar play: plays a range of steps of a MIDI or karaoke file on the synthesizer in
// real time, or renders it offline into a 16-bit stereo 44.1 kHz WAV file.
#include "cli/play_command.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "edit/song_load.h"
#include "model/result.h"
#include "platform/audio_output.h"
#include "platform/file_store.h"
#include "platform/song_wav.h"
#include "platform/synth_engine.h"

namespace cantorelle {
namespace {

// How long real-time playback may overrun its range before the output is taken as stalled.
constexpr int64_t kGraceMs = 5000;

struct PlayOptions {
  bool Kar = false;  // a karaoke file: every track plays all the same
  std::string File;
  std::optional<int32_t> From;
  std::optional<int32_t> To;
  std::optional<std::string> Wav;
  bool Force = false;  // replace an existing WAV file
};

std::optional<int32_t> ParseStep(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0)
    return std::nullopt;
  return value;
}

// Options stand anywhere, as "--name VALUE" or "--name=VALUE"; "--" ends the options.
Result<PlayOptions> ParsePlayArgs(const std::vector<std::string>& args) {
  PlayOptions options;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--kar") {
      options.Kar = true;
      continue;
    }
    if (arg == "--force") {
      options.Force = true;
      continue;
    }
    std::optional<std::string> value;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    if (arg != "--from" && arg != "--to" && arg != "--wav") {
      return Result<PlayOptions>::Failure("play: unknown option " + arg);
    }
    if (!value) {
      if (i + 1 >= args.size())
        return Result<PlayOptions>::Failure("play: " + arg + " needs a value");
      value = args[++i];
    }
    if (arg == "--wav") {
      options.Wav = *value;
      continue;
    }
    const auto step = ParseStep(*value);
    if (!step) {
      return Result<PlayOptions>::Failure("play: " + arg + " needs a step number, not \"" + *value +
                                          "\"");
    }
    (arg == "--from" ? options.From : options.To) = step;
  }
  if (files.size() != 1)
    return Result<PlayOptions>::Failure("play: needs exactly one FILE");
  if (options.Force && !options.Wav)
    return Result<PlayOptions>::Failure("play: --force goes with --wav");
  options.File = files.front();
  if (options.From && options.To && *options.From > *options.To) {
    return Result<PlayOptions>::Failure("play: --from must not lie after --to");
  }
  return options;
}

int PlayRealTime(SynthEngine& engine, int32_t from, int32_t to) {
  AudioOutput output(engine, AudioOutput::DriversFromEnvironment());
  if (!output.HasSound()) {
    PrintError("play: " + std::string(kNoAudioOutputNotice));
  }
  engine.Play(from, to);
  const int64_t rangeMs = engine.RemainingFrames() * 1000 / 44100;
  if (!engine.WaitUntilNotPlaying(rangeMs + kGraceMs)) {
    engine.Stop();
    PrintError("play: the audio output stopped before the song ended");
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

int RunPlayCommand(const std::vector<std::string>& args) {
  auto options = ParsePlayArgs(args);
  if (!options) {
    PrintUsageError(options.Message());
    return kExitUsage;
  }
  const PlayOptions& o = options.Value();
  if (o.Wav && IsSameFile(*o.Wav, o.File)) {
    PrintError("play: " + *o.Wav + " is the song itself; give the WAV file another name");
    return kExitFailure;
  }
  if (o.Wav && !o.Force && PathExists(*o.Wav)) {
    PrintError("play: " + *o.Wav + " already exists; give --force to replace it");
    return kExitFailure;
  }
  // The song is read and checked as "inspect FILE" reads and checks it, with the same messages
  // and exit codes. Its MIDI layer is all that plays: --kar only says that every track plays
  // alike, so the lyrics of a karaoke file are not read.
  auto content = FileContent::Open(o.File);
  if (!content) {
    PrintError(content.Message());
    return kExitFailure;
  }
  if (auto song = ReadSongOnly(content->Bytes(), LoadRequest{o.File, false, 0}); !song) {
    return ReportLoadFailure(song.Error());
  }
  SynthEngine engine(SoundfontFromEnvironment());
  if (const Result<Done> opened = engine.Open(content->Bytes()); !opened) {
    PrintError("play: " + o.File + ": " + opened.Message());
    return kExitFailure;
  }
  if (!engine.SoundfontError().empty() && o.Wav) {
    // A silent WAV file is no render of the song: nothing is written.
    PrintError("play: " + engine.SoundfontError() + "; " + *o.Wav +
               " is not written, as it would be silent");
    return kExitFailure;
  }
  if (!engine.SoundfontError().empty()) {
    PrintError("play: " + engine.SoundfontError() + "; the song plays without sound");
  }
  const int32_t length = engine.LengthSteps();
  const int32_t from = o.From.value_or(0);
  const int32_t to = std::min(o.To.value_or(length), length);
  if (from > length) {
    PrintError("play: " + o.File + ": --from " + std::to_string(from) +
               " lies past the song's end at step " + std::to_string(length));
    return kExitFailure;
  }
  if (!o.Wav)
    return PlayRealTime(engine, from, to);
  // The range renders as fast as it can into a WAV file, written atomically.
  if (const Result<Done> rendered = RenderRangeToWav(engine, from, to, *o.Wav); !rendered) {
    PrintError("play: " + rendered.Message() +
               (rendered.Kind() == ErrorKind::Input
                    ? "; choose a shorter range with --from and --to"
                    : ""));
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace cantorelle
