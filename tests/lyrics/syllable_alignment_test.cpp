#include "lyrics/syllable_alignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics/lyrics_flow.h"

namespace cantorelle {
namespace {

constexpr int32_t kDivision = 96;  // a step is 24 ticks

// A note: its step, its length in steps and its pitch; it ends a little before its length is
// over, unless legato (then it sounds up to the next note, as a tie is written).
struct N {
  int32_t step;
  int32_t length;
  int pitch;
  bool legato = false;
};

std::vector<MelodyNote> Melody(const std::vector<N>& notes) {
  std::vector<MelodyNote> melody;
  for (const N& n : notes) {
    melody.push_back({n.step, n.step * 24, (n.step + n.length) * 24 - (n.legato ? 0 : 2),
                      static_cast<uint8_t>(n.pitch)});
  }
  return melody;
}

struct AlignCase {
  const char* name;
  std::string text;
  std::vector<N> notes;
  FlowRule rule;
  std::vector<int32_t> steps;  // of the placed syllables, in order
  std::vector<std::string> waiting;
};

TEST(SyllableAlignment, LaysTheSyllablesWhereTheTextAndTheMusicSay) {
  const std::vector<AlignCase> cases = {
      {"a melisma on short notes moving by step, the word's end on the long last note",
       "A-men",
       {{0, 1, 67}, {1, 1, 69}, {2, 1, 71}, {3, 1, 69}, {4, 4, 67}},
       FlowRule::Aligned,
       {0, 4},
       {}},
      {"a fill of the melody track between two lines",
       "one two three\nfour five six",
       {{0, 2, 64},
        {2, 2, 65},
        {4, 4, 67},  // the first line
        {10, 1, 79},
        {11, 1, 84},
        {12, 1, 76},
        {13, 1, 81},  // the fill after a rest
        {16, 2, 64},
        {18, 2, 65},
        {20, 4, 64}},  // the second line
       FlowRule::Aligned,
       {0, 2, 4, 16, 18, 20},
       {}},
      {"a line ends on the note before the rest and the next starts after it",
       "la la la la\nlo",
       {{0, 1, 60}, {1, 1, 62}, {2, 1, 64}, {3, 1, 65}, {4, 1, 67}, {8, 2, 65}},
       FlowRule::Aligned,
       {0, 1, 2, 4, 8},
       {}},
      {"the second-to-last syllable is held over a passing note into the line's long last note",
       "Can-dles burn a-long the night",
       {{0, 2, 67},
        {2, 2, 69},
        {4, 2, 71},
        {6, 2, 72},
        {8, 2, 71},
        {10, 2, 69},
        {12, 2, 67},  // passing
        {14, 8, 65}},
       FlowRule::Aligned,
       {0, 2, 4, 6, 8, 10, 14},
       {}},
      {"a line ends on a short note and the next begins on the following beat, with no pause",
       "sun and rain are fall-ing\nsoft-ly on the hill",
       {{0, 2, 67},
        {2, 2, 69},
        {4, 2, 71},
        {6, 1, 72, true},
        {7, 1, 71, true},  // a quick turn of "are"
        {8, 2, 69, true},
        {10, 2, 67, true},
        {12, 4, 67, true},  // the next line, no rest before it
        {16, 4, 65, true},
        {20, 2, 64, true},
        {22, 3, 62, true},
        {25, 1, 60, true},  // an anticipation of the last note
        {26, 8, 60}},
       FlowRule::Aligned,
       {0, 2, 4, 6, 8, 10, 12, 16, 20, 22, 26},
       {}},
      {"a syllable held over an anticipation leaves the note it anticipates to the next",
       "the night is long\nand I a-lone",
       {{0, 2, 67},
        {2, 2, 69},
        {4, 3, 71, true},
        {7, 1, 69, true},  // the anticipation
        {8, 4, 69, true},
        {12, 2, 64, true},  // the next line, no rest before it, leaping
        {14, 2, 69, true},
        {16, 2, 65, true},
        {18, 2, 69, true},  // "a" held up a third
        {20, 8, 67}},
       FlowRule::Aligned,
       {0, 2, 4, 8, 12, 14, 16, 20},
       {}},
      {"an elision is one syllable on one note",
       "ria~in e",
       {{0, 2, 60}, {2, 2, 62}},
       FlowRule::Aligned,
       {0, 2},
       {}},
      {"a hold takes the next note",
       "oh _ say",
       {{0, 1, 60}, {1, 1, 60}, {2, 1, 60}},
       FlowRule::Aligned,
       {0, 2},
       {}},
      {"the strict rule: one syllable a note start",
       "A-men",
       {{0, 1, 67}, {1, 1, 69}, {2, 1, 71}, {3, 1, 69}, {4, 4, 67}},
       FlowRule::OneSyllablePerNote,
       {0, 1},
       {}},
      {"what does not fit waits",
       "a b c d",
       {{0, 1, 60}, {1, 1, 62}},
       FlowRule::Aligned,
       {0, 1},
       {" c", " d"}},
  };
  for (const AlignCase& c : cases) {
    const auto text = ParseLyricsText(c.text, Windows1252Text());
    ASSERT_TRUE(text.Ok()) << c.name << ": " << text.Message();
    LyricGrid grid;
    grid.Text.resize(40);
    const std::vector<MelodyNote> melody = Melody(c.notes);
    const LyricsFlow flow = FlowLyrics(grid, melody, kDivision, 0, text.Value(), c.rule);
    std::vector<int32_t> steps;
    for (const LyricChange& change : flow.Changes.Changes) {
      steps.push_back(change.Step);
    }
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(flow.Waiting, c.waiting) << c.name;
  }
}

// The notes of the table's two lines that run into each other with no pause, written in
// triplets: each eighth of the table a triplet eighth (32 ticks at 96 a quarter note).
std::vector<MelodyNote> RunOnLinesInTriplets() {
  constexpr int64_t kTicks = 16;
  const std::vector<N> notes = {
      {0, 2, 67},        {2, 2, 69},        {4, 2, 71},        {6, 1, 72, true},  {7, 1, 71, true},
      {8, 2, 69, true},  {10, 2, 67, true}, {12, 4, 67, true}, {16, 4, 65, true}, {20, 2, 64, true},
      {22, 3, 62, true}, {25, 1, 60, true}, {26, 8, 60}};
  std::vector<MelodyNote> melody;
  for (const N& n : notes) {
    const int64_t start = n.step * kTicks;
    const int64_t end = (n.step + n.length) * kTicks - (n.legato ? 0 : 2);
    melody.push_back(
        {static_cast<int32_t>(start * 4 / kDivision), start, end, static_cast<uint8_t>(n.pitch)});
  }
  return melody;
}

// The turn and the anticipation fall off the triplet grid as they fall off the eighths in
// straight time, and the syllables land on the same notes as in the table.
TEST(SyllableAlignment, ReadsATripletMetreAsAStraightOne) {
  const auto text =
      ParseLyricsText("sun and rain are fall-ing\nsoft-ly on the hill", Windows1252Text());
  ASSERT_TRUE(text.Ok()) << text.Message();
  const std::vector<int32_t> expected = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 12};
  EXPECT_EQ(AlignSyllables(text->Roles, RunOnLinesInTriplets(), kDivision), expected);
}

TEST(SyllableAlignment, NeverPutsTwoItemsOnOneNoteNorPastTheLast) {
  // Every count of items against every count of notes of a small melody.
  std::vector<N> notes;
  for (int32_t i = 0; i < 12; ++i) {
    notes.push_back({i * 2 + (i % 4 == 3 ? 1 : 0), 1 + i % 3, 60 + (i * 5) % 9});
  }
  const std::vector<MelodyNote> melody = Melody(notes);
  for (std::size_t items = 1; items <= 14; ++items) {
    std::vector<ItemRole> roles(items);
    for (std::size_t i = 0; i < items; ++i) {
      roles[i].LineStart = i % 4 == 0;
      roles[i].WordEnd = i % 2 == 1;
      roles[i].Hold = i % 5 == 4;
    }
    const std::vector<int32_t> placed = AlignSyllables(roles, melody, kDivision);
    ASSERT_EQ(placed.size(), std::min(items, melody.size())) << items;
    EXPECT_EQ(placed.front(), 0);
    for (std::size_t i = 1; i < placed.size(); ++i) {
      EXPECT_LT(placed[i - 1], placed[i]) << items;
      if (roles[i].Hold && items <= melody.size()) {
        EXPECT_EQ(placed[i], placed[i - 1] + 1) << items;
      }
    }
    EXPECT_LT(placed.back(), static_cast<int32_t>(melody.size()));
  }
}

}  // namespace
}  // namespace cantorelle
