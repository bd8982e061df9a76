/*
 * Runs the "batch" subcommands check and convert: the arguments are parsed and validated in full
 * first, so a usage error is found before any song is touched. The parsed options go to a library
 * run, which reports back through a callback that redraws one progress line on standard error.
 * That line has to be cleared before anything else is printed, or the text would land behind it.
 * The run's results are then turned into lines and a closing summary on standard output. The exit
 * status tells whether the run could be done and its output written, not whether songs had
 * problems or failed.
 */
#include "cli/batch_command.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/play_program.h"
#include "library/batch_check.h"
#include "library/batch_convert.h"
#include "library/check_report.h"
#include "model/text_codec.h"
#include "platform/file_store.h"

namespace cantorelle {

// The first line is indented by seven spaces, the width of "usage: ", so that the block lines up
// under the other commands when UsageText splices it in.
const char* const kBatchUsage =
    "       cantorelle-kar batch check PATH... [--jobs N] [--report FILE.json|FILE.csv]\n"
    "                                  [--no-cache]\n"
    "       cantorelle-kar batch convert PATH... --to kar|lrc|ultrastar|ass|mp4|cdg [--out DIR]\n"
    "                                  [--jobs N] [--dry-run] [--force]\n"
    "                                  [--text-encoding NAME] [--lyric-events]\n"
    "                                  [--size 1280x720|1920x1080] [--fps 30|60]\n"
    "                                  [--background IMAGE]\n";

namespace {

using namespace std::chrono;

// Exit 1 for every failure of batch: a usage error too, as its scripts expect.
int BatchUsageError(const std::string& message) {
  // The callers start their message with the subcommand, so a line reads "batch: check: expected
  // one PATH or more".
  PrintUsageError("batch: " + message);
  return kExitFailure;
}

// Reads the whole text as a decimal number from 1 to 1024; "0", "8x" and "2000" all give nullopt,
// and the caller words the error with the text as typed.
std::optional<int> ParseJobs(const std::string& text) {
  char* end = nullptr;
  // strtol sets errno on overflow but never resets it, so a value left by an earlier call would
  // make a good number look out of range.
  errno = 0;
  const long n = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it can't use, so anything but the terminator at end means
  // trailing text: "8x" stops at the "x".
  if (text.empty() || *end != '\0' || errno != 0 || n < 1 || n > 1024) {
    return std::nullopt;
  }
  // The range check above makes this narrowing lossless.
  return static_cast<int>(n);
}

// The progress line on standard error, redrawn in place; only when it is a terminal.
class ProgressLine {
 public:
  // The clock starts with the object, so the rate counts from just before the run begins, whatever
  // time the run spends before its first callback.
  ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1), start_(steady_clock::now()) {}
  // Removes the line on an early return too; after an explicit Clear this does nothing.
  ~ProgressLine() { Clear(); }

  // Builds the line from the average rate since the start. With 100 of 700 files done after 25
  // seconds the rate is 4 a second, 600 files are left, and the line ends in ", 2:30 left". An
  // empty current leaves out the file name, as the conversion run does.
  void Show(std::size_t done, std::size_t total, const std::string& current) {
    if (!shown_) {
      return;
    }
    const double seconds = duration<double>(steady_clock::now() - start_).count();
    // The first call may come before the clock has moved, so a zero time gives a rate of 0 instead
    // of a division by zero.
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string line = library::GroupedNumber(done) + " of " + library::GroupedNumber(total) +
                       " files, " + std::to_string(static_cast<long>(rate)) + " a second";
    // A rate of 0 would divide by zero below, and done < total keeps the unsigned subtraction from
    // wrapping. Before the first file is done no time left is shown.
    if (rate > 0 && done < total) {
      const long left = static_cast<long>(static_cast<double>(total - done) / rate);
      char text[32];
      // Minutes aren't split into hours: 3700 seconds show as "61:40".
      std::snprintf(text, sizeof text, ", %ld:%02ld left", left / 60, left % 60);
      line += text;
    }
    if (!current.empty()) {
      line += ", " + std::filesystem::path(current).filename().string();
    }
    // The redraw erases only the row the cursor is on, so a line that wrapped would leave its
    // upper rows behind. The limit counts bytes and holds long file names in check.
    if (line.size() > 100) {
      line.resize(100);
    }
    // Goes back to the first column and erases to the end of the row, so a shorter line leaves no
    // tail of the longer one before it. Without a newline the text needs the flush that follows.
    std::fprintf(stderr, "\r\x1b[K%s", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
  }
  // Acts only when a line is on screen, so no escape sequence reaches a standard error that is
  // redirected to a file, and a second call is harmless.
  void Clear() {
    if (drawn_) {
      std::fprintf(stderr, "\r\x1b[K");
      std::fflush(stderr);
      drawn_ = false;
    }
  }

 private:
  bool shown_;
  bool drawn_ = false;
  steady_clock::time_point start_;
};

void PrintFailures(const library::SongFiles& found) {
  for (const std::string& failure : found.Failures) {
    PrintError(failure);
  }
}

// Writes the report where --report says, JSON or CSV by its extension.
bool WriteReport(const library::CheckRun& run, const std::string& path) {
  // RunCheck has let only .json and .csv through by now, so everything that isn't .csv is written
  // as JSON.
  const std::string ext = LowerCaseLatin(std::filesystem::path(path).extension().string());
  const std::string text =
      ext == ".csv" ? library::CheckReportCsv(run) : library::CheckReportJson(run);
  // The span only views the bytes of text, which therefore has to live until the write below has
  // returned.
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (const auto written = WriteFileAtomically(path, bytes); !written) {
    PrintError("batch check: " + written.Message());
    return false;
  }
  return true;
}

// Without a report, the problems are listed on standard output, one a line.
std::string ProblemLines(const library::CheckRun& run) {
  std::string text;
  // A song without problems adds no line; one with three problems adds three, each starting with
  // its path so that a line can be read or searched alone.
  for (const library::SongCheck& check : run.Checks) {
    for (const library::Problem& p : check.Problems) {
      text += check.Path + ": " + p.Code + ": " + p.Message + "\n";
    }
  }
  return text;
}

// Parses the options, runs the checks, then prints in a fixed order: notices, unreadable paths,
// the report or the problem lines, the summary. Problems found in songs still give kExitOk; a
// failure is a usage error, no readable path, or output that could not be written.
int RunCheck(const std::vector<std::string>& args) {
  std::optional<std::string> report;
  // Kept as text until parsing is over, so that the error can quote what was typed; options.Jobs
  // keeps its default when --jobs isn't given.
  std::optional<std::string> jobs;
  bool noCache = false;
  OptionTable table;
  table.Flags = {{"--no-cache", &noCache}};
  table.Valued = {{"--report", [&](std::string v) { report = std::move(v); }},
                  {"--jobs", [&](std::string v) { jobs = std::move(v); }}};
  auto paths = ParseOptions(args, table);
  if (!paths) {
    return BatchUsageError("check: " + paths.Message());
  }
  if (paths->empty()) {
    return BatchUsageError("check: expected one PATH or more");
  }
  library::CheckOptions options;
  options.UseCache = !noCache;
  if (jobs) {
    const auto n = ParseJobs(*jobs);
    if (!n) {
      return BatchUsageError("check: --jobs \"" + *jobs + "\" is not a number from 1 to 1024");
    }
    options.Jobs = *n;
  }
  // Checked before the run, since a report name that can't be used would otherwise show up only
  // after all songs had been checked.
  if (report) {
    const std::string ext = LowerCaseLatin(std::filesystem::path(*report).extension().string());
    if (ext != ".json" && ext != ".csv") {
      return BatchUsageError("check: --report \"" + *report +
                             "\" names neither a .json nor a .csv file");
    }
  }
  ProgressLine line;
  library::CheckListener listener;
  listener.Progress = [&line](const library::CheckProgress& p) {
    line.Show(p.Done, p.Total, p.Current);
  };
  const library::CheckRun run = library::RunChecks(paths.Value(), options, listener);
  // Cleared here and not left to the destructor, which would run only after the messages below had
  // been printed behind the line.
  line.Clear();
  PrintNotices(run.Notices);
  PrintFailures(run.Found);
  // Some unreadable paths among readable ones are only reported above; the run fails when not a
  // single one could be read.
  if (run.Found.ReadablePaths == 0) {
    PrintError("batch check: none of the paths could be read");
    return kExitFailure;
  }
  if (report && !WriteReport(run, *report)) {
    return kExitFailure;
  }
  // With a report the problems are in the file, and standard output gets the summary line alone.
  const std::string out = (report ? std::string() : ProblemLines(run)) +
                          library::SummaryLine(library::Summarize(run)) + "\n";
  return WriteStdout(out) ? kExitOk : kExitFailure;
}

// What RunConversions needs: the options with both renderers already set, and the paths as given.
struct ConvertArgs {
  library::ConvertOptions Options;
  std::vector<std::string> Paths;
};

// The video's settings, passed on to the video program as "export --mp4" takes them.
struct VideoArgs {
  // An unset value adds no option to the video program's arguments, which leaves that setting to
  // the program's own default.
  std::optional<std::string> Size;
  std::optional<std::string> Fps;
  std::optional<std::string> Background;
};

// Renders each song as "export --import SONG OUT.mp4 --mp4" (or "OUT.cdg --cdg", the disc's
// graphics and their MP3) does, through the same video program, which writes its files
// atomically. Its messages become the song's reason, said beside the song
// rather than mixed with the other renders'. The targets have been checked already, so the
// program may replace one.
library::FileRenderer VideoRenderer(const VideoArgs& video, library::ConvertFormat format) {
  // These arguments are the same for every song, so they are built once; any format but Cdg gives
  // "--mp4".
  std::vector<std::string> settings{format == library::ConvertFormat::Cdg ? "--cdg" : "--mp4",
                                    "--force"};
  if (video.Size) {
    settings.insert(settings.end(), {"--size", *video.Size});
  }
  if (video.Fps) {
    settings.insert(settings.end(), {"--fps", *video.Fps});
  }
  if (video.Background) {
    settings.insert(settings.end(), {"--background", *video.Background});
  }
  // The lambda holds its own copy of the settings, so the renderer may outlive the VideoArgs it
  // was made from.
  return [settings](const std::string& source, const std::string& target) -> Result<Done> {
    std::vector<std::string> args = settings;
    // "--" ends the options: a song or target whose name starts with "-" is still a file name.
    args.insert(args.end(), {"--import", "--", source, target});
    std::string messages;
    const Result<int> ran = RunVideoProgramQuietly(args, messages);
    if (!ran) {
      return Result<Done>::Failure(ran.Error());
    }
    // The program's lines start with the tool's name, which the song's line has already.
    std::string said;
    for (std::size_t at = 0; at < messages.size();) {
      std::size_t end = messages.find('\n', at);
      end = end == std::string::npos ? messages.size() : end;
      std::string line = messages.substr(at, end - at);
      // The prefixes are tried in this order, once each, so "cantorelle-kar: export: disk full"
      // becomes "disk full".
      for (const char* prefix : {"cantorelle-kar: ", "export: "}) {
        if (line.starts_with(prefix)) {
          line.erase(0, std::strlen(prefix));
        }
      }
      if (!line.empty()) {
        // Several lines are joined into one reason: "a" and "b" become "a; b", which keeps a
        // song's result on a single output line.
        said += (said.empty() ? "" : "; ") + line;
      }
      at = end + 1;
    }
    if (ran.Value() != 0) {
      return Result<Done>::Failure(
          ErrorKind::General,
          said.empty() ? "the video program exited with status " + std::to_string(ran.Value())
                       : said);
    }
    // The program succeeded but still had something to say, so it is printed with the target's
    // name and the song counts as rendered.
    if (!said.empty()) {
      PrintMessage("batch convert: " + target + ": " + said);
    }
    return Done{};
  };
}

// Turns the arguments after "convert" into checked options, returning at the first error found.
// Checks run from the general to the particular: the paths, the format, each value, then which
// options fit the format.
Result<ConvertArgs> ParseConvertArgs(const std::vector<std::string>& args) {
  using R = Result<ConvertArgs>;
  ConvertArgs parsed;
  library::ConvertOptions& options = parsed.Options;
  std::optional<std::string> to;
  std::optional<std::string> jobs;
  VideoArgs video;
  OptionTable table;
  // The table holds pointers into parsed.Options, so parsed has to stay in place while
  // ParseOptions runs.
  table.Flags = {{"--dry-run", &options.DryRun},
                 {"--force", &options.Force},
                 {"--lyric-events", &options.LyricEvents}};
  table.Valued = {{"--to", [&](std::string v) { to = std::move(v); }},
                  {"--out", [&](std::string v) { options.OutDir = std::move(v); }},
                  {"--jobs", [&](std::string v) { jobs = std::move(v); }},
                  {"--text-encoding", [&](std::string v) { options.TextEncoding = std::move(v); }},
                  {"--size", [&](std::string v) { video.Size = std::move(v); }},
                  {"--fps", [&](std::string v) { video.Fps = std::move(v); }},
                  {"--background", [&](std::string v) { video.Background = std::move(v); }}};
  auto paths = ParseOptions(args, table);
  if (!paths) {
    return R::Failure("convert: " + paths.Message());
  }
  if (paths->empty()) {
    return R::Failure("convert: expected one PATH or more");
  }
  if (!to) {
    return R::Failure("convert: --to " + library::ConvertFormatNames("|") + " is missing");
  }
  const auto format = library::ConvertFormatNamed(LowerCaseLatin(*to));
  if (!format) {
    return R::Failure("convert: --to \"" + *to + "\" is not one of " +
                      library::ConvertFormatNames(", "));
  }
  options.Format = *format;
  if (jobs) {
    const auto n = ParseJobs(*jobs);
    if (!n) {
      return R::Failure("convert: --jobs \"" + *jobs + "\" is not a number from 1 to 1024");
    }
    options.Jobs = *n;
  }
  if (options.TextEncoding) {
    const auto listed = ListedEncoding(*options.TextEncoding);
    if (!listed) {
      return R::Failure("convert: --text-encoding \"" + *options.TextEncoding +
                        "\" is not one of the text encodings the editor knows");
    }
    // Replaces the name as typed by the one ListedEncoding returned, so later steps see only
    // listed names.
    options.TextEncoding = std::string(*listed);
  }
  if ((options.TextEncoding || options.LyricEvents) && *format != library::ConvertFormat::Kar) {
    return R::Failure("convert: --text-encoding and --lyric-events go with --to kar");
  }
  // The video settings are for mp4 alone; with cdg they are refused too, although both formats go
  // through the video program.
  if ((video.Size || video.Fps || video.Background) && *format != library::ConvertFormat::Mp4) {
    return R::Failure("convert: --size, --fps and --background go with --to mp4");
  }
  // Said once here rather than by every song's render.
  if (video.Size && *video.Size != "1280x720" && *video.Size != "1920x1080") {
    return R::Failure("convert: --size is 1280x720 or 1920x1080, not " + *video.Size);
  }
  if (video.Fps && *video.Fps != "30" && *video.Fps != "60") {
    return R::Failure("convert: --fps is 30 or 60, not " + *video.Fps);
  }
  if (video.Background) {
    std::error_code error;
    // The error_code overload doesn't throw: a path that is missing or can't be examined comes
    // back as false and gets the message below.
    if (!std::filesystem::is_regular_file(*video.Background, error)) {
      return R::Failure("convert: --background \"" + *video.Background +
                        "\" is not a readable image file");
    }
  }
  // Both renderers are handed in as functions, for every format, so the library needs no knowledge
  // of the video program or of how a song is rendered.
  options.RenderWav = RenderSongBytesWav;
  options.RenderFile = VideoRenderer(video, *format);
  parsed.Paths = std::move(paths.Value());
  return parsed;
}

// Makes one line for each result and adds to counts as it goes: counts[0] is written or would be
// written, counts[1] skipped, counts[2] failed. The caller has to zero the array first.
std::string ConvertLines(const library::ConvertRun& run, bool dryRun, std::size_t counts[3]) {
  std::string text;
  for (const library::ConvertResult& r : run.Results) {
    switch (r.Outcome) {
      case library::ConvertOutcome::Written:
        text += "wrote " + r.Target + "\n";
        ++counts[0];
        break;
      case library::ConvertOutcome::WouldWrite:
        text += "would write " + r.Target + " from " + r.Source + "\n";
        ++counts[0];
        break;
      case library::ConvertOutcome::Skipped:
        // A skipped song without a reason is one the run never got to because it was cancelled.
        text += std::string(dryRun ? "would skip " : "skipped ") + r.Source + ": " +
                (r.Reason.empty() ? std::string("the run was cancelled") : r.Reason) + "\n";
        ++counts[1];
        break;
      case library::ConvertOutcome::Failed:
        text += "failed " + r.Source + ": " + r.Reason + "\n";
        ++counts[2];
        break;
    }
  }
  return text;
}

// Works like RunCheck: parse, run with the progress line, clear it, report. Songs that failed are
// listed and counted but leave the exit status at kExitOk.
int RunConvert(const std::vector<std::string>& args) {
  const auto parsed = ParseConvertArgs(args);
  if (!parsed) {
    return BatchUsageError(parsed.Message());
  }
  ProgressLine line;
  const library::ConvertRun run = library::RunConversions(
      parsed->Paths, parsed->Options,
      [&line](std::size_t done, std::size_t total) { line.Show(done, total, {}); });
  line.Clear();
  PrintFailures(run.Found);
  if (run.Found.ReadablePaths == 0) {
    PrintError("batch convert: none of the paths could be read");
    return kExitFailure;
  }
  std::size_t counts[3] = {0, 0, 0};
  const bool dryRun = parsed->Options.DryRun;
  // Has to come before the summary is put together, as it fills the counts used there. Two songs
  // written and one skipped give "3 songs: 2 written, 1 skipped, 0 failed".
  std::string out = ConvertLines(run, dryRun, counts);
  out += library::GroupedNumber(run.Results.size()) +
         (run.Results.size() == 1 ? " song: " : " songs: ") + library::GroupedNumber(counts[0]) +
         (dryRun ? " would be written, " : " written, ") + library::GroupedNumber(counts[1]) +
         (dryRun ? " would be skipped, " : " skipped, ") + library::GroupedNumber(counts[2]) +
         " failed" + (dryRun ? " (a dry run: nothing was written)" : "") + "\n";
  return WriteStdout(out) ? kExitOk : kExitFailure;
}

}  // namespace

// Only the first argument picks the subcommand, so options can't stand before it; "batch --jobs 4
// check" is refused as having no subcommand "--jobs".
int RunBatchCommand(const std::vector<std::string>& args) {
  if (args.empty()) {
    return BatchUsageError("expected \"check\" or \"convert\"");
  }
  // begin() + 1 is valid only because the empty list has been turned away above.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args.front() == "check") {
    return RunCheck(rest);
  }
  if (args.front() == "convert") {
    return RunConvert(rest);
  }
  return BatchUsageError("has no subcommand \"" + args.front() + "\"");
}

}  // namespace cantorelle
