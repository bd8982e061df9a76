#include "exports/lrc_export.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/exports/export_song.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

TEST(LrcExportTest, EveryLineAndSyllableAtItsTime) {
  Result<std::string> lrc = exports::ExportLrc(ExportSong(), ExportTempo(), 2);
  ASSERT_TRUE(lrc.Ok()) << lrc.Message();
  // After the tempo change at step 16 (2 s) a step lasts 0.25 s: step 20 is at 3 s, step 400
  // at 98 s. Each line ends with a stamp at its last syllable's note end: "star" holds its note
  // to step 14, "der" to 28; "what" and "end" have no melody note and last a quarter note.
  EXPECT_EQ(lrc.Value(),
            "[ti:Little Star]\n"
            "[ar:Anon]\n"
            "[00:00.00]<00:00.00>Twin<00:00.25>kle <00:00.50>twin<00:00.75>kle <00:01.00>\n"
            "[00:01.00]<00:01.00>lit<00:01.25>tle <00:01.50>star<00:01.75>\n"
            "[00:03.00]<00:03.00>How <00:03.50>I <00:04.00>won<00:04.50>der<00:05.00>\n"
            "[00:06.00]<00:06.00>what<00:07.00>\n"
            "[01:38.00]<01:38.00>end<01:39.00>\n");
}

// What an LRC reader makes of a file: tags, and for each timed line its stamp and its words,
// each with its time in centiseconds; a word stamp with no text after it ends the line.
struct LrcWord {
  int64_t At = 0;
  std::string Text;
  bool operator==(const LrcWord&) const = default;
};
struct LrcLine {
  int64_t At = 0;
  std::vector<LrcWord> Words;
  std::optional<int64_t> End;
};
struct LrcFile {
  std::map<std::string, std::string> Tags;
  std::vector<LrcLine> Lines;
};

// "mm:ss.xx" in centiseconds, or nullopt.
std::optional<int64_t> LrcStamp(const std::string& text) {
  int minutes = 0, seconds = 0, hundredths = 0;
  char colon = 0, dot = 0;
  std::istringstream in(text);
  if (!(in >> minutes >> colon >> seconds >> dot >> hundredths) || colon != ':' || dot != '.') {
    return std::nullopt;
  }
  return (minutes * 60 + seconds) * 100 + hundredths;
}

LrcFile ReadLrc(const std::string& file) {
  LrcFile out;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '[') {
      continue;
    }
    const std::size_t close = line.find(']');
    const std::string head = line.substr(1, close - 1);
    const std::optional<int64_t> at = LrcStamp(head);
    if (!at) {
      const std::size_t colon = head.find(':');
      out.Tags[head.substr(0, colon)] = head.substr(colon + 1);
      continue;
    }
    LrcLine timed;
    timed.At = *at;
    std::size_t pos = close + 1;
    while (pos < line.size()) {
      const std::size_t open = line.find('<', pos);
      const std::size_t end = line.find('>', open);
      if (open != pos || end == std::string::npos) {
        timed.Words.push_back({-1, line.substr(pos)});  // text outside any stamp
        break;
      }
      const std::optional<int64_t> stamp = LrcStamp(line.substr(open + 1, end - open - 1));
      const std::size_t next = std::min(line.find('<', end), line.size());
      const std::string text = line.substr(end + 1, next - end - 1);
      if (text.empty() && next == line.size()) {
        timed.End = stamp;
      } else {
        timed.Words.push_back({stamp.value_or(-1), text});
      }
      pos = next;
    }
    out.Lines.push_back(std::move(timed));
  }
  return out;
}

// Brackets in lyrics and information lines are written so that a reader takes none of them for
// a stamp or a tag: each word keeps its time and its text reads as typed, in full-width forms.
TEST(LrcExportTest, BracketsInTextsAreNoStamps) {
  Song song = ExportSong({"[Live] <2024>", "A>B", ""});
  song.Lyrics.Text[2] = "[ki]le ";
  song.Lyrics.Text[4] = "<00:09.00>";
  song.Lyrics.Text[6] = "k]e[";
  Result<std::string> lrc = exports::ExportLrc(song, ExportTempo(), 2);
  ASSERT_TRUE(lrc.Ok());
  const LrcFile read = ReadLrc(lrc.Value());
  EXPECT_EQ(read.Tags, (std::map<std::string, std::string>{
                           {"ti", "\uFF3BLive\uFF3D \uFF1C2024\uFF1E"}, {"ar", "A\uFF1EB"}}));
  ASSERT_EQ(read.Lines.size(), 5u);
  EXPECT_EQ(read.Lines[0].At, 0);
  EXPECT_EQ(read.Lines[0].Words, (std::vector<LrcWord>{{0, "Twin"},
                                                       {25, "\uFF3Bki\uFF3Dle "},
                                                       {50, "\uFF1C00:09.00\uFF1E"},
                                                       {75, "k\uFF3De\uFF3B"}}));
  EXPECT_EQ(read.Lines[0].End, 100);
  for (const LrcLine& line : read.Lines) {
    EXPECT_TRUE(line.End.has_value());
    for (const LrcWord& word : line.Words) {
      EXPECT_GE(word.At, 0) << word.Text;
    }
  }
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
  EXPECT_NE(lrc->find("[00:00.13]<00:00.13>a<00:00.88>b<00:01.38>\n"), std::string::npos)
      << lrc.Value();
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
