// Every file of the edge-case corpus through inspect, as a MIDI and as a karaoke file: either a
// song as valid JSON (exit 0) or the generic load message last on standard error (exit 1),
// never a crash.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/json_value.h"
#include "tests/cli/tool_runner.h"

namespace cantorelle::testing {
namespace {

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(CANTORELLE_CORPUS_DIR, error)) {
    if (entry.is_regular_file()) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Corpus, EveryFileGivesASongOrTheGenericMessage) {
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) {
    GTEST_SKIP() << "no corpus files in " << CANTORELLE_CORPUS_DIR;
  }
  int songs = 0;
  for (const std::string& file : files) {
    for (const bool kar : {false, true}) {
      SCOPED_TRACE(file + (kar ? " (as karaoke)" : ""));
      std::vector<std::string> args{"inspect"};
      if (kar) {
        args.push_back("--kar");
      }
      args.push_back(file);
      const ToolRun run = RunTool(args);
      if (run.ExitCode == 0) {
        ++songs;
        const auto parsed = ParseJson(run.Out);
        ASSERT_TRUE(parsed.has_value()) << run.Out.substr(0, 400);
        EXPECT_EQ(parsed->Keys.size(), 10u);
        // The melody pick names one of the song's tracks, or none.
        EXPECT_GE((*parsed)["melodyTrack"].Int(), 0);
        EXPECT_LE((*parsed)["melodyTrack"].Int(), (*parsed)["trackCount"].Int());
        EXPECT_EQ(run.Err, "");
        continue;
      }
      ASSERT_EQ(run.ExitCode, 1) << run.Err;
      EXPECT_EQ(run.Out, "");
      const auto lines = run.ErrLines();
      ASSERT_FALSE(lines.empty());
      // The generic message, then its reason where no message of the reader's own gave one.
      const std::string generic = "An error has occured while loading " + file + ".";
      const auto at = std::find(lines.begin(), lines.end(), generic);
      ASSERT_NE(at, lines.end()) << run.Err;
      EXPECT_EQ(lines.end() - at, at == lines.begin() ? 2 : 1) << run.Err;
      EXPECT_LE(lines.size(), 2u);
    }
  }
  EXPECT_GT(songs, 0) << "no corpus file loaded at all";
}

}  // namespace
}  // namespace cantorelle::testing
