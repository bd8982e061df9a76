/*
 * Checks that CutLongInfoLines shortens over-long information lines in place to 253 characters and
 * returns the names of those it cut, and that SaveKarFile accepts lines treated this way. The
 * limit counts characters, not UTF-8 bytes.
 */
#include "kar/info_lines.h"

#include <gtest/gtest.h>

#include "kar/kar_writer.h"

namespace cantorelle {
namespace {

std::string Repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += piece;
  return out;
}

TEST(InfoLines, LinesOverTheLimitAreCutToTheirFirstCharactersAndNamed) {
  std::array<std::string, 2> fileInfo = {Repeat("a", 253), Repeat("b", 254)};
  std::array<std::string, 3> songInfo = {"", Repeat("\u00E9", 400), Repeat("\u2603x", 200)};
  const std::vector<std::string> cut = CutLongInfoLines(fileInfo, songInfo);
  EXPECT_EQ(cut,
            (std::vector<std::string>{"File Info line 2", "Song Info line 2", "Song Info line 3"}));
  EXPECT_EQ(fileInfo[0], Repeat("a", 253));  // at the limit: kept whole
  EXPECT_EQ(fileInfo[1], Repeat("b", 253));
  EXPECT_EQ(songInfo[0], "");
  EXPECT_EQ(songInfo[1], Repeat("\u00E9", 253));  // cut between characters, not bytes
  // The input has 400 characters; 126 pairs make 252, and the snowman of the next pair is the
  // 253rd.
  EXPECT_EQ(songInfo[2], Repeat("\u2603x", 126) + "\u2603");
}

TEST(InfoLines, WhatIsCutIsWhatTheWriterStores) {
  std::array<std::string, 2> fileInfo = {Repeat("\u00FC", 300), ""};
  std::array<std::string, 3> songInfo = {Repeat("t", 1000), "", ""};
  // The returned names are not needed here, as the arrays themselves are changed.
  CutLongInfoLines(fileInfo, songInfo);
  // A conductor and one note track: a sixteenth note of middle C.
  const std::vector<uint8_t> source = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,                        // header
      'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0,                         // conductor
      'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 64, 24, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
  KarSaveInput input;
  input.SourceBytes = source;
  input.Division = 96;
  // The note ends at tick 24, one step at division 96.
  const std::vector<std::string> lyrics(2);  // steps 0 and 1
  input.Lyrics = &lyrics;
  input.FileInfoLines = fileInfo;
  input.SongInfoLines = songInfo;
  const Result<KarSaveOutput> out = SaveKarFile(input);
  EXPECT_TRUE(out.Ok()) << out.Message();
}

}  // namespace
}  // namespace cantorelle
