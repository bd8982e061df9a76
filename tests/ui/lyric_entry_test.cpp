#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/ui/editor_view_double.h"
#include "ui/lyric_entry.h"

namespace cantorelle {
namespace {

using testing::EditorViewDouble;
using Lyrics = std::vector<std::pair<std::string, int>>;

// A 40-step song open, the page from step 10, the cursor at the given step.
struct Entry {
  EditorViewDouble view;
  LyricEntry entry{view};

  explicit Entry(int32_t current, int32_t first = 10) {
    view.OpenSong(40);
    view.first = first;
    view.song.Lyrics.Current = current;
  }
  const std::string& Lyric(int32_t s) const {
    return view.song.Lyrics.Text[static_cast<size_t>(s)];
  }
};

TEST(AddLyric, InTheThirteenthColumnStoresErasesRedrawsAndMovesTheCursorWithoutScrolling) {
  Entry e(22);
  e.view.song.Lyrics.Text[22] = "old";
  e.view.song.Lyrics.Text[23] = "next";
  e.view.lyricBox = "new";
  e.entry.AddLyric();

  EXPECT_EQ(e.Lyric(22), "new");
  EXPECT_EQ(e.view.song.Lyrics.Current, 23);
  EXPECT_EQ(e.view.first, 10);
  EXPECT_TRUE(e.view.repaints.empty());
  EXPECT_EQ(e.view.picture.clears, 0);
  // Colours 15 (erase note and old lyric), 0 (note and new lyric), then the cursor red.
  EXPECT_EQ(e.view.ColumnColours(22), (std::vector<int>{15, 15, 0, 0}));
  EXPECT_EQ(e.view.LyricPrints(22), (Lyrics{{"old", 15}, {"new", 0}}));
  EXPECT_EQ(e.view.LyricPrints(23), (Lyrics{{"next", 12}}));
  // The text box offers the stored lyric of the new cursor step.
  EXPECT_EQ(e.view.lyricBox, "next");
  EXPECT_EQ(e.view.picture.ForeColor(), kBlack);
  EXPECT_EQ(e.view.modifications, 1);
  EXPECT_TRUE(e.view.device.log.empty());
}

TEST(AddLyric, InTheFourteenthColumnScrollsSoTheCursorStandsInTheThirdColumn) {
  Entry e(23);
  e.view.lyricBox = "la";
  e.entry.AddLyric();

  EXPECT_EQ(e.Lyric(23), "la");
  EXPECT_EQ(e.view.song.Lyrics.Current, 24);
  EXPECT_EQ(e.view.first, 22);
  EXPECT_EQ(e.view.repaints, std::vector<RepaintForm>{RepaintForm::Scroll});
  EXPECT_EQ(e.view.device.log, std::vector<std::string>{"From=22"});
  // On the fresh page: the stored lyric in black, the cursor in the third column in red.
  EXPECT_EQ(e.view.LyricPrints(23), (Lyrics{{"la", 0}}));
  EXPECT_EQ(ColumnX(24, 22), 1600);
  EXPECT_EQ(e.view.NoteColour(24), kLightRed);
  EXPECT_EQ(e.view.lyricBox, "");
  EXPECT_EQ(e.view.picture.ForeColor(), kBlack);
}

TEST(AddLyric, TextIsStoredExactlyAsTypedWhateverItsLength) {
  const std::string cases[] = {
      "",                          // empties the step, still advances
      "  spaced ",                 // no trimming
      "caf\xC3\xA9 \xE2\x82\xAC",  // windows-1252 holds both the e-acute and the euro sign
      std::string(300, 'o'),       // longer than a one-byte length
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    Entry e(12);
    e.view.song.Lyrics.Text[12] = "was";
    e.view.lyricBox = text;
    e.entry.AddLyric();
    EXPECT_EQ(e.Lyric(12), text);
    EXPECT_EQ(e.view.song.Lyrics.Current, 13);
    EXPECT_EQ(e.view.modifications, 1);
    EXPECT_TRUE(e.view.warnings.empty());
  }
}

TEST(AddLyric, OnTheLastStepStoresAndLeavesTheCursorThere) {
  Entry e(40, 30);
  e.view.lyricBox = "end";
  e.entry.AddLyric();
  EXPECT_EQ(e.Lyric(40), "end");
  EXPECT_EQ(e.view.song.Lyrics.Current, 40);
  EXPECT_EQ(e.view.first, 30);
  EXPECT_EQ(e.view.lyricBox, "end");
  EXPECT_EQ(e.view.LyricPrints(40), (Lyrics{{"", 15}, {"end", 0}, {"end", 12}}));
  EXPECT_EQ(e.view.song.Lyrics.Text.size(), 41u);

  // Again on the same step: nothing new to store, nothing marked.
  e.entry.AddLyric();
  EXPECT_EQ(e.view.song.Lyrics.Current, 40);
  EXPECT_EQ(e.view.modifications, 1);
}

TEST(AddLyric, RefusesACharacterTheFilesCannotHoldAndNamesIt) {
  Entry e(12);
  e.view.song.Lyrics.Text[12] = "was";
  e.view.lyricBox = "ok\xC5\x91k";  // o with double acute, U+0151
  e.entry.AddLyric();

  ASSERT_EQ(e.view.warnings.size(), 1u);
  EXPECT_NE(e.view.warnings[0].find("\xC5\x91"), std::string::npos) << e.view.warnings[0];
  EXPECT_NE(e.view.warnings[0].find("U+0151"), std::string::npos) << e.view.warnings[0];
  EXPECT_EQ(e.Lyric(12), "was");
  EXPECT_EQ(e.view.song.Lyrics.Current, 12);
  EXPECT_EQ(e.view.lyricBox, "ok\xC5\x91k");  // left for the user to correct
  EXPECT_TRUE(e.view.picture.prints.empty());
  EXPECT_EQ(e.view.modifications, 0);
}

TEST(AddLyric, RefusesALyricThatPlayersReadAsInformation) {
  Entry e(12);
  e.view.song.Lyrics.Text[12] = "was";
  e.view.lyricBox = "@Title";
  e.entry.AddLyric();
  ASSERT_EQ(e.view.warnings.size(), 1u);
  EXPECT_EQ(e.view.warnings[0],
            "The lyric cannot be stored: a syllable beginning with \"@\" is read by karaoke "
            "players as information, not as a lyric.");
  EXPECT_EQ(e.Lyric(12), "was");
  EXPECT_EQ(e.view.song.Lyrics.Current, 12);
  EXPECT_EQ(e.view.modifications, 0);
  // Marks before it, or an "@" later in the text, are a lyric as any other.
  for (const char* text : {"/@home", " x@y"}) {
    e.view.warnings.clear();
    e.view.lyricBox = text;
    e.entry.AddLyric();
    EXPECT_TRUE(e.view.warnings.empty()) << text;
  }
  EXPECT_EQ(e.Lyric(12), "/@home");
  EXPECT_EQ(e.Lyric(13), " x@y");
}

TEST(AddLyric, AnEmojiIsNamedByItsFullCodePoint) {
  Entry e(12);
  e.view.lyricBox = "\xF0\x9F\x8E\xB5";  // U+1F3B5
  e.entry.AddLyric();
  ASSERT_EQ(e.view.warnings.size(), 1u);
  EXPECT_NE(e.view.warnings[0].find("U+1F3B5"), std::string::npos) << e.view.warnings[0];
}

// A song in another encoding checks a lyric by that encoding's round trip: Japanese is stored in
// a Shift_JIS song, and a character that would come back as another is refused, named with the
// encoding.
TEST(AddLyric, ASongInShiftJisTakesWhatShiftJisSavesAndNamesWhatItDoesNot) {
  Entry e(12);
  e.view.song.TextEncoding = "Shift_JIS";
  e.view.lyricBox = "さくら";
  e.entry.AddLyric();
  EXPECT_TRUE(e.view.warnings.empty());
  EXPECT_EQ(e.Lyric(12), "さくら");

  e.view.song.Lyrics.Current = 14;
  e.view.lyricBox = "a\u301C";  // WAVE DASH, which Shift_JIS reads back as FULLWIDTH TILDE
  e.entry.AddLyric();
  ASSERT_EQ(e.view.warnings.size(), 1u);
  EXPECT_NE(e.view.warnings[0].find("\"\u301C\" (U+301C)"), std::string::npos)
      << e.view.warnings[0];
  EXPECT_NE(e.view.warnings[0].find("Shift_JIS"), std::string::npos) << e.view.warnings[0];
  EXPECT_EQ(e.Lyric(14), "");
}

TEST(ClearLyric, ErasesTheStepsLyricAndLeavesTheCursorBlackWhereItIs) {
  Entry e(15);
  e.view.song.Lyrics.Text[15] = "gone";
  e.view.lyricBox = "gone";
  e.entry.ClearLyric();

  EXPECT_EQ(e.Lyric(15), "");
  EXPECT_EQ(e.view.lyricBox, "");
  EXPECT_EQ(e.view.song.Lyrics.Current, 15);
  EXPECT_EQ(e.view.ColumnColours(15), (std::vector<int>{15, 15, 0, 0}));
  EXPECT_EQ(e.view.LyricPrints(15), (Lyrics{{"gone", 15}, {"", 0}}));
  EXPECT_EQ(e.view.picture.ForeColor(), kBlack);
  EXPECT_EQ(e.view.modifications, 1);

  // On a step without a lyric: the notes are redrawn and nothing changes.
  e.view.ResetLogs();
  e.entry.ClearLyric();
  EXPECT_EQ(e.view.NoteColour(15), kBlack);
  EXPECT_EQ(e.view.modifications, 1);
}

TEST(LyricCommands, DoNothingWhileNoSongIsOpen) {
  struct Case {
    const char* name;
    bool canPlay;
  };
  for (const Case& c : {Case{"nothing loaded", false}, Case{"open without a grid", true}}) {
    SCOPED_TRACE(c.name);
    EditorViewDouble view;
    view.device.canPlay = c.canPlay;
    view.lyricBox = "la";
    LyricEntry entry(view);
    entry.AddLyric();
    entry.ClearLyric();
    EXPECT_TRUE(view.song.Lyrics.Text.empty());
    EXPECT_EQ(view.song.Lyrics.Current, 0);
    EXPECT_EQ(view.lyricBox, "la");
    EXPECT_TRUE(view.picture.prints.empty());
    EXPECT_EQ(view.modifications, 0);
  }
}

TEST(LyricCommands, ACursorLeftOfThePageIsStoredIntoAndAdvancedOffScreen) {
  Entry e(3, 20);
  e.view.lyricBox = "far";
  e.entry.AddLyric();
  EXPECT_EQ(e.Lyric(3), "far");
  EXPECT_EQ(e.view.song.Lyrics.Current, 4);
  EXPECT_EQ(e.view.first, 20);
  EXPECT_TRUE(e.view.repaints.empty());
}

}  // namespace
}  // namespace cantorelle
