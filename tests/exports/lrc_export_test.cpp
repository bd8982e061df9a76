#include "exports/lrc_export.h"

#include <gtest/gtest.h>

#include "tests/exports/export_song.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

TEST(LrcExportTest, EveryLineAndSyllableAtItsTime) {
  Result<std::string> lrc = exports::ExportLrc(ExportSong(), ExportTempo());
  ASSERT_TRUE(lrc.Ok()) << lrc.Message();
  // After the tempo change at step 16 (2 s) a step lasts 0.25 s: step 20 is at 3 s, step 400
  // at 98 s.
  EXPECT_EQ(lrc.Value(),
            "[ti:Little Star]\n"
            "[ar:Anon]\n"
            "[00:00.00]<00:00.00>Twin<00:00.25>kle <00:00.50>twin<00:00.75>kle \n"
            "[00:01.00]<00:01.00>lit<00:01.25>tle <00:01.50>star\n"
            "[00:03.00]<00:03.00>How <00:03.50>I <00:04.00>won<00:04.50>der\n"
            "[00:06.00]<00:06.00>what\n"
            "[01:38.00]<01:38.00>end\n");
}

TEST(LrcExportTest, EmptyInformationLinesGiveNoTag) {
  struct Case {
    std::array<std::string, 3> info;
    const char* head;
  };
  const Case cases[] = {
      {{"", "Anon", ""}, "[ar:Anon]\n[00:00.00]"},
      {{"Little Star", "", "x"}, "[ti:Little Star]\n[00:00.00]"},
      {{"", "", ""}, "[00:00.00]"},
  };
  for (const Case& c : cases) {
    Result<std::string> lrc = exports::ExportLrc(ExportSong(c.info), ExportTempo());
    ASSERT_TRUE(lrc.Ok());
    EXPECT_EQ(lrc->substr(0, std::string(c.head).size()), c.head);
  }
}

TEST(LrcExportTest, CentisecondsRoundToTheNearest) {
  Song song = ExportSong();
  song.Lyrics.Text = {"", "a", "", "", "", "", "", "b"};
  // At 120 quarters a minute step 1 lies at 0.125 s and step 7 at 0.875 s.
  Result<std::string> lrc = exports::ExportLrc(song, TempoMap(96));
  ASSERT_TRUE(lrc.Ok());
  EXPECT_NE(lrc->find("[00:00.13]<00:00.13>a<00:00.88>b\n"), std::string::npos) << lrc.Value();
}

TEST(LrcExportTest, NoLyricsIsAnError) {
  Song song = ExportSong();
  song.Lyrics.Text = {"", "", "", "\\", "", ""};  // a marker alone shows nothing
  Result<std::string> lrc = exports::ExportLrc(song, ExportTempo());
  EXPECT_FALSE(lrc.Ok());
  EXPECT_EQ(lrc.Message(), "The song has no lyrics to export.");
}

}  // namespace
}  // namespace cantorelle
