// The singers of a duet through the document: lanes edited by singer, the Singers edit with its
// lanes, and every step undone and redone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/song_document.h"
#include "model/lyric_events.h"
#include "model/singers.h"
#include "tests/edit/edit_fixtures.h"

namespace cantorelle {
namespace {

using testing::MidSong;

// Each part keeps what DefaultSinger gives for its position and takes just its name from the list.
// Two calls with the same names therefore build equal parts, which the check for an unchanged
// Singers edit below relies on.
std::vector<SingerPart> Parts(std::vector<std::string> names) {
  std::vector<SingerPart> parts;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SingerPart part = DefaultSinger(static_cast<int32_t>(i));
    part.Name = names[i];
    parts.push_back(part);
  }
  return parts;
}

// The lyric is set while the song still has one singer, so it becomes Ann's when the duet is made,
// and Bob starts with an empty lane. Both edits are steps of the history, below whatever a test
// adds.
class SingersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document.Open(MidSong());
    ASSERT_TRUE(document.Apply(SetLyric{0, "\\Hel", 0}).Ok());
    ASSERT_TRUE(document.Apply(SetSingers{Parts({"Ann", "Bob"}), {}}).Ok());
  }
  // Looks the lane up in the current song on each call, because a Singers edit or its undo can put
  // another lane at the same index.
  const LyricGrid& Lane(int32_t singer) { return LaneOf(document.CurrentSong(), singer); }
  SongDocument document;
};

TEST_F(SingersTest, EachEditChangesTheLaneOfTheSingerItNames) {
  ASSERT_EQ(SingerCount(document.CurrentSong()), 2);
  ASSERT_EQ(Lane(1).Text.size(), Lane(0).Text.size());
  ASSERT_TRUE(document.Apply(SetLyric{0, "/Hey", 1}).Ok());
  ASSERT_TRUE(document.Apply(SetLyric{4, "you", 1}).Ok());
  ASSERT_TRUE(document.Apply(MoveLyric{4, 5, 1}).Ok());
  // The nullopt leaves the singer's waiting syllables alone, and the steps not listed, 0 and 5,
  // keep their lyrics.
  ASSERT_TRUE(
      document.Apply(SetLyrics{"Tap Sync", {{1, "lo"}, {2, "there"}}, std::nullopt, 1}).Ok());
  EXPECT_EQ(Lane(0).Text[0], "\\Hel");
  EXPECT_EQ(Lane(0).Text[1], "");
  EXPECT_EQ(Lane(1).Text[0], "/Hey");
  EXPECT_EQ(Lane(1).Text[5], "you");
  EXPECT_EQ(Lane(1).Text[4], "");
  EXPECT_EQ(Lane(1).Text[2], "there");

  // A move within one lane sees only that lane: step 0 is taken in lane 1, so is refused
  // there, while lane 0's step 5 is free.
  EXPECT_FALSE(document.Apply(MoveLyric{5, 0, 1}).Ok());
  EXPECT_TRUE(document.Apply(MoveLyric{0, 5, 0}).Ok());
  EXPECT_EQ(Lane(0).Text[5], "\\Hel");
  EXPECT_EQ(Lane(1).Text[5], "you");

  // The refused move left no step, so the first undo takes back Ann's move from 0 to 5 and the
  // second Bob's bulk edit.
  const DocumentChange undone = document.Undo();
  EXPECT_EQ(undone.Singer, 0);
  EXPECT_EQ(Lane(0).Text[0], "\\Hel");
  const DocumentChange bulk = document.Undo();
  EXPECT_EQ(bulk.Singer, 1);
  EXPECT_EQ(bulk.Caption, "Tap Sync");
  EXPECT_EQ(Lane(1).Text[2], "");
  document.Redo();
  EXPECT_EQ(Lane(1).Text[2], "there");
}

// Singers are indexed from 0 but counted from 1 in messages, so index 2 is reported as singer 3.
TEST_F(SingersTest, ASingerTheSongDoesNotHaveIsRefused) {
  const auto refused = document.Apply(SetLyric{0, "x", 2});
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Message(), "Singer 3 is not one of the song's 2 singers.");
  // A song needs at least one singer, and five are too many. In the last edit both new singers
  // claim old lane 0, and a lane can go to one singer only.
  EXPECT_FALSE(document.Apply(SetSingers{{}, {}}).Ok());
  EXPECT_FALSE(document.Apply(SetSingers{Parts({"a", "b", "c", "d", "e"}), {}}).Ok());
  EXPECT_FALSE(document.Apply(SetSingers{Parts({"a", "b"}), {0, 0}}).Ok());
}

TEST_F(SingersTest, RemovingAndReorderingSingersTakesTheirLanesAndUndoBringsThemBack) {
  ASSERT_TRUE(document.Apply(SetLyric{3, "bob", 1}).Ok());
  document.SetEditCursor(7);
  // Bob first, then a new singer; Ann's lane goes.
  ASSERT_TRUE(document.Apply(SetSingers{Parts({"Bob", "Cy"}), {1, -1}}).Ok());
  EXPECT_EQ(document.CurrentSong().Singers[0].Name, "Bob");
  EXPECT_EQ(Lane(0).Text[3], "bob");
  EXPECT_EQ(Lane(0).Text[0], "");
  EXPECT_EQ(Lane(1).Text.size(), Lane(0).Text.size());
  EXPECT_EQ(Lane(1).Text[3], "");
  EXPECT_EQ(Lane(0).Current, 7) << "the edit cursor is the song's, whoever sings";
  EXPECT_EQ(document.UndoText(), "Undo Singers");

  const DocumentChange undone = document.Undo();
  EXPECT_TRUE(undone.SingersChanged);
  EXPECT_TRUE(undone.LyricsChanged);
  EXPECT_EQ(document.CurrentSong().Singers[0].Name, "Ann");
  // Ann's lane was no longer in the song, so the undo has to bring its lyrics back from the step
  // itself.
  EXPECT_EQ(Lane(0).Text[0], "\\Hel");
  EXPECT_EQ(Lane(1).Text[3], "bob");

  // Back to one singer: the song's one lane is the first singer's, as before the duet.
  ASSERT_TRUE(document.Apply(SetSingers{Parts({"Ann"}), {}}).Ok());
  EXPECT_EQ(SingerCount(document.CurrentSong()), 1);
  // The first singer's lane is Lyrics itself; MoreLanes holds those from the second singer on.
  EXPECT_TRUE(document.CurrentSong().MoreLanes.empty());
  EXPECT_EQ(document.CurrentSong().Lyrics.Text[0], "\\Hel");
  document.Undo();
  EXPECT_EQ(Lane(1).Text[3], "bob");
  // The same singers again change nothing.
  EXPECT_EQ(document.Apply(SetSingers{Parts({"Ann", "Bob"}), {}}).Value(), EditEffect::Unchanged);
}

TEST_F(SingersTest, EachSingerHasTheirOwnSyllablesWaiting) {
  ASSERT_TRUE(
      document.Apply(SetLyrics{"Import Lyrics", {{2, "a"}}, std::vector<std::string>{"x"}, 0})
          .Ok());
  ASSERT_TRUE(
      document.Apply(SetLyrics{"Import Lyrics", {{3, "b"}}, std::vector<std::string>{"y", "z"}, 1})
          .Ok());
  EXPECT_EQ(document.WaitingSyllables(0), std::vector<std::string>{"x"});
  EXPECT_EQ(document.WaitingSyllables(1), (std::vector<std::string>{"y", "z"}));
  // Only the waiting list changes: still a step, of its singer.
  ASSERT_TRUE(document.Apply(SetLyrics{"Tap Sync", {}, std::vector<std::string>{}, 1}).Ok());
  EXPECT_TRUE(document.WaitingSyllables(1).empty());
  EXPECT_EQ(document.WaitingSyllables(0), std::vector<std::string>{"x"});
  EXPECT_EQ(document.Undo().Singer, 1);
  EXPECT_EQ(document.WaitingSyllables(1), (std::vector<std::string>{"y", "z"}));
  // This takes back Bob's import, before which nothing waited for him; Ann's list belongs to an
  // earlier step and stays.
  document.Undo();
  EXPECT_TRUE(document.WaitingSyllables(1).empty());
  EXPECT_EQ(document.WaitingSyllables(0), std::vector<std::string>{"x"});
}

TEST_F(SingersTest, TheNextSingersMelodyIsTheBestTrackNotTaken) {
  const int32_t first = document.MelodyTrack();
  ASSERT_NE(first, 0);
  // MidSong has two note tracks, so with one taken by the first singer, the pick for the second
  // must be the other.
  const int32_t second = document.MelodyTrackOf(1);
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  std::vector<SingerPart> parts = Parts({"Ann", "Bob"});
  // A track other than 0 is a choice, and avoiding taken tracks applies only to automatic picks.
  parts[1].MelodyTrack = first;
  ASSERT_TRUE(document.Apply(SetSingers{parts, {}}).Ok());
  EXPECT_EQ(document.MelodyTrackOf(1), first) << "a chosen track is kept, even a taken one";
}

TEST(SingersMerge, TheMergedLaneJoinsTheSingersOfAStepInOrder) {
  struct Case {
    std::vector<std::string> texts;
    std::string merged;
  };
  // Empty texts are skipped, and a repeated text is sung once even when not adjacent: a, b, a, c
  // gives "a b c". A leading slash or backslash is left out of the comparison and put once at the
  // front, the backslash winning: "/a" and "\b" give "\a b".
  const std::vector<Case> cases = {
      {{"/Hel", ""}, "/Hel"},          {{"", "lo"}, "lo"},     {{"/Hel", "Hey"}, "/Hel Hey"},
      {{"love", "love"}, "love"},      {{"la", "/la"}, "/la"}, {{"/a", "\\b"}, "\\a b"},
      {{"a", "b", "a", "c"}, "a b c"}, {{"", "", ""}, ""},
  };
  for (const Case& c : cases) {
    std::vector<const std::string*> texts;
    for (const std::string& text : c.texts) {
      texts.push_back(&text);
    }
    EXPECT_EQ(MergedStepText(texts), c.merged) << c.texts.front() << "|" << c.texts.back();
  }

  Song song = MidSong();
  song.Lyrics.Text[0] = "\\Twin";
  // At division 96 a step is 24 ticks, so step 2 starts at tick 48 and both syllables, at 48 and
  // 60, fall on it.
  SetStepSyllables(song.Lyrics, song.Division, 2, {{48, "a"}, {60, "b"}});
  // Has to come before MoreLanes[0] is used, as it adds the second singer's lane.
  SetSingerCount(song, 2);
  song.MoreLanes[0].Text[0] = "Hey";
  song.MoreLanes[0].Text[3] = "you";
  const LyricGrid merged = MergedLyrics(song);
  EXPECT_EQ(merged.Text[0], "\\Twin Hey");
  EXPECT_EQ(merged.Text[2], "ab");
  EXPECT_EQ(merged.Timed.at(2).size(), 2u) << "a step one singer sings keeps its syllables";
  EXPECT_EQ(merged.Text[3], "you");
  EXPECT_EQ(ColourName(0x1E6FD9), "#1e6fd9");
}

}  // namespace
}  // namespace cantorelle
