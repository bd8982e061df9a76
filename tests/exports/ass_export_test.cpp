#include "exports/ass_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/exports/export_song.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

// A Dialogue line read back: its start and end in centiseconds, and its syllables with the
// duration of each \k tag.
struct Dialogue {
  long Start = 0;
  long End = 0;
  std::vector<std::pair<long, std::string>> Syllables;
};

long ClockCs(const std::string& clock) {
  int h = 0, m = 0, s = 0, cs = 0;
  EXPECT_EQ(std::sscanf(clock.c_str(), "%d:%d:%d.%d", &h, &m, &s, &cs), 4) << clock;
  return ((h * 60L + m) * 60 + s) * 100 + cs;
}

std::vector<Dialogue> Dialogues(const std::string& ass) {
  std::vector<Dialogue> out;
  const std::regex line(R"(Dialogue: 0,([0-9:.]+),([0-9:.]+),Default,,0,0,0,,(.*))");
  const std::regex tag(R"(\{\\k([0-9]+)\}([^{]*))");
  std::istringstream in(ass);
  std::string row;
  while (std::getline(in, row)) {
    std::smatch m;
    if (std::regex_match(row, m, line)) {
      Dialogue d{ClockCs(m[1]), ClockCs(m[2]), {}};
      const std::string text = m[3];
      for (auto it = std::sregex_iterator(text.begin(), text.end(), tag);
           it != std::sregex_iterator(); ++it) {
        d.Syllables.emplace_back(std::stol((*it)[1]), (*it)[2]);
      }
      out.push_back(d);
    }
  }
  return out;
}

long Cs(double seconds) {
  return std::lround(seconds * 100);
}

TEST(AssExportTest, HasTheSectionsAndAPlainDefaultStyle) {
  Result<std::string> ass = exports::ExportAss(ExportSong(), ExportTempo());
  ASSERT_TRUE(ass.Ok()) << ass.Message();
  const std::string& text = ass.Value();
  const auto info = text.find("[Script Info]\n");
  const auto styles = text.find("\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize,");
  const auto events = text.find(
      "\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, "
      "MarginR, MarginV, Effect, Text\n");
  EXPECT_EQ(info, 0u);
  EXPECT_NE(text.find("ScriptType: v4.00+\n"), std::string::npos);
  EXPECT_NE(text.find("Title: Little Star\n"), std::string::npos);
  ASSERT_NE(styles, std::string::npos);
  ASSERT_NE(events, std::string::npos);
  EXPECT_LT(styles, events);
  EXPECT_NE(text.find("\nStyle: Default,", styles), std::string::npos);
  // No title line for an empty first information line.
  Result<std::string> untitled = exports::ExportAss(ExportSong({"", "Anon", ""}), ExportTempo());
  ASSERT_TRUE(untitled.Ok());
  EXPECT_EQ(untitled->find("Title:"), std::string::npos);
}

TEST(AssExportTest, OneDialogueALineWithEachSyllableTimed) {
  Result<std::string> ass = exports::ExportAss(ExportSong(), ExportTempo());
  ASSERT_TRUE(ass.Ok());
  const std::vector<Dialogue> lines = Dialogues(ass.Value());
  ASSERT_EQ(lines.size(), 5u);
  const auto& expected = ExpectedSyllables();
  std::size_t next = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Dialogue& line = lines[l];
    SCOPED_TRACE("line " + std::to_string(l));
    const ExpectedSyllable& first = expected[next];
    EXPECT_EQ(line.Start, Cs(ExpectedSeconds(first.Step)));
    long at = line.Start;
    for (const auto& [duration, text] : line.Syllables) {
      ASSERT_LT(next, expected.size());
      // Each syllable begins where the \k tags before it add up to.
      EXPECT_EQ(at, Cs(ExpectedSeconds(expected[next].Step))) << text;
      EXPECT_EQ(text, expected[next].Shown);
      at += duration;
      ++next;
    }
    EXPECT_LE(at, line.End);
    // Until the next line, at most 10 s past the line's last syllable.
    const double lastSeconds = ExpectedSeconds(expected[next - 1].Step);
    // The last line lasts until the song's end (step 420, 103 s).
    const double nextLine =
        next < expected.size() ? ExpectedSeconds(expected[next].Step) : ExpectedSeconds(420);
    EXPECT_EQ(line.End, Cs(std::min(nextLine, lastSeconds + 10.0)));
  }
  EXPECT_EQ(next, expected.size());
  // The line at step 32 (6 s) waits 92 s for the next: it ends 10 s after its syllable; its
  // syllable fills over one quarter note (1 s there).
  EXPECT_EQ(lines[3].End, 1600);
  EXPECT_EQ(lines[3].Syllables.front().first, 100);
}

TEST(AssExportTest, TheLastLineEndsWithTheSongWithinTenSeconds) {
  Song song = ExportSong();
  song.Length = 404;  // 99 s: one second after the last syllable
  Result<std::string> ass = exports::ExportAss(song, ExportTempo());
  ASSERT_TRUE(ass.Ok());
  EXPECT_EQ(Dialogues(ass.Value()).back().End, 9900);
}

TEST(AssExportTest, BracesInTheTextCannotOpenAnOverrideBlock) {
  Song song = ExportSong();
  song.Lyrics.Text[2] = "{kle}";
  Result<std::string> ass = exports::ExportAss(song, ExportTempo());
  ASSERT_TRUE(ass.Ok());
  EXPECT_NE(ass->find("Twin{\\k25}(kle){\\k25}twin"), std::string::npos) << ass.Value();
}

TEST(AssExportTest, NoLyricsIsAnError) {
  Song song = ExportSong();
  song.Lyrics.Text.assign(5, "");
  Result<std::string> ass = exports::ExportAss(song, ExportTempo());
  EXPECT_FALSE(ass.Ok());
  EXPECT_EQ(ass.Message(), "The song has no lyrics to export.");
}

}  // namespace
}  // namespace cantorelle
