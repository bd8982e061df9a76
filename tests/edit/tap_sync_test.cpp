// A tapping session and the nudges as edits of the document: each one step that Undo takes back
// exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/song_document.h"
#include "lyrics/lyric_nudge.h"
#include "lyrics/melody_track.h"
#include "lyrics/tap_session.h"
#include "tests/edit/edit_fixtures.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

// The karaoke fixture: lyrics "\Twin", "kle", " twin" on steps 0, 1 and 4; the melody track's
// notes start on steps 0 and 4.
void OpenKar(SongDocument& document) {
  // An ASSERT here returns from this helper only, so a test that calls it still runs on after a
  // failed load.
  ASSERT_TRUE(LoadIntoDocument(document, KarFile(), "tune.kar", true).Ok());
  ASSERT_EQ(document.CurrentSong().Lyrics.Text[4], " twin");
}

TEST(TapSyncDocumentTest, TheWholeSessionIsOneUndoableStep) {
  SongDocument document;
  OpenKar(document);
  // A reference, so it shows the document's state after each later Apply, Undo and Redo. The
  // lyrics to compare with must therefore be copied first.
  const Song& song = document.CurrentSong();
  const std::vector<std::string> loaded = song.Lyrics.Text;
  const Bytes loadedBytes = SavedBytes(document);
  const std::vector<int32_t> melody = MelodySteps(song, 1);
  ASSERT_EQ(melody, (std::vector<int32_t>{0, 4}));

  // Starts at step 1, so "\Twin" on step 0 stays. The taps place "kle", then " twin", then the new
  // "/star".
  TapSession session(song.Lyrics, 1, melody, {"/star"});
  EXPECT_EQ(session.Tap(3).Step, 4);  // "kle" snapped to the note on step 4
  // The nearest melody note, on step 4, is five steps away, so the tap stays where it was made.
  EXPECT_EQ(session.Tap(9).Step, 9);  // " twin"
  EXPECT_EQ(session.Tap(10).Step, 10);
  const TapSessionEnd end = session.Finish();
  EXPECT_TRUE(end.Waiting.empty());
  // The session only collects its changes; the document changes here, in one SetLyrics, which
  // makes it one undo step.
  ASSERT_TRUE(document.Apply(SetLyrics{kTapSyncCaption, end.Changes.Changes}).Ok());

  std::vector<std::string> tapped = loaded;
  // A moved lyric leaves its old step: step 1 becomes empty, while step 4 loses " twin" to step 9
  // and takes "kle".
  tapped[1] = "";
  tapped[4] = "kle";
  tapped[9] = " twin";
  tapped[10] = "/star";
  EXPECT_EQ(song.Lyrics.Text, tapped);
  EXPECT_TRUE(document.IsModified());
  EXPECT_EQ(document.UndoText(), "Undo Tap Sync");

  const DocumentChange undone = document.Undo();
  EXPECT_EQ(song.Lyrics.Text, loaded);
  EXPECT_EQ(SavedBytes(document), loadedBytes);
  EXPECT_FALSE(document.IsModified());
  EXPECT_FALSE(document.CanUndo());
  // Step 1 is the lowest step the session changed.
  EXPECT_EQ(undone.CursorStep(), 1);
  document.Redo();
  EXPECT_EQ(song.Lyrics.Text, tapped);
}

TEST(TapSyncDocumentTest, EachNudgeIsOneUndoableStep) {
  SongDocument document;
  OpenKar(document);
  const Song& song = document.CurrentSong();
  const std::vector<std::string> loaded = song.Lyrics.Text;

  const LyricNudge one = NudgeLyric(song.Lyrics, 4, NudgeDirection::Later);
  ASSERT_TRUE(document.Apply(SetLyrics{kNudgeLyricLaterCaption, one.Changes.Changes}).Ok());
  EXPECT_EQ(one.Cursor, 5);
  EXPECT_EQ(song.Lyrics.Text[5], " twin");
  // Worked out from the lyrics after the first nudge, so " twin" goes from 5 to 6 and "kle" from 1
  // to 2, while step 0 lies before the start and stays.
  const LyricNudge all = NudgeLyricsFrom(song.Lyrics, 1, NudgeDirection::Later);
  ASSERT_TRUE(document.Apply(SetLyrics{kNudgeLyricsLaterCaption, all.Changes.Changes}).Ok());
  EXPECT_EQ(song.Lyrics.Text[0], "\\Twin");
  EXPECT_EQ(song.Lyrics.Text[2], "kle");
  EXPECT_EQ(song.Lyrics.Text[6], " twin");
  EXPECT_EQ(document.UndoText(), "Undo Move Lyrics Later");
  document.Undo();
  EXPECT_EQ(song.Lyrics.Text[5], " twin");
  EXPECT_EQ(song.Lyrics.Text[1], "kle");
  document.Undo();
  EXPECT_EQ(song.Lyrics.Text, loaded);
  EXPECT_FALSE(document.IsModified());
}

}  // namespace
}  // namespace cantorelle
