/*
 * Checks laying a lyrics text onto the note starts of a melody, and shifting the placed lyrics
 * along those notes when a syllable is inserted or deleted. ParseLyricsText gives the syllables
 * and MelodySteps the steps that can take them; FlowLyrics, InsertSyllable and DeleteSyllable then
 * answer with a set of changes. Applied plays that set onto a copy of the song, and what is left
 * is compared as a map from step to text. The tests share the small song below, whose note steps
 * the expected values rest on.
 */
#include "lyrics/lyrics_flow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lyrics/melody_track.h"

namespace cantorelle {
namespace {

using Placed = std::map<int32_t, std::string>;

// A song of 40 steps (division 96) with its lyrics, and one track: notes on steps 2, 4 (a chord
// of three), 6, 9, 12, 13 and 20.
Song SmallSong(const Placed& lyrics = {}) {
  Song song;
  song.TrackCount = 1;
  song.Division = 96;
  song.Length = 40;
  song.Tracks.resize(1);
  // The three notes on step 4 give one place for a syllable, so these nine notes make seven
  // places: 2, 4, 6, 9, 12, 13 and 20.
  for (const int step : {2, 4, 4, 4, 6, 9, 12, 13, 20}) {
    song.Tracks[0].Notes.push_back({step * 24, 0x90, 60, 24});
  }
  song.Tracks[0].NoteCount = static_cast<int32_t>(song.Tracks[0].Notes.size());
  // One text for each step from 0 to 40, both included, so 41 is the first step outside the grid.
  song.Lyrics.Text.resize(41);
  for (const auto& [step, text] : lyrics) {
    song.Lyrics.Text[static_cast<std::size_t>(step)] = text;
  }
  return song;
}

Placed Applied(Song song, const LyricChangeSet& set) {
  int32_t previous = -1;
  for (const LyricChange& change : set.Changes) {
    EXPECT_GT(change.Step, previous) << "steps ascending, each once";
    // Each step comes at most once, so the text found here is still the one from before the set. A
    // lyric that stays the same must be absent from the set, not written again.
    EXPECT_NE(song.Lyrics.Text[static_cast<std::size_t>(change.Step)], change.Text)
        << "a change that changes nothing at step " << change.Step;
    previous = change.Step;
    song.Lyrics.Text[static_cast<std::size_t>(change.Step)] = change.Text;
  }
  Placed placed;
  for (std::size_t step = 0; step < song.Lyrics.Text.size(); ++step) {
    if (!song.Lyrics.Text[step].empty()) {
      placed[static_cast<int32_t>(step)] = song.Lyrics.Text[step];
    }
  }
  return placed;
}

// The start is a step, not the number of a note. The waiting list holds the syllables that found
// no note, with the leading space or marker they would have been placed with.
struct FlowCase {
  const char* name;
  Placed before;
  std::string text;
  int32_t start;
  Placed after;
  std::vector<std::string> waiting;
  std::string summary;
};

TEST(LyricsFlow, PlacesTheSyllablesOnTheMelodysNoteStartsFromTheStartStep) {
  // The marks come from the text: a hyphen joins the next syllable without a space, a new word
  // begins with a space, and a new line begins with "/" instead. So "Twin-kle twin-kle\nlit-tle"
  // gives "Twin", "kle", " twin", "kle", "/lit", "tle". The first syllable of the text gets no
  // mark.
  const std::vector<FlowCase> cases = {
      {"one syllable a note start, the chord once",
       {},
       "Twin-kle twin-kle\nlit-tle star",
       0,
       {{2, "Twin"},
        {4, "kle"},
        {6, " twin"},
        {9, "kle"},
        {12, "/lit"},
        {13, "tle"},
        {20, " star"}},
       {},
       "7 syllables for 7 notes from step 0 on"},
      {"a held note stays empty; trailing spaces and lines are nothing",
       {},
       "Oh _ say   \n\n",
       0,
       {{2, "Oh"}, {6, " say"}},
       {},
       "2 syllables for 7 notes from step 0 on"},
      {"from the start step on, lyrics before it kept, after it cleared",
       {{1, "keep"}, {4, "old"}, {5, "off"}, {33, "late"}},
       "a b",
       4,
       {{1, "keep"}, {4, "a"}, {6, " b"}},
       {},
       "2 syllables for 6 notes from step 4 on"},
      {"a start between notes begins at the next one",
       {},
       "x",
       10,
       {{12, "x"}},
       {},
       "1 syllable for 3 notes from step 10 on"},
      {"too many syllables wait, holds beyond the notes go",
       {{13, "old"}},
       "one two _ three four _",
       12,
       {{12, "one"}, {13, " two"}},
       {" three", " four"},
       "4 syllables for 3 notes from step 12 on"},
      {"a start after the last note places nothing and clears the rest",
       {{25, "gone"}},
       "la",
       21,
       {},
       {"la"},
       "1 syllable for 0 notes from step 21 on"},
      {"an unchanged lyric is no change",
       {{2, "same"}, {4, "other"}},
       "same",
       0,
       {{2, "same"}},
       {},
       "1 syllable for 7 notes from step 0 on"},
  };
  for (const FlowCase& c : cases) {
    const auto text = ParseLyricsText(c.text, Windows1252Text());
    ASSERT_TRUE(text.Ok()) << c.name << ": " << text.Message();
    const Song song = SmallSong(c.before);
    // Tracks are numbered from 1 here, so this is Tracks[0].
    const std::vector<int32_t> melody = MelodySteps(song, 1);
    // A hold "_" uses up a note but counts as no syllable: with notes on 12, 13 and 20, "one two _
    // three four _" puts the hold on 20, so " three" and " four" wait and the last hold is gone.
    // Clearing covers every step from the start on, not just those with notes: a start at 4 also
    // removes the lyrics on 5 and 33.
    const LyricsFlow flow = FlowLyrics(song.Lyrics, melody, c.start, text.Value());
    EXPECT_EQ(Applied(song, flow.Changes), c.after) << c.name;
    EXPECT_EQ(flow.Waiting, c.waiting) << c.name;
    EXPECT_EQ(FlowSummary(flow), c.summary) << c.name;
  }
}

TEST(LyricsFlow, NotesBeyondTheGridTakeNoSyllable) {
  Song song = SmallSong();
  song.Lyrics.Text.resize(13);  // steps 0..12: the notes on 13 and 20 lie beyond
  const auto text = ParseLyricsText("a b c d e f", Windows1252Text());
  ASSERT_TRUE(text.Ok());
  const LyricsFlow flow = FlowLyrics(song.Lyrics, MelodySteps(song, 1), 0, text.Value());
  // Of the seven places, 2, 4, 6, 9 and 12 lie in the cut grid. "a" to "e" fill them, "f" waits,
  // and the last change is the one on step 12.
  EXPECT_EQ(flow.NoteCount, 5);
  EXPECT_EQ(flow.Waiting, (std::vector<std::string>{" f"}));
  EXPECT_EQ(flow.Changes.Changes.back(), (LyricChange{12, " e"}));
}

struct ReflowCase {
  const char* name;
  Placed before;
  int32_t cursor;
  Placed afterInsert;  // inserting "new"
  std::optional<std::string> pushedOut;
};

TEST(LyricsReflow, InsertMovesTheLyricsOnePositionLaterAndDeleteTakesItBack) {
  // Lyrics move between positions: the melody's steps, plus steps off the melody that hold a lyric
  // or the cursor. With lyrics on 4, 6, 7 and 9 the positions from 4 on are 4, 6, 7, 9, 12, and
  // each text goes to the next. With the cursor on 5, the empty step moves as well: "new" takes 5,
  // 6 becomes empty and "c" goes from 6 to 9.
  const std::vector<ReflowCase> cases = {
      {"on the melody notes",
       {{2, "a"}, {4, "b"}, {6, "c"}},
       4,
       {{2, "a"}, {4, "new"}, {6, "b"}, {9, "c"}},
       std::nullopt},
      {"a held note (empty melody note) moves along too",
       {{2, "a"}, {6, "c"}, {9, "d"}},
       2,
       {{2, "new"}, {4, "a"}, {9, "c"}, {12, "d"}},
       std::nullopt},
      {"a lyric off the melody keeps its place as a position",
       {{4, "b"}, {6, "c"}, {7, "off"}, {9, "d"}},
       4,
       {{4, "new"}, {6, "b"}, {7, "c"}, {9, "off"}, {12, "d"}},
       std::nullopt},
      {"a cursor off the melody takes the text there",
       {{4, "b"}, {6, "c"}},
       5,
       {{4, "b"}, {5, "new"}, {9, "c"}},
       std::nullopt},
      {"the last lyric pushed past the last note comes out",
       {{12, "x"}, {13, "y"}, {20, "z"}},
       12,
       {{12, "new"}, {13, "x"}, {20, "y"}},
       "z"},
  };
  for (const ReflowCase& c : cases) {
    const Song song = SmallSong(c.before);
    const std::vector<int32_t> melody = MelodySteps(song, 1);
    const LyricsReflow inserted = InsertSyllable(song.Lyrics, melody, c.cursor, "new");
    EXPECT_EQ(Applied(song, inserted.Changes), c.afterInsert) << c.name;
    EXPECT_EQ(inserted.PushedOut, c.pushedOut) << c.name;
    // Delete at the same cursor takes the insert back (but for the lyric pushed out).
    const Song afterInsert = SmallSong(c.afterInsert);
    // This starts from the expected map, not from the insert's own result. In the case with the
    // cursor on 5, that step is a position because it holds "new"; deleting there empties it and
    // brings "c" back from 9 to 6.
    const LyricsReflow deleted = DeleteSyllable(afterInsert.Lyrics, melody, c.cursor);
    EXPECT_FALSE(deleted.PushedOut.has_value());
    Placed expected = c.before;
    if (c.pushedOut) {
      // The lyric pushed out was the one on the highest step, which is the last entry of the map.
      // For "x", "y", "z" on 12, 13 and 20, the delete brings back "x" and "y" and leaves 20
      // empty.
      expected.erase(std::prev(expected.end()));
    }
    EXPECT_EQ(Applied(afterInsert, deleted.Changes), expected) << c.name;
  }
}

TEST(LyricsReflow, DeleteOnAStepWithoutALyricPullsTheNextOneOntoIt) {
  const Song song = SmallSong({{2, "a"}, {6, "c"}, {9, "d"}});
  const LyricsReflow deleted = DeleteSyllable(song.Lyrics, MelodySteps(song, 1), 4);
  // Step 4 is a melody note without a lyric. The texts after it still move up one position, "c"
  // from 6 to 4 and "d" from 9 to 6, while "a" before the cursor stays.
  EXPECT_EQ(Applied(song, deleted.Changes), (Placed{{2, "a"}, {4, "c"}, {6, "d"}}));
}

TEST(LyricsReflow, ACursorOutsideTheGridChangesNothing) {
  const Song song = SmallSong({{2, "a"}});
  const std::vector<int32_t> melody = MelodySteps(song, 1);
  // The grid has steps 0 to 40, so -1 and 41 are the nearest cursors outside it on either side.
  EXPECT_TRUE(InsertSyllable(song.Lyrics, melody, -1, "x").Changes.Empty());
  EXPECT_TRUE(InsertSyllable(song.Lyrics, melody, 41, "x").Changes.Empty());
  EXPECT_TRUE(DeleteSyllable(song.Lyrics, melody, 41).Changes.Empty());
}

}  // namespace
}  // namespace cantorelle
