/*
 * Checks how MakeKaraokeLines turns a grid of lyric texts into paragraphs, lines and syllables. A
 * grid is a vector whose index is the step, and Outline flattens the nested result into one
 * string, so a single comparison covers the breaks, the step numbers and the shown texts at once.
 * A second test checks the counts and the flat list of lines.
 */
#include "kar/karaoke_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cantorelle {
namespace {

// The lines of a grid written as text: paragraphs split by "||", lines by "|", syllables as
// "step:text" separated by spaces (texts here hold no spaces).
std::string Outline(const KaraokeLines& lines) {
  std::string out;
  for (const KaraokeParagraph& paragraph : lines.Paragraphs) {
    if (!out.empty()) {
      out += " || ";
    }
    bool firstLine = true;
    for (const KaraokeLine& line : paragraph.Lines) {
      out += firstLine ? "" : " | ";
      firstLine = false;
      bool firstSyllable = true;
      for (const KaraokeSyllable& syllable : line.Syllables) {
        out += firstSyllable ? "" : " ";
        out += std::to_string(syllable.Step);
        out += ":";
        out += syllable.Text;
        firstSyllable = false;
      }
    }
  }
  return out;
}

TEST(KaraokeLinesTest, MarkersBreakLinesAndParagraphsAndAreNotShown) {
  struct Case {
    const char* what;
    std::vector<std::string> grid;
    const char* outline;
  };
  // A marker without text stays pending until the next syllable. In {"A", "/", "", "b", "\\", "/",
  // "c"} the "/" of step 1 breaks before "b" on step 3; the "\\" and "/" of steps 4 and 5 are both
  // pending at "c" on step 6, and the paragraph wins.
  const Case cases[] = {
      {"no lyrics", {"", "", ""}, ""},
      {"one line without markers", {"Twin", "", "kle"}, "0:Twin 2:kle"},
      {"a first marker opens the first line only",
       {"\\Twin", "kle", "/lit", "tle"},
       "0:Twin 1:kle | 2:lit 3:tle"},
      {"paragraphs and lines",
       {"\\A", "b", "/C", "\\D", "/E", "f"},
       "0:A 1:b | 2:C || 3:D | 4:E 5:f"},
      {"a marker alone breaks at the next syllable",
       {"A", "/", "", "b", "\\", "/", "c"},
       "0:A | 3:b || 6:c"},
      {"a paragraph marker alone outranks a line marker", {"A", "/", "\\", "b"}, "0:A || 3:b"},
      {"only the first character is a marker",
       {"A", "//b", "/\\c", "d/e"},
       "0:A | 1:/b | 2:\\c 3:d/e"},
      {"a trailing marker shows nothing", {"A", "b", "\\"}, "0:A 1:b"},
      {"UTF-8 after a marker", {"/caf\xC3\xA9"}, "0:caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Outline(MakeKaraokeLines(c.grid)), c.outline) << c.what;
  }
}

TEST(KaraokeLinesTest, CountsAndListsEveryLine) {
  const KaraokeLines lines = MakeKaraokeLines({"\\A", "b", "/C", "\\D", "/E", "f"});
  EXPECT_EQ(lines.SyllableCount(), 6u);
  const auto all = lines.AllLines();
  ASSERT_EQ(all.size(), 4u);
  // The flat list runs on across paragraphs: "A b", "C", "D" and "E f", so index 3 is the second
  // line of the second paragraph.
  EXPECT_EQ(all[3]->Syllables.front().Text, "E");
  EXPECT_TRUE(MakeKaraokeLines({}).Empty());
}

}  // namespace
}  // namespace cantorelle
