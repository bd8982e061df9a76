// The lines of a song of several singers as the karaoke renderers show them: each singer's lane
// broken by its own markers, lines sung together joined, lines sung at once in singer order and
// paragraphs that never cut a singer's line; and the preview's state of them: each singer's
// syllables filling in their own time, each line in its colour.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kar/karaoke_lines.h"
#include "kar/karaoke_preview_state.h"
#include "model/singers.h"

namespace cantorelle {
namespace {

using Lane = std::map<int, std::string>;  // step -> text

std::vector<std::string> Grid(const Lane& lane) {
  std::vector<std::string> texts(40);
  for (const auto& [step, text] : lane) {
    texts[static_cast<std::size_t>(step)] = text;
  }
  return texts;
}

constexpr uint32_t kAnn = 0x112233;
constexpr uint32_t kBob = 0x445566;

KaraokeLines Joined(const std::vector<Lane>& lanes) {
  std::vector<std::vector<std::string>> grids;
  for (const Lane& lane : lanes) {
    grids.push_back(Grid(lane));
  }
  std::vector<KaraokeLane> shown;
  for (std::size_t i = 0; i < grids.size(); ++i) {
    shown.push_back({&grids[i], i == 0 ? kAnn : kBob});
  }
  return MakeSingerLines(shown);
}

// Paragraphs separated by " || ", lines by " | "; a line as its singers' numbers (12 for one
// sung together) and its syllables with their steps.
std::string Outline(const KaraokeLines& lines) {
  std::string out;
  for (const KaraokeParagraph& paragraph : lines.Paragraphs) {
    out += out.empty() ? "" : " || ";
    for (std::size_t l = 0; l < paragraph.Lines.size(); ++l) {
      const KaraokeLine& line = paragraph.Lines[l];
      out += l == 0 ? "" : " | ";
      for (int32_t i = 0; i < 4; ++i) {
        out += (line.Singers >> i) & 1u ? std::to_string(i + 1) : "";
      }
      out += ":";
      for (const KaraokeSyllable& syllable : line.Syllables) {
        out += " " + syllable.Text + "@" + std::to_string(syllable.Step);
      }
    }
  }
  return out;
}

TEST(SingerLinesTest, LanesJoinIntoLinesInTimeWithLinesSungAtOnceInSingerOrder) {
  struct Case {
    const char* what;
    std::vector<Lane> lanes;
    const char* outline;
  };
  const Case cases[] = {
      {"turns",
       {{{0, "A"}, {2, "b"}, {8, "/E"}}, {{4, "C"}, {6, "d"}}},
       "1: A@0 b@2 | 2: C@4 d@6 | 1: E@8"},
      // Bob begins first, but Ann's line, sung at the same time, is above his.
      {"at once", {{{2, "A"}, {4, "b"}}, {{0, "C"}, {6, "d"}}}, "1: A@2 b@4 | 2: C@0 d@6"},
      {"together",
       {{{0, "We"}, {2, "sing"}, {6, "/Ann"}}, {{0, "We"}, {2, "sing"}}},
       "12: We@0 sing@2 | 1: Ann@6"},
      // One syllable more is not the same line: each sings their own.
      {"in part",
       {{{0, "We"}, {2, "sing"}}, {{0, "We"}, {2, "sing"}, {4, "loud"}}},
       "1: We@0 sing@2 | 2: We@0 sing@2 loud@4"},
      // Ann's new paragraph waits while Bob still sings; her next one, after his line, clears.
      {"paragraphs",
       {{{0, "A"}, {10, "\\B"}, {20, "\\C"}}, {{8, "x"}, {12, "y"}}},
       "1: A@0 | 1: B@10 | 2: x@8 y@12 || 1: C@20"},
  };
  for (const Case& c : cases) {
    const KaraokeLines lines = Joined(c.lanes);
    EXPECT_EQ(Outline(lines), c.outline) << c.what;
    EXPECT_EQ(lines.SingerColours, (std::vector<uint32_t>{kAnn, kBob})) << c.what;
  }
}

TEST(SingerLinesTest, OneLaneIsTheSongsLinesWithoutColours) {
  const std::vector<std::string> grid = Grid({{0, "\\A"}, {2, "b"}, {4, "/C"}, {8, "\\D"}});
  const KaraokeLines lines = MakeSingerLines({{&grid, kAnn}});
  const KaraokeLines plain = MakeKaraokeLines(grid);
  EXPECT_EQ(lines.Paragraphs, plain.Paragraphs);
  EXPECT_TRUE(lines.SingerColours.empty());
  EXPECT_EQ(LineColour(lines, lines.Paragraphs[0].Lines[0]), std::nullopt);
}

// A syllable as its text and sung part in percent ("*" when marked); each line ends with its
// colour's name: "ann", "bob", "together".
std::string Picture(const KaraokePreviewState& state) {
  std::string out;
  for (const PreviewLine& line : state.Lines) {
    out += out.empty() ? "" : " | ";
    for (const PreviewSyllable& syllable : line.Syllables) {
      out += syllable.Text + "=" + std::to_string(static_cast<int>(syllable.Sung * 100 + 0.5)) +
             (syllable.Marked ? "* " : " ");
    }
    out += !line.Colour                      ? "none"
           : *line.Colour == kAnn            ? "ann"
           : *line.Colour == kBob            ? "bob"
           : *line.Colour == kTogetherColour ? "together"
                                             : "other";
    out += line.Dimmed ? " dimmed" : "";
  }
  return out;
}

TEST(SingerLinesTest, EachSingersSyllablesFillInTheirOwnTimeInTheirColour) {
  // Ann: "Hel" 0, "lo" 4; Bob, at the same time: "Hey" 2, "you" 6; then both: "Yes" 10, and a
  // new paragraph of Ann's at 20.
  const KaraokeLines lines = Joined({{{0, "\\Hel"}, {4, "lo"}, {10, "/Yes"}, {20, "\\End"}},
                                     {{2, "Hey"}, {6, "you"}, {10, "/Yes"}}});
  const TempoMap tempo(96);  // every step as long
  struct Case {
    PreviewPosition position;
    const char* picture;
  };
  const Case cases[] = {
      // Bob's "Hey" fills until his "you" at 6, not until Ann's "lo" at 4; Ann's "lo" until her
      // "Yes" at 10.
      {{true, 3, 0}, "Hel=75 lo=0 ann | Hey=25 you=0 bob | Yes=0 together"},
      {{true, 5, 0}, "Hel=100 lo=17 ann | Hey=75 you=0 bob | Yes=0 together"},
      {{true, 12, 0},
       "Hel=100 lo=100 ann | Hey=100 you=100 bob | Yes=20 together | End=0 ann dimmed"},
      // Stopped on Bob's "Hey": his line and Ann's, sung at the same time, hers above.
      {{false, 0, 2}, "Hel=0 lo=0 ann | Hey=0* you=0 bob"},
      {{false, 0, 11}, "Yes=0 together"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Picture(MakePreviewState(lines, tempo, "", c.position)), c.picture)
        << c.position.Step << " " << c.position.CursorStep;
  }
}

}  // namespace
}  // namespace cantorelle
