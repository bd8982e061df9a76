#include "cli/video_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/export_load.h"
#include "exports/timed_lines.h"
#include "model/tempo_map.h"
#include "platform/file_store.h"
#include "platform/karaoke_disc.h"
#include "platform/karaoke_video.h"

namespace cantorelle {
namespace {

// "M:SS" of seconds.
std::string Clock(double seconds) {
  const auto whole = static_cast<long long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

// A progress line on a terminal, rewritten in place at most five times a second and cleared at
// the end.
class ProgressLine {
 public:
  explicit ProgressLine(std::string out) : out_(std::move(out)), shown_(::isatty(2) == 1) {}

  // unit names what is counted ("frame"); empty for a share in tenths of a percent.
  bool operator()(const VideoProgress& progress, const char* unit = "frame") {
    if (!shown_) {
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (progress.Frames < progress.Total && now - last_ < std::chrono::milliseconds(200)) {
      return true;
    }
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double left = elapsed * double(progress.Total - progress.Frames) /
                        double(std::max<int64_t>(1, progress.Frames));
    if (*unit != '\0') {
      std::fprintf(stderr, "\r\x1b[Kexport: rendering %s: %s %lld of %lld, %s left", out_.c_str(),
                   unit, static_cast<long long>(progress.Frames),
                   static_cast<long long>(progress.Total), Clock(left).c_str());
    } else {
      std::fprintf(stderr, "\r\x1b[Kexport: rendering %s: %lld%%, %s left", out_.c_str(),
                   static_cast<long long>(progress.Frames * 100 / progress.Total),
                   Clock(left).c_str());
    }
    // The line is cleared once the render is done, as the tool's other progress lines are.
    if (progress.Frames == progress.Total) {
      std::fputs("\r\x1b[K", stderr);
    }
    std::fflush(stderr);
    return true;
  }

 private:
  std::string out_;
  bool shown_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

// The MP3+G pair, with a progress line of the share done.
int RunDiscExport(const KaraokeVideoSong& song, const std::string& out) {
  constexpr int64_t kSteps = 1000;
  ProgressLine progress(out);
  const Result<std::string> rendered = RenderKaraokeDisc(song, out, [&](double share) {
    return progress(VideoProgress{int64_t(share * kSteps), kSteps}, "");
  });
  if (!rendered) {
    return ReportFailure(Error{rendered.Kind(), "export: " + rendered.Message()});
  }
  if (!rendered.Value().empty()) {
    PrintMessage("export: " + out + ": " + rendered.Value());
  }
  return kExitOk;
}

}  // namespace

int RunVideoExportCommand(const std::vector<std::string>& args) {
  const auto options = ParseExportArgs(args);
  if (!options) {
    return ReportFailure(options.Error());
  }
  auto bytes = ReadFileBytes(options->File, kSongFileLimit);
  if (!bytes) {
    return ReportFailure(Error{ErrorKind::Io, bytes.Message()});
  }
  auto song = LoadForExport(std::move(bytes.Value()), options.Value());
  if (!song) {
    return ReportLoadFailure(song.Error());
  }
  // A song without lyrics is said before anything is rendered, as the other exports say it.
  const Song& loaded = song.Value();
  auto tempo = ReadTempoMap(loaded.SourceBytes);
  if (!tempo) {
    return ReportFailure(
        Error{ErrorKind::General, "export: " + options->File + ": " + tempo.Message()});
  }
  if (const auto lines = exports::TimedLinesOf(loaded, tempo.Value()); !lines) {
    return ReportFailure(
        Error{ErrorKind::Input, "export: " + options->File + ": " + lines.Message()});
  }
  const KaraokeVideoSong video = VideoSongOf(loaded, loaded.SourceBytes);
  if (options->Format == ExportFormat::Cdg) {
    return RunDiscExport(video, options->Out);
  }
  KaraokeVideoOptions settings;
  settings.Format = VideoFormat{options->Width, options->Height, options->Fps};
  settings.Background = options->Background;
  ProgressLine progress(options->Out);
  const Result<std::string> rendered = RenderKaraokeVideo(
      video, settings, options->Out, [&](const VideoProgress& p) { return progress(p); });
  if (!rendered) {
    return ReportFailure(Error{rendered.Kind(), "export: " + rendered.Message()});
  }
  if (!rendered.Value().empty()) {
    PrintMessage("export: " + options->Out + ": " + rendered.Value());
  }
  return kExitOk;
}

}  // namespace cantorelle
