/*
 * Streams the synthesizer's audio for a range of steps to disk as a WAV file, buffering about one
 * mebibyte of samples at a time. The range function starts playback itself, checks the length
 * before it creates a file, then drains the engine block by block into an atomic file and writes
 * the real header last. The whole-song function wraps it with an engine of its own and rewords its
 * length failure.
 */
#include "platform/song_wav.h"

#include <cstdio>
#include <vector>

#include "platform/file_store.h"
#include "platform/synth_engine.h"
#include "platform/wav_writer.h"

namespace cantorelle {
namespace {

constexpr int kChannels = 2;
constexpr uint64_t kFrameBytes = 2 * kChannels;

// "H:MM:SS" for a number of frames.
std::string Duration(uint64_t frames) {
  // Whole seconds, the fraction cut: 1073741823 frames at 44100 a second are 24347 seconds,
  // printed as "6:45:47".
  const uint64_t seconds = frames / static_cast<uint64_t>(SynthEngine::kSampleRate);
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                static_cast<unsigned long long>(seconds / 3600),
                static_cast<unsigned long long>(seconds / 60 % 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

}  // namespace

Result<Done> RenderRangeToWav(SynthEngine& engine, int32_t from, int32_t to,
                              const std::string& path, const std::function<bool()>& keepGoing) {
  using R = Result<Done>;
  engine.Play(from, to);
  // Counted in output frames, so a slower engine speed gives a longer file. It must follow Play,
  // since a stopped engine reports 0.
  const auto frames = static_cast<uint64_t>(engine.RemainingFrames());
  if (frames * kFrameBytes > kMaxWavDataBytes) {
    engine.Stop();
    return R::Failure(ErrorKind::Input, path + ": the range lasts " + Duration(frames) +
                                            ", longer than the " +
                                            Duration(kMaxWavDataBytes / kFrameBytes) +
                                            " a WAV file can hold (4 GiB)");
  }
  auto file = AtomicFile::Create(path);
  if (!file) {
    engine.Stop();
    return R::Failure(file.Error());
  }
  // The header's sizes are filled in once the audio is all written.
  const auto rate = static_cast<int>(SynthEngine::kSampleRate);
  file->Append(EncodeWavHeader(0, kChannels, rate));
  std::vector<uint8_t> buffer;
  constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
  // The callback returns false both for a stop and for a failed write; this flag tells the two
  // apart.
  bool stopped = false;
  const bool rendered = engine.RenderPlayingRange([&](std::span<const int16_t> block) {
    if (keepGoing && !keepGoing()) {
      stopped = true;
      return false;
    }
    AppendWavSamples(block, buffer);
    if (buffer.size() < kFlushBytes)
      return true;
    const bool written = file->Append(buffer);
    buffer.clear();
    return written;
  });
  if (stopped)
    return R::Failure(ErrorKind::General, "the render of " + path + " was stopped");
  if (rendered) {
    // Fewer than kFlushBytes bytes are left here. They must go in before Size is read, or the
    // header would count too little data.
    file->Append(buffer);
    file->WriteAt(0, EncodeWavHeader(file->Size() - kWavHeaderBytes, kChannels, rate));
  }
  // A write that failed midway is reported by Commit, which then leaves path as it was.
  return file->Commit();
}

Result<std::string> RenderSongBytesToWav(std::span<const uint8_t> bytes, const std::string& path,
                                         const std::function<bool()>& keepGoing) {
  using R = Result<std::string>;
  SynthEngine engine(SoundfontFromEnvironment());
  // Without its soundfont the audio would be silence: nothing is written.
  if (!engine.SoundfontError().empty())
    return R::Failure(ErrorKind::General,
                      engine.SoundfontError() + "; without it the WAV file would be silent");
  if (const Result<Done> opened = engine.Open(bytes); !opened)
    return R::Failure(ErrorKind::Input, "cannot render " + path + ": " + opened.Message());
  const Result<Done> rendered = RenderRangeToWav(engine, 0, engine.LengthSteps(), path, keepGoing);
  // The Input kind here means that the length check refused the range. The caller named no range,
  // so the message speaks of the song instead.
  if (!rendered && rendered.Kind() == ErrorKind::Input) {
    return R::Failure(ErrorKind::Input, "cannot render " + path +
                                            ": the song is longer than a WAV file can hold "
                                            "(6:45:47 of audio, 4 GiB)");
  }
  if (!rendered)
    return R::Failure(rendered.Error());
  return std::string();
}

}  // namespace cantorelle
