// cantorelle-kar play: plays a range of steps of a MIDI or karaoke file on the synthesizer in
// real time, or renders it offline into a 16-bit stereo 44.1 kHz WAV file.
#include "cli/play_command.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

#include "cli/command_line.h"
#include "cli/console.h"
#include "model/result.h"
#include "platform/audio_output.h"
#include "platform/synth_engine.h"
#include "platform/wav_writer.h"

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
  options.File = files.front();
  if (options.From && options.To && *options.From > *options.To) {
    return Result<PlayOptions>::Failure("play: --from must not lie after --to");
  }
  return options;
}

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  if (file.bad())
    return std::nullopt;
  return bytes;
}

int RenderWav(SynthEngine& engine, int32_t from, int32_t to, const std::string& path) {
  const std::vector<int16_t> samples = engine.RenderRange(from, to);
  if (!WriteWavFile(path, samples, 2, static_cast<int>(SynthEngine::kSampleRate))) {
    PrintError("play: " + path + ": cannot write the WAV file");
    return kExitFailure;
  }
  return kExitOk;
}

int PlayRealTime(SynthEngine& engine, int32_t from, int32_t to) {
  AudioOutput output(engine, AudioOutput::DriversFromEnvironment());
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
  const auto bytes = ReadBytes(o.File);
  if (!bytes) {
    PrintError("play: " + o.File + ": cannot read the file");
    return kExitFailure;
  }
  SynthEngine engine(SoundfontFromEnvironment());
  std::string error;
  if (!engine.Open(*bytes, &error)) {
    PrintError("play: " + o.File + ": " + error);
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
  return o.Wav ? RenderWav(engine, from, to, *o.Wav) : PlayRealTime(engine, from, to);
}

}  // namespace cantorelle
