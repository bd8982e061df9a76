// cantorelle-kar batch, run as a child: the summary line, the report file, the cache between
// runs, the exit codes of usage errors and unreadable paths, and a dry run through the tool.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/json_value.h"
#include "tests/cli/tool_runner.h"
#include "tests/library/library_fixture.h"

namespace cantorelle::testing {
namespace {

namespace fs = std::filesystem;

// Blank lines at the end are passed over first, then the text is cut from behind the newline
// before the last character kept. For "a\nbc\n" end is 3 and start is 1, so two characters from
// index 2 give "bc". Text that is empty or only newlines gives an empty string, and a single line
// has no newline before it, so it is taken from index 0.
std::string LastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) {
    return {};
  }
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

TEST(BatchToolTest, CheckWritesTheReportAndTheSummaryLine) {
  TempFolder folder;
  const std::string songs = folder.File("songs");
  BuildLibrary(songs);
  // The cache goes below the temporary folder, so the first run finds it empty and must report 0
  // songs from it, whatever the user's own cache holds.
  const std::string cache = folder.File("cache");
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  const ToolRun first =
      RunTool({"batch", "check", songs, "--report", folder.File("r.json"), "--jobs", "3"});
  // The library holds an unreadable song, and the run still ends with 0: faults in songs are
  // results of the check, not failures of the tool.
  ASSERT_EQ(first.ExitCode, 0) << first.Err;
  EXPECT_EQ(LastLine(first.Out),
            "8 songs checked: 6 with lyrics, 1 unreadable, 2 duplicates, 4 with problems (0 from "
            "the cache)");
  EXPECT_EQ(first.Err.find('\r'), std::string::npos) << "no progress line off a terminal";
  const Bytes jsonBytes = ReadBytes(folder.File("r.json"));
  const auto json = ParseJson(std::string(jsonBytes.begin(), jsonBytes.end()));
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ((*json)["files"].Array.size(), 8U);
  // This database is what the second run draws on.
  EXPECT_TRUE(fs::exists(cache + "/cantorelle/song-checks.sqlite"));

  // Without a report: the problems one a line, then the summary; the results from the cache.
  const ToolRun second = RunTool({"batch", "check", songs});
  // With no --report the findings go to standard output, one line a song and problem, so the tests
  // look there for the path and the kind of problem.
  ASSERT_EQ(second.ExitCode, 0) << second.Err;
  EXPECT_NE(second.Out.find(songs + "/broken.mid: unreadable: "), std::string::npos) << second.Out;
  EXPECT_NE(second.Out.find(songs + "/copies/sound copy.kar: duplicate: "), std::string::npos);
  // The same 8 songs as in the first run, now each answered from the cache.
  EXPECT_NE(LastLine(second.Out).find("(8 from the cache)"), std::string::npos)
      << LastLine(second.Out);

  // By now the cache holds results for these songs, so a count of 0 shows that --no-cache passes
  // them over. The format follows the report's name: r.json gave JSON above, r.csv gives a table.
  const ToolRun csv =
      RunTool({"batch", "check", songs, "--no-cache", "--report", folder.File("r.csv")});
  ASSERT_EQ(csv.ExitCode, 0) << csv.Err;
  EXPECT_NE(LastLine(csv.Out).find("(0 from the cache)"), std::string::npos);
  const Bytes report = ReadBytes(folder.File("r.csv"));
  EXPECT_EQ(std::string(report.begin(), report.begin() + 5), "path,");
  ::unsetenv("XDG_CACHE_HOME");
}

// Usage errors of batch exit with 1, while inspect, write and play exit with 2 for theirs.
TEST(BatchToolTest, UsageErrorsAndUnreadablePathsExitOne) {
  TempFolder folder;
  BuildLibrary(folder.File("songs"));
  const std::string songs = folder.File("songs");
  // The song folder exists and can be read, so a row that names it fails for its arguments alone.
  // Some rows pair an option with a target format that does not take it, others give a value
  // outside the accepted ones.
  const std::vector<std::vector<std::string>> usage = {
      {"batch"},
      {"batch", "sort", songs},
      {"batch", "check"},
      {"batch", "check", songs, "--jobs", "0"},
      {"batch", "check", songs, "--jobs", "many"},
      {"batch", "check", songs, "--colour"},
      {"batch", "check", songs, "--report", songs + "/Sound.KAR"},  // never over a song
      {"batch", "convert", songs},
      {"batch", "convert", songs, "--to", "mp3"},
      {"batch", "convert", songs, "--to", "lrc", "--text-encoding", "windows-1251"},
      {"batch", "convert", songs, "--to", "kar", "--text-encoding", "klingon"},
      {"batch", "convert", songs, "--to", "kar", "--size", "1920x1080"},  // a video's setting
      {"batch", "convert", songs, "--to", "mp4", "--size", "640x480"},
      {"batch", "convert", songs, "--to", "mp4", "--fps", "25"},
      {"batch", "convert", songs, "--to", "mp4", "--background", songs + "/none.png"},
  };
  for (const auto& args : usage) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("usage:"), std::string::npos) << run.Err;
    // Empty standard output shows that the tool stopped before it listed a song or printed a
    // summary.
    EXPECT_TRUE(run.Out.empty());
  }
  // The only path given cannot be read, so nothing was checked and the run fails. With one
  // readable path beside it, as below, the run succeeds but still names the other path on standard
  // error.
  const ToolRun missing = RunTool({"batch", "check", "--no-cache", folder.File("nothing here")});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find(folder.File("nothing here")), std::string::npos) << missing.Err;
  const ToolRun some = RunTool({"batch", "check", "--no-cache", folder.File("nothing"), songs});
  EXPECT_EQ(some.ExitCode, 0) << "a run that read a path completed";
  EXPECT_NE(some.Err.find(folder.File("nothing")), std::string::npos);
}

// Without --out a converted song is planned beside its source, so the nested target is looked for
// by name as well as through the folder listing. The broken song is listed as failed, yet the exit
// code stays 0.
TEST(BatchToolTest, DryRunConvertListsAndWritesNothing) {
  TempFolder folder;
  BuildLibrary(folder.File("songs"));
  const std::vector<std::string> before = FolderEntries(folder.Path());
  const ToolRun run = RunTool(
      {"batch", "convert", folder.File("songs"), "--to", "kar", "--dry-run", "--jobs", "2"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(FolderEntries(folder.Path()), before);
  EXPECT_FALSE(fs::exists(folder.File("songs/copies/retexted.kar")));
  EXPECT_NE(run.Out.find("would write " + folder.File("songs/copies/retexted.kar")),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("would skip " + folder.File("songs/cyrillic.kar") + ": "),
            std::string::npos);
  EXPECT_NE(run.Out.find("failed " + folder.File("songs/broken.mid") + ": "), std::string::npos);
  EXPECT_NE(LastLine(run.Out).find("(a dry run: nothing was written)"), std::string::npos);

  // A real run with --out rebuilds the songs' subfolders below the target folder:
  // songs/nested/deep/other becomes out/nested/deep/other.ass. "[Events]" is the section of an ASS
  // file that holds the timed lines.
  const ToolRun real = RunTool(
      {"batch", "convert", folder.File("songs"), "--to", "ass", "--out", folder.File("out")});
  ASSERT_EQ(real.ExitCode, 0) << real.Err;
  const Bytes ass = ReadBytes(folder.File("out/nested/deep/other.ass"));
  EXPECT_NE(std::string(ass.begin(), ass.end()).find("[Events]"), std::string::npos);
}

}  // namespace
}  // namespace cantorelle::testing
