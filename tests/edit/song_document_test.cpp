// The open song as a document: every kind of edit applied, undone and redone; the modified
// state against the last load or save; the merging of typing; the bound of the history.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/song_document.h"
#include "lyrics/melody_track.h"
#include "model/lyric_events.h"
#include "model/smf_events.h"
#include "tests/edit/edit_fixtures.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

// A document holding the karaoke song of the fixtures, freshly loaded.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto song = ReadSong(KarFile(), LoadRequest{"tune.kar", true, 0});
    ASSERT_TRUE(song.Ok());
    document.Open(std::move(song.Value()));
    ASSERT_FALSE(document.IsModified());
  }

  void Apply(Edit edit) {
    auto applied = document.Apply(std::move(edit));
    ASSERT_TRUE(applied.Ok()) << applied.Message();
  }

  const std::vector<std::string>& Lyrics() const { return document.CurrentSong().Lyrics.Text; }

  SongDocument document;
};

struct EditCase {
  const char* name;
  Edit edit;
  const char* caption;
  std::vector<int32_t> steps;  // the lyric steps the edit touches
};

std::vector<EditCase> EditCases() {
  return {
      {"add lyric", SetLyric{3, "star"}, "Add Lyric", {3}},
      {"add lyric over one", SetLyric{1, "kles"}, "Add Lyric", {1}},
      {"clear lyric", ClearLyric{4}, "Clear Lyric", {4}},
      {"move lyric", MoveLyric{4, 3}, "Move Lyric", {3, 4}},
      {"file info", SetFileInfo{{"Entered by hand", "Checked"}, 1}, "File Info", {}},
      {"song info", SetSongInfo{{"", "Traditional", "Sung"}, 2}, "Song Info", {}},
      // A step given twice keeps its last text, and a lyric set to what it holds is untouched.
      {"bulk",
       SetLyrics{"Import Lyrics",
                 {{9, "lit"}, {0, ""}, {9, "lit-"}, {1, "kle"}, {12, "tle"}, {40, "star"}}},
       "Import Lyrics",
       {0, 9, 12, 40}},
  };
}

TEST_F(DocumentTest, EveryEditIsUndoneToTheSavedBytesAndRedoneToItsOwn) {
  for (EditCase& c : EditCases()) {
    SetUp();
    const Song before = document.CurrentSong();
    const Bytes bytesBefore = SavedBytes(document);
    std::vector<DocumentChange> told;
    std::vector<std::vector<int32_t>> toldSteps;
    const auto id = document.AddObserver([&](const DocumentChange& change) {
      told.push_back(change);
      toldSteps.emplace_back(change.Steps.begin(), change.Steps.end());
    });

    auto applied = document.Apply(c.edit);
    ASSERT_TRUE(applied.Ok()) << c.name;
    EXPECT_EQ(applied.Value(), EditEffect::Recorded) << c.name;
    EXPECT_TRUE(document.IsModified()) << c.name;
    EXPECT_EQ(document.UndoText(), std::string("Undo ") + c.caption) << c.name;
    EXPECT_FALSE(document.CanRedo()) << c.name;
    const Bytes bytesAfter = SavedBytes(document);
    EXPECT_NE(bytesAfter, bytesBefore) << c.name;
    ASSERT_EQ(told.size(), 1u) << c.name;
    EXPECT_EQ(told[0].Cause, ChangeCause::Edit) << c.name;
    EXPECT_EQ(toldSteps[0], c.steps) << c.name;

    const DocumentChange undone = document.Undo();
    EXPECT_EQ(undone.Cause, ChangeCause::Undo) << c.name;
    EXPECT_EQ(std::vector<int32_t>(undone.Steps.begin(), undone.Steps.end()), c.steps) << c.name;
    EXPECT_EQ(undone.CursorStep(),
              c.steps.empty() ? std::nullopt : std::optional<int32_t>(c.steps.front()))
        << c.name;
    EXPECT_FALSE(document.IsModified()) << c.name;
    EXPECT_FALSE(undone.Modified) << c.name;
    EXPECT_EQ(SavedBytes(document), bytesBefore) << c.name;
    EXPECT_EQ(Lyrics(), before.Lyrics.Text) << c.name;
    EXPECT_EQ(document.CurrentSong().FileInfoLines, before.FileInfoLines) << c.name;
    EXPECT_EQ(document.CurrentSong().SongInfoLines, before.SongInfoLines) << c.name;
    EXPECT_EQ(document.RedoText(), std::string("Redo ") + c.caption) << c.name;
    EXPECT_EQ(document.UndoText(), "Undo") << c.name;

    const DocumentChange redone = document.Redo();
    EXPECT_EQ(redone.Cause, ChangeCause::Redo) << c.name;
    EXPECT_TRUE(document.IsModified()) << c.name;
    EXPECT_EQ(SavedBytes(document), bytesAfter) << c.name;
    EXPECT_EQ(told.size(), 3u) << c.name;
    EXPECT_TRUE(told[2].LyricsChanged == !c.steps.empty()) << c.name;
    document.RemoveObserver(id);
  }
}

// A lyric moves onto an empty step only: onto another syllable, or from or to a step outside the
// song, the edit fails with a message and the song stays as it was; from an empty step or onto
// itself nothing changes.
TEST_F(DocumentTest, AMoveNeverOverwritesASyllable) {
  const std::vector<std::string> before = Lyrics();
  ASSERT_FALSE(before[1].empty());
  ASSERT_FALSE(before[4].empty());
  ASSERT_TRUE(before[3].empty());
  for (const MoveLyric move :
       {MoveLyric{4, 1}, MoveLyric{4, -1}, MoveLyric{4, static_cast<int32_t>(before.size())}}) {
    auto applied = document.Apply(move);
    EXPECT_FALSE(applied.Ok()) << move.From << " to " << move.To;
    EXPECT_FALSE(applied.Message().empty());
  }
  for (const MoveLyric move : {MoveLyric{3, 5}, MoveLyric{4, 4}}) {
    auto applied = document.Apply(move);
    ASSERT_TRUE(applied.Ok());
    EXPECT_EQ(applied.Value(), EditEffect::Unchanged);
  }
  EXPECT_EQ(Lyrics(), before);
  EXPECT_FALSE(document.CanUndo());
  Apply(MoveLyric{4, 3});
  EXPECT_EQ(Lyrics()[3], before[4]);
  EXPECT_EQ(Lyrics()[4], "");
}

TEST_F(DocumentTest, ABulkEditIsOneStepThatStoresTheLastTextOfEachStep) {
  Apply(SetLyrics{"Tap Sync", {{5, "a"}, {6, "b"}, {5, "c"}, {7, ""}}});
  EXPECT_EQ(Lyrics()[5], "c");
  EXPECT_EQ(Lyrics()[6], "b");
  EXPECT_EQ(document.History().Count(), 1u);
  document.Undo();
  EXPECT_EQ(Lyrics()[5], "");
  EXPECT_EQ(Lyrics()[6], "");
  EXPECT_FALSE(document.CanUndo());
}

// The syllables that did not fit wait as part of the bulk edit's step: undo brings back the list
// it replaced, redo the edit's own, also when the edit leaves the grid as it was.
TEST_F(DocumentTest, ABulkEditsWaitingSyllablesComeAndGoWithItsStep) {
  Apply(SetLyrics{"Import Lyrics", {{5, "a"}}, std::vector<std::string>{"b", "c"}});
  EXPECT_EQ(document.WaitingSyllables(), (std::vector<std::string>{"b", "c"}));
  Apply(SetLyrics{"Tap Sync", {}, std::vector<std::string>{}});
  EXPECT_TRUE(document.WaitingSyllables().empty());
  EXPECT_EQ(document.UndoText(), "Undo Tap Sync");
  document.Undo();
  EXPECT_EQ(document.WaitingSyllables(), (std::vector<std::string>{"b", "c"}));
  document.Undo();
  EXPECT_TRUE(document.WaitingSyllables().empty());
  EXPECT_EQ(Lyrics()[5], "");
  document.Redo();
  EXPECT_EQ(document.WaitingSyllables(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Lyrics()[5], "a");
  // A list equal to the waiting one changes nothing of it; without a list it stays as it is.
  Apply(SetLyrics{"Insert Syllable", {{6, "x"}}});
  EXPECT_EQ(document.WaitingSyllables(), (std::vector<std::string>{"b", "c"}));
  auto same = document.Apply(SetLyrics{"Nudge", {}, std::vector<std::string>{"b", "c"}});
  ASSERT_TRUE(same.Ok());
  EXPECT_EQ(same.Value(), EditEffect::Unchanged);
}

TEST_F(DocumentTest, AnEditThatChangesNothingMakesNoStep) {
  for (Edit edit : std::vector<Edit>{SetLyric{1, "kle"}, ClearLyric{2},
                                     SetSongInfo{{"Twinkle", "Traditional", ""}, 1},
                                     SetLyrics{"Nudge Lyric", {{0, "\\Twin"}}}}) {
    auto applied = document.Apply(edit);
    ASSERT_TRUE(applied.Ok());
    EXPECT_EQ(applied.Value(), EditEffect::Unchanged);
  }
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.IsModified());
}

TEST_F(DocumentTest, AStepOutsideTheSongIsRefusedAndChangesNothing) {
  const auto last = static_cast<int32_t>(Lyrics().size()) - 1;
  const std::string range = "which has steps 0 to " + std::to_string(last) + ".";
  for (Edit edit : std::vector<Edit>{SetLyric{last + 1, "x"}, ClearLyric{-1},
                                     SetLyrics{"Import Lyrics", {{2, "x"}, {last + 5, "y"}}}}) {
    auto applied = document.Apply(edit);
    ASSERT_FALSE(applied.Ok());
    EXPECT_EQ(applied.Kind(), ErrorKind::Input);
    EXPECT_NE(applied.Message().find(range), std::string::npos) << applied.Message();
  }
  EXPECT_EQ(Lyrics()[2], "");
  EXPECT_FALSE(document.CanUndo());
}

TEST_F(DocumentTest, ANewEditAfterUndoDropsTheRedoSteps) {
  Apply(SetLyric{2, "one"});
  Apply(SetLyric{3, "two"});
  document.Undo();
  ASSERT_TRUE(document.CanRedo());
  Apply(ClearLyric{0});
  EXPECT_FALSE(document.CanRedo());
  EXPECT_EQ(document.RedoText(), "Redo");
  EXPECT_EQ(document.UndoText(), "Undo Clear Lyric");
  document.Undo();
  document.Undo();
  EXPECT_FALSE(document.CanUndo());
  EXPECT_EQ(Lyrics()[0], "\\Twin");
  EXPECT_EQ(Lyrics()[2], "");
  EXPECT_EQ(Lyrics()[3], "");
}

TEST_F(DocumentTest, ModifiedMeansDifferentFromTheLastSave) {
  Apply(SetLyric{2, "one"});
  document.MarkSaved("saved.kar");
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(document.CurrentSong().SavePath, "saved.kar");
  Apply(SetLyric{3, "two"});
  EXPECT_TRUE(document.IsModified());
  document.Undo();
  EXPECT_FALSE(document.IsModified());  // back at the saved state
  document.Undo();
  EXPECT_TRUE(document.IsModified());  // the loaded state is not the saved one
  document.Redo();
  EXPECT_FALSE(document.IsModified());  // redone to the saved state
  document.Redo();
  EXPECT_TRUE(document.IsModified());
}

TEST_F(DocumentTest, ASavedStateAmongDroppedRedoStepsLeavesTheSongModifiedUntilTheNextSave) {
  Apply(SetLyric{2, "one"});
  document.MarkSaved("saved.kar");
  document.Undo();
  Apply(SetLyric{3, "two"});  // the saved state (step 2 set) can no longer be reached
  EXPECT_TRUE(document.IsModified());
  document.Undo();
  EXPECT_TRUE(document.IsModified());
  document.Redo();
  document.MarkSaved("saved.kar");
  EXPECT_FALSE(document.IsModified());
}

TEST_F(DocumentTest, TypingInOneBoxMergesIntoOneStep) {
  Apply(SetSongInfo{{"T", "Traditional", ""}, 1});
  Apply(SetSongInfo{{"Ti", "Traditional", ""}, 1});
  auto merged = document.Apply(SetSongInfo{{"Tik", "Traditional", ""}, 1});
  ASSERT_TRUE(merged.Ok());
  EXPECT_EQ(merged.Value(), EditEffect::Merged);
  EXPECT_EQ(document.History().Count(), 1u);
  // Another box starts a step of its own, and so does the same box after a break.
  Apply(SetSongInfo{{"Tik", "Trad", ""}, 2});
  Apply(SetSongInfo{{"Tik", "Tra", ""}, 2});
  document.BreakMerge();
  Apply(SetSongInfo{{"Tik", "Tr", ""}, 2});
  EXPECT_EQ(document.History().Count(), 3u);
  // A merge id of 0 never merges, and no other kind of edit merges with typing.
  Apply(SetFileInfo{{"E", ""}, 0});
  Apply(SetFileInfo{{"En", ""}, 0});
  EXPECT_EQ(document.History().Count(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(document.UndoText(), i < 2 ? "Undo File Info" : "Undo Song Info");
    document.Undo();
  }
  EXPECT_EQ(document.CurrentSong().SongInfoLines,
            (std::array<std::string, 3>{"Twinkle", "Traditional", ""}));
  EXPECT_EQ(document.CurrentSong().FileInfoLines,
            (std::array<std::string, 2>{"Entered by hand", ""}));
  EXPECT_FALSE(document.IsModified());
}

TEST_F(DocumentTest, TypingNeitherMergesIntoTheSavedStateNorKeepsAStepThatUndidItself) {
  Apply(SetFileInfo{{"Entered", ""}, 1});
  document.MarkSaved("tune.kar");
  Apply(SetFileInfo{{"Entered!", ""}, 1});
  EXPECT_EQ(document.History().Count(), 2u);
  document.Undo();
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(document.CurrentSong().FileInfoLines[0], "Entered");
  // Typing back to the lines the step began with leaves no step at all.
  Apply(SetFileInfo{{"Entere", ""}, 1});
  auto back = document.Apply(SetFileInfo{{"Entered", ""}, 1});
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(back.Value(), EditEffect::Merged);
  EXPECT_EQ(document.History().Count(), 1u);
  EXPECT_FALSE(document.IsModified());
  EXPECT_FALSE(document.CanRedo());
}

TEST_F(DocumentTest, ObserversAreToldEveryChangeUntilRemoved) {
  std::vector<DocumentChange> told;
  const auto id = document.AddObserver([&](const DocumentChange& c) { told.push_back(c); });
  const uint64_t start = document.Revision();
  Apply(SetLyric{6, "la"});
  Apply(SetLyric{6, "la"});  // unchanged: nobody is told
  document.MarkSaved("tune.kar");
  document.Undo();
  document.Redo();  // redoing needs the step undone
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0].Caption, "Add Lyric");
  EXPECT_TRUE(told[0].Modified);
  EXPECT_EQ(told[1].Cause, ChangeCause::Save);
  EXPECT_FALSE(told[1].Modified);
  EXPECT_FALSE(told[1].ChangedAnything());
  EXPECT_EQ(told[2].Cause, ChangeCause::Undo);
  EXPECT_EQ(told[2].CursorStep(), 6);
  EXPECT_EQ(told[3].Revision, start + 4);
  EXPECT_EQ(document.Revision(), start + 4);
  document.RemoveObserver(id);
  document.Open(MidSong());
  EXPECT_EQ(told.size(), 4u);
  EXPECT_EQ(document.Revision(), start + 5);
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.IsModified());
}

TEST_F(DocumentTest, NothingToUndoOrRedoChangesNothing) {
  const uint64_t revision = document.Revision();
  EXPECT_FALSE(document.Undo().ChangedAnything());
  EXPECT_FALSE(document.Redo().ChangedAnything());
  EXPECT_EQ(document.Revision(), revision);
  EXPECT_EQ(document.UndoText(), "Undo");
}

TEST_F(DocumentTest, ViewStateChangesWithoutAStep) {
  document.SetEditCursor(7);
  document.SetOctaveShift(-1);
  const int32_t picked = document.MelodyTrack();
  EXPECT_EQ(picked, PickMelodyTrack(document.CurrentSong()));
  document.SetMelodyTrack(picked + 1);
  document.SetWaitingSyllables({"twin", "kle"});
  EXPECT_EQ(document.CurrentSong().Lyrics.Current, 7);
  EXPECT_EQ(document.CurrentSong().OctaveShift, -1);
  EXPECT_EQ(document.MelodyTrack(), picked + 1);
  EXPECT_EQ(document.WaitingSyllables(), (std::vector<std::string>{"twin", "kle"}));
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.IsModified());
  // A song opened anew has its own melody pick and nothing waiting.
  Song again = document.CurrentSong();
  document.Open(std::move(again));
  EXPECT_EQ(document.MelodyTrack(), picked);
  EXPECT_TRUE(document.WaitingSyllables().empty());
}

// Steps of one 1000-character lyric each: the bound keeps the newest that fit.
// The lyric texts of the saved file's "Words" track (its third chunk) with their ticks, read by
// the plain event parser of model/smf_events, not by the karaoke reader.
std::vector<std::pair<int32_t, std::string>> WordsOf(const Bytes& file) {
  std::vector<std::pair<int32_t, std::string>> words;
  const auto parsed = ParseSmfEvents(file);
  if (!parsed.Ok() || parsed->Tracks.size() < 3) {
    ADD_FAILURE() << "no Words track";
    return words;
  }
  for (const SmfEvent& e : parsed->Tracks[2].Events) {
    const std::string text(e.Payload.begin(), e.Payload.end());
    if (e.Status == 0xFF && e.MetaType == 0x01 && !text.starts_with("@")) {
      words.emplace_back(e.Tick, text);
    }
  }
  return words;
}

// Two syllables that a file holds on one step (ticks 96 and 108 of step 4) load as that step's
// lyric, each at its tick; a save writes them so. Typing over the step replaces them with one
// lyric at the step's first tick, and undo brings the two back.
TEST(DocumentTimedSyllables, AnEditReplacesAStepsSyllablesAndUndoBringsThemBack) {
  Song song = MidSong();
  song.Lyrics.Text[0] = "\\Twin";
  song.Lyrics.Text[4] = " like";
  song.Lyrics.Timed[4] = {{96, " like"}, {108, "er"}};
  song.Lyrics.Text[4] = " likeer";
  auto kar = SaveKarFile(SaveInputOf(song));
  ASSERT_TRUE(kar.Ok()) << kar.Message();
  using Words = std::vector<std::pair<int32_t, std::string>>;
  const Words timed{{0, "\\Twin"}, {96, " like"}, {108, "er"}};
  EXPECT_EQ(WordsOf(kar->Bytes), timed);

  auto loaded = ReadSong(kar->Bytes, LoadRequest{"tune.kar", true, 0});
  ASSERT_TRUE(loaded.Ok());
  EXPECT_EQ(loaded->Lyrics.Text[4], " likeer");  // the lyric box's text
  EXPECT_EQ(ScoreLyric(loaded->Lyrics, 4), " like\u2009er");
  SongDocument document;
  document.Open(std::move(loaded.Value()));
  EXPECT_EQ(WordsOf(SavedBytes(document)), timed);

  ASSERT_TRUE(document.Apply(SetLyric{4, " love"}).Ok());
  EXPECT_FALSE(document.CurrentSong().Lyrics.Timed.contains(4));
  EXPECT_EQ(WordsOf(SavedBytes(document)), (Words{{0, "\\Twin"}, {96, " love"}}));
  document.Undo();
  EXPECT_EQ(document.CurrentSong().Lyrics.Text[4], " likeer");
  EXPECT_EQ(WordsOf(SavedBytes(document)), timed);
  EXPECT_FALSE(document.IsModified());

  // The same text typed again is still one lyric typed at the step's first tick.
  ASSERT_TRUE(document.Apply(SetLyric{4, " likeer"}).Ok());
  EXPECT_EQ(WordsOf(SavedBytes(document)), (Words{{0, "\\Twin"}, {96, " likeer"}}));
  document.Undo();
  document.Redo();
  EXPECT_FALSE(document.CurrentSong().Lyrics.Timed.contains(4));
  document.Undo();
  EXPECT_EQ(document.CurrentSong().Lyrics.Timed.at(4).size(), 2u);
}

TEST(DocumentHistory, TheOldestStepsGoWhenTheHistoryOutgrowsItsBound) {
  const std::size_t limit = 16 * 1024;
  SongDocument document(limit);
  document.Open(MidSong(100));
  const std::string text(1000, 'a');
  for (int32_t step = 0; step < 100; ++step) {
    ASSERT_TRUE(document.Apply(SetLyric{step, text + std::to_string(step)}).Ok());
    EXPECT_LE(document.History().Bytes(), limit);
  }
  const std::size_t kept = document.History().Count();
  EXPECT_GT(kept, 5u);
  EXPECT_LT(kept, 16u);
  for (std::size_t i = 0; i < kept; ++i) {
    document.Undo();
  }
  EXPECT_FALSE(document.CanUndo());
  const auto& lyrics = document.CurrentSong().Lyrics.Text;
  // The newest steps were taken back; the older ones stay, as their steps were dropped.
  EXPECT_EQ(lyrics[99], "");
  EXPECT_EQ(lyrics[static_cast<std::size_t>(100 - kept)], "");
  EXPECT_EQ(lyrics[static_cast<std::size_t>(99 - kept)], text + std::to_string(99 - kept));
  // The loaded state was dropped with them: the song stays modified until it is saved.
  EXPECT_TRUE(document.IsModified());
  document.MarkSaved("tune.kar");
  EXPECT_FALSE(document.IsModified());
  document.Redo();
  EXPECT_TRUE(document.IsModified());
  document.Undo();
  EXPECT_FALSE(document.IsModified());
}

TEST(DocumentHistory, AStepLargerThanTheBoundStaysUndoable) {
  SongDocument document(1024);
  document.Open(MidSong());
  ASSERT_TRUE(document.Apply(SetLyric{0, "x"}).Ok());
  SetLyrics bulk{"Import Lyrics", {}};
  for (int32_t step = 0; step < 40; ++step) {
    bulk.Changes.push_back({step, std::string(100, 'b')});
  }
  ASSERT_TRUE(document.Apply(bulk).Ok());
  EXPECT_EQ(document.History().Count(), 1u);
  EXPECT_EQ(document.UndoText(), "Undo Import Lyrics");
  document.Undo();
  EXPECT_EQ(document.CurrentSong().Lyrics.Text[0], "x");
  EXPECT_EQ(document.CurrentSong().Lyrics.Text[1], "");
}

}  // namespace
}  // namespace cantorelle
