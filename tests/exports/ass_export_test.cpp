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

// A Dialogue line read back: its start and end in centiseconds, its MarginV (its place), and
// its \k and \kf tags with their durations and texts (empty for a rest or the wait before the first
// syllable).
struct Dialogue {
  long Start = 0;
  long End = 0;
  int Margin = 0;
  std::vector<std::pair<long, std::string>> Syllables;
  std::vector<bool> Fills;  // for each tag: \kf (a fill from left to right) rather than \k
};

long ClockCs(const std::string& clock) {
  int h = 0, m = 0, s = 0, cs = 0;
  EXPECT_EQ(std::sscanf(clock.c_str(), "%d:%d:%d.%d", &h, &m, &s, &cs), 4) << clock;
  return ((h * 60L + m) * 60 + s) * 100 + cs;
}

std::vector<Dialogue> Dialogues(const std::string& ass) {
  std::vector<Dialogue> out;
  const std::regex line(R"(Dialogue: 0,([0-9:.]+),([0-9:.]+),Default,,0,0,([0-9]+),,(.*))");
  const std::regex tag(R"(\{\\k(f?)([0-9]+)\}((?:[^{\\]|\\[{}]|\\\xE2\x81\xA0)*))");
  std::istringstream in(ass);
  std::string row;
  while (std::getline(in, row)) {
    std::smatch m;
    if (std::regex_match(row, m, line)) {
      Dialogue d{ClockCs(m[1]), ClockCs(m[2]), std::stoi(m[3]), {}, {}};
      const std::string text = m[4];
      for (auto it = std::sregex_iterator(text.begin(), text.end(), tag);
           it != std::sregex_iterator(); ++it) {
        d.Fills.push_back((*it)[1] == "f");
        d.Syllables.emplace_back(std::stol((*it)[2]), (*it)[3]);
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

// Two lines at a time in alternating places: the first two appear 1 s before the first
// syllable, each later one when the line two before it (in its place) ends; a line ends with its
// last syllable's note. Each syllable's wipe ends at its note's end, and the rest until the next
// syllable is an empty \k.
TEST(AssExportTest, OneDialogueALineWithEachSyllableTimed) {
  Result<std::string> ass = exports::ExportAss(ExportSong(), ExportTempo(), 2);
  ASSERT_TRUE(ass.Ok());
  const std::vector<Dialogue> lines = Dialogues(ass.Value());
  ASSERT_EQ(lines.size(), 5u);
  const auto& expected = ExpectedSyllables();
  // The end of each syllable's note: its melody note, or a quarter note (4 steps), never past
  // the next syllable.
  const auto noteEnd = [&expected](std::size_t i) {
    const int end = expected[i].Pitch >= 0 ? expected[i].NoteEndStep : expected[i].Step + 4;
    const double seconds = ExpectedSeconds(end);
    return i + 1 < expected.size() ? std::min(seconds, ExpectedSeconds(expected[i + 1].Step))
                                   : seconds;
  };
  // The lines' first syllables lie at 0, 1, 3, 6 and 98 s; they end at 1, 1.75, 5, 7 and 99 s.
  const std::vector<long> starts = {0, 0, 100, 175, 500};
  const std::vector<long> ends = {100, 175, 500, 700, 9900};
  std::size_t next = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Dialogue& line = lines[l];
    SCOPED_TRACE("line " + std::to_string(l));
    EXPECT_EQ(line.Start, starts[l]);
    EXPECT_EQ(line.End, ends[l]);
    EXPECT_EQ(line.Margin, l % 2 == 0 ? 200 : 80);
    long at = line.Start;
    for (std::size_t t = 0; t < line.Syllables.size(); ++t) {
      const auto& [duration, text] = line.Syllables[t];
      EXPECT_EQ(line.Fills[t], !text.empty()) << text;  // syllables fill, waits do not
      if (text.empty()) {
        // A wait: before the line's first syllable or between a note's end and the next one.
        EXPECT_GT(duration, 0);
        at += duration;
        ASSERT_LT(next, expected.size());
        EXPECT_EQ(at, Cs(ExpectedSeconds(expected[next].Step)));
        continue;
      }
      ASSERT_LT(next, expected.size());
      EXPECT_EQ(at, Cs(ExpectedSeconds(expected[next].Step))) << text;
      EXPECT_EQ(text, expected[next].Shown);
      at += duration;
      EXPECT_EQ(at, Cs(noteEnd(next))) << text;
      ++next;
    }
    EXPECT_EQ(at, line.End);
  }
  EXPECT_EQ(next, expected.size());
  // "What" at 6 s has no melody note: it fills for a quarter note (1 s there).
  EXPECT_EQ(lines[3].Syllables.back(), (std::pair<long, std::string>{100, "what"}));
}

// "{", "}" and "\" in lyrics are written so that libass shows them as typed: braces escaped,
// a backslash followed by a word joiner so that it starts no escape such as "\N".
TEST(AssExportTest, BracesAndBackslashesShowAsTyped) {
  Song song = ExportSong();
  song.Lyrics.Text[2] = "{kle}";
  song.Lyrics.Text[4] = "a\\Nb\\";
  Result<std::string> ass = exports::ExportAss(song, ExportTempo(), 2);
  ASSERT_TRUE(ass.Ok());
  EXPECT_NE(ass->find("{\\kf13}Twin{\\k12}{\\kf25}\\{kle\\}{\\kf25}a\\\u2060Nb\\\u2060{"),
            std::string::npos)
      << ass.Value();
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
