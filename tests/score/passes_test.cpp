#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/singers.h"
#include "score/drawing_passes.h"
#include "score/page_layout.h"
#include "tests/score/score_fakes.h"

namespace cantorelle {
namespace {

using testing::LyricPrint;
using testing::MakeSong;
using testing::Note;
using testing::NotePrint;
using testing::Print;
using testing::ScoreRig;
using testing::Track;

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Division 96, so a step is 24 ticks; 21 steps long (0..20).
//   track 1: C4 quarter at step 0, F#4 eighth at step 1, E4 short at step 2, C5 half at step 4
//            (tick 100, inside step 4);
//   track 2: C3 whole at step 0, C#3 dotted half at step 3.
Song SmallSong() {
  Song song =
      MakeSong(96,
               {Track({Note(0, 60, 96), Note(24, 66, 48), Note(48, 64, 9), Note(100, 72, 240)}),
                Track({Note(0, 48, 384), Note(72, 49, 250)})},
               20);
  song.Lyrics.Text[0] = "Hel";
  song.Lyrics.Text[1] = "lo";
  song.Lyrics.Text[3] = "w\xC3\xB6rld";  // UTF-8, printed as it is
  return song;
}

// The lyric prints of the page from F: steps 0..lastStep of it, at their columns.
std::vector<Print> LyricRow(const Song& song, int32_t F, int32_t lastStep, int color) {
  // Starts at step 0 when F is negative, since the grid has no earlier entry, but still counts x
  // from F: with F = -5, step 0 lands at 600 + 5 * 500 = 3100. Steps with an empty lyric are
  // included, because the pass prints those too.
  std::vector<Print> row;
  for (int32_t s = std::max(F, 0); s < F + 14 && s <= lastStep; ++s) {
    row.push_back(LyricPrint(song.Lyrics.Text[static_cast<size_t>(s)], 600 + (s - F) * 500, color));
  }
  return row;
}

TEST(DrawPage, NotesThenLyricsOfTheFirstPageInTheCallersColour) {
  ScoreRig rig(SmallSong());
  ScoreContext ctx = rig.Context();
  rig.picture.SetForeColor(kLightGreen);

  DrawNotes(ctx, 0);
  const int g = kLightGreen;
  // Prints come track by track, so the whole note of step 0 in track 2 follows the half of step 4
  // in track 1. That half starts at tick 100 but is drawn at the start of its step, 600 + 4 * 500
  // = 2600.
  const std::vector<Print> notes = {
      NotePrint(" q", 600, 1100, g), NotePrint("#q", 1100, 960, g), NotePrint(" x", 1600, 1100, g),
      NotePrint(" h", 2600, 700, g), NotePrint(" w", 600, 1810, g), NotePrint("#h.", 2100, 1810, g),
  };
  EXPECT_EQ(rig.picture.prints, notes);
  EXPECT_TRUE(rig.picture.fontChanges.empty());

  // The log grows over passes until it is reset. The reset leaves the drawing colour alone, so the
  // lyrics below are still expected in light green.
  rig.picture.ResetLog();
  DrawLyrics(ctx, 0);
  const std::vector<Print> lyrics = LyricRow(rig.song, 0, 20, g);
  EXPECT_EQ(rig.picture.prints, lyrics);
  EXPECT_EQ(rig.picture.prints[3].text, "w\xC3\xB6rld");
  // Each lyric switches to the lyric font and back to the music font.
  std::vector<std::string> switches;
  for (int i = 0; i < 14; ++i) {
    switches.insert(switches.end(), {kLyricFontName, kMusicFontName});
  }
  EXPECT_EQ(rig.picture.fontChanges, switches);
  EXPECT_EQ(rig.picture.FontName(), kMusicFontName);
  EXPECT_EQ(rig.picture.FontSize(), kMusicFontSize);
  EXPECT_EQ(rig.picture.ForeColor(), kLightGreen);
}

TEST(DrawPage, ALaterPageWithTheNotesAnOctaveLower) {
  ScoreRig rig(SmallSong());
  // The shift changes only the heights of the notes: F#4 moves from 960 to 360. The page now
  // starts at step 1, so the notes of step 0 drop out and step 4 moves to 600 + 3 * 500 = 2100.
  rig.song.OctaveShift = -1;
  ScoreContext ctx = rig.Context();
  DrawNotes(ctx, 1);
  const std::vector<Print> notes = {
      NotePrint("#q", 600, 360),
      NotePrint(" x", 1100, 500),
      NotePrint(" h", 2100, 100),
      NotePrint("#h.", 1600, 1300),
  };
  EXPECT_EQ(rig.picture.prints, notes);
  rig.picture.ResetLog();
  DrawLyrics(ctx, 1);
  EXPECT_EQ(rig.picture.prints, LyricRow(rig.song, 1, 20, kBlack));
}

// A step whose syllables keep their own ticks prints them together, a thin space (U+2009)
// between them; the lyric box's text of the step is them joined without it.
TEST(DrawColumn, TheSyllablesOfATimedStepPrintJoinedWithAThinSpace) {
  Song song = SmallSong();
  song.Lyrics.Text[3] = "likeer";
  song.Lyrics.Timed[3] = {{72, "like"}, {80, "er"}};
  ScoreRig rig(std::move(song));
  ScoreContext ctx = rig.Context();
  DrawColumn(ctx, 3);
  EXPECT_EQ(rig.picture.prints,
            (std::vector<Print>{NotePrint("#h.", 2100, 1810), LyricPrint("like\u2009er", 2100)}));
}

TEST(DrawColumn, NotesAndLyricAtTheColumnCountedFromTheFirstVisibleStep) {
  ScoreRig rig(SmallSong());
  ScoreContext ctx = rig.Context();
  rig.picture.SetForeColor(kLightRed);
  const int r = kLightRed;

  DrawColumn(ctx, 3);
  EXPECT_EQ(rig.picture.prints, (std::vector<Print>{NotePrint("#h.", 2100, 1810, r),
                                                    LyricPrint("w\xC3\xB6rld", 2100, r)}));
  EXPECT_EQ(rig.picture.fontChanges, (std::vector<std::string>{kLyricFontName, kMusicFontName}));
  EXPECT_EQ(rig.picture.FontSize(), kMusicFontSize);

  rig.picture.ResetLog();
  // With step 2 as the first visible one, step 0 belongs at 600 - 2 * 500 = -400. The column pass
  // prints there all the same and leaves the clipping to the picture.
  rig.scroll.first = 2;
  DrawColumn(ctx, 0);
  EXPECT_EQ(rig.picture.prints,
            (std::vector<Print>{NotePrint(" q", -400, 1100, r), NotePrint(" w", -400, 1810, r),
                                LyricPrint("Hel", -400, r)}));

  rig.picture.ResetLog();
  rig.scroll.first = 0;
  DrawColumn(ctx, 2);  // a step with an empty lyric still prints it
  EXPECT_EQ(rig.picture.prints,
            (std::vector<Print>{NotePrint(" x", 1600, 1100, r), LyricPrint("", 1600, r)}));
}

TEST(DrawPage, ChordsAndTheSamePitchInTwoTracks) {
  ScoreRig rig(MakeSong(
      96,
      {Track({Note(48, 60, 96), Note(48, 64, 96), Note(50, 67, 96)}), Track({Note(48, 60, 96)})},
      20));
  ScoreContext ctx = rig.Context();
  // Ticks 48 and 50 both fall in step 2, so the three notes of track 1 share x = 1600. The C4 of
  // track 2 is printed again on the same spot: equal prints are not merged, and the order stays
  // track by track.
  const std::vector<Print> chord = {NotePrint(" q", 1600, 1100), NotePrint(" q", 1600, 1100),
                                    NotePrint(" q", 1600, 950), NotePrint(" q", 1600, 1100)};
  DrawNotes(ctx, 0);
  EXPECT_EQ(rig.picture.prints, chord);

  rig.picture.ResetLog();
  DrawColumn(ctx, 2);
  std::vector<Print> column = chord;
  column.push_back(LyricPrint("", 1600));
  EXPECT_EQ(rig.picture.prints, column);
}

TEST(TrackBoxes, AHiddenTrackPrintsNothingAndAGreyedOneIsShown) {
  ScoreRig rig(SmallSong());
  // Box values are indexed by track number, counted from 1, so index 1 hides the first track. Only
  // 0 hides; the value 2 of a greyed box counts as shown.
  rig.boxes.values[1] = 0;
  rig.boxes.values[2] = 2;
  ScoreContext ctx = rig.Context();

  DrawNotes(ctx, 0);
  EXPECT_EQ(rig.picture.prints,
            (std::vector<Print>{NotePrint(" w", 600, 1810), NotePrint("#h.", 2100, 1810)}));
  rig.picture.ResetLog();
  DrawColumn(ctx, 0);
  EXPECT_EQ(rig.picture.prints,
            (std::vector<Print>{NotePrint(" w", 600, 1810), LyricPrint("Hel", 600)}));
  // Lyrics belong to the song and not to a track, so the boxes have no influence on them.
  rig.picture.ResetLog();
  DrawLyrics(ctx, 0);
  EXPECT_EQ(rig.picture.prints, LyricRow(rig.song, 0, 20, kBlack));

  rig.boxes.values[2] = 0;
  rig.picture.ResetLog();
  DrawNotes(ctx, 0);
  DrawColumn(ctx, 1);
  EXPECT_EQ(rig.picture.prints, (std::vector<Print>{LyricPrint("lo", 1100)}));
}

// Steps 19, 20 and 21 each hold a note; the song is 20 steps long, and the grid (from an
// earlier, longer song) still holds a lyric at 21.
TEST(LastPage, NothingBeyondTheSongLengthButTheColumnPassNotes) {
  Song song = MakeSong(
      96, {Track({Note(19 * 24, 60, 24), Note(20 * 24, 62, 24), Note(21 * 24, 64, 24)})}, 25);
  song.Lyrics.Text[20] = "end";
  song.Lyrics.Text[21] = "past";
  ScoreRig rig(std::move(song));
  rig.songSteps = 20;
  rig.scroll.first = 10;
  ScoreContext ctx = rig.Context();

  DrawNotes(ctx, 10);
  EXPECT_EQ(rig.picture.prints,
            (std::vector<Print>{NotePrint(" q", 5100, 1100), NotePrint(" q", 5600, 1200)}));

  rig.picture.ResetLog();
  DrawLyrics(ctx, 10);
  EXPECT_EQ(rig.picture.prints, LyricRow(rig.song, 10, 20, kBlack));
  EXPECT_EQ(rig.picture.prints.back(), LyricPrint("end", 5600));

  rig.picture.ResetLog();
  DrawColumn(ctx, 21);
  EXPECT_EQ(rig.picture.prints, (std::vector<Print>{NotePrint(" q", 6100, 1100)}));
  EXPECT_TRUE(rig.picture.fontChanges.empty());

  rig.picture.ResetLog();
  DrawColumn(ctx, 20);
  EXPECT_EQ(rig.picture.prints,
            (std::vector<Print>{NotePrint(" q", 5600, 1200), LyricPrint("end", 5600)}));
}

TEST(LyricGrid, StepsThatAreNoIndexOfTheGridPrintNoLyric) {
  ScoreRig rig(SmallSong());
  ScoreContext ctx = rig.Context();
  // The log is not reset between these two calls, so the comparison also shows that the column for
  // step -1 printed nothing.
  DrawColumn(ctx, -1);
  DrawLyrics(ctx, -5);  // steps -5..-1 print nothing, 0..8 their lyrics
  EXPECT_EQ(rig.picture.prints, LyricRow(rig.song, -5, 20, kBlack));
  EXPECT_EQ(rig.picture.prints.front(), LyricPrint("Hel", 3100));

  // No song loaded yet: no grid, length 0.
  ScoreRig empty(Song{});
  ScoreContext none = empty.Context();
  DrawNotes(none, 0);
  DrawColumn(none, 0);
  DrawLyrics(none, 0);
  EXPECT_TRUE(empty.picture.prints.empty());
}

TEST(TrackCount, TheNotePassesWalkOnlyTracksThatExist) {
  ScoreRig rig(SmallSong());
  ScoreContext ctx = rig.Context();
  DrawNotes(ctx, 0);
  const std::vector<Print> bothTracks = rig.picture.prints;
  // Four notes from track 1 come first, then two from track 2; the check with TrackCount = 1 below
  // relies on that split.
  ASSERT_EQ(bothTracks.size(), 6u);

  // Zero and negative counts both mean no tracks: the note loops do not run, while the lyrics are
  // printed as usual.
  for (int32_t count : {0, -1}) {
    SCOPED_TRACE("TrackCount " + std::to_string(count));
    rig.song.TrackCount = count;
    rig.picture.ResetLog();
    DrawNotes(ctx, 0);
    DrawColumn(ctx, 0);
    EXPECT_EQ(rig.picture.prints, (std::vector<Print>{LyricPrint("Hel", 600)}));
    rig.picture.ResetLog();
    DrawLyrics(ctx, 0);
    EXPECT_EQ(rig.picture.prints.size(), 14u);
  }

  rig.song.TrackCount = 1;
  rig.picture.ResetLog();
  DrawNotes(ctx, 0);
  EXPECT_EQ(rig.picture.prints, std::vector<Print>(bothTracks.begin(), bothTracks.begin() + 4));

  // The count exceeds the two tracks that are there, so the passes must also stop at the end of
  // the track list; going by the count alone would read past it.
  rig.song.TrackCount = 9;  // left over from a failed load of a song with more tracks
  rig.picture.ResetLog();
  DrawNotes(ctx, 0);
  EXPECT_EQ(rig.picture.prints, bothTracks);
  rig.picture.ResetLog();
  DrawColumn(ctx, 3);
  EXPECT_EQ(rig.picture.prints.size(), 2u);
}

TEST(TrackCount, NoTrackBeyondTheSixteenTrackBoxes) {
  std::vector<TrackNotes> tracks(20, Track({Note(0, 60, 96)}));
  ScoreRig rig(MakeSong(96, std::move(tracks), 20));
  ScoreContext ctx = rig.Context();  // the fake boxes refuse track numbers above 16
  DrawNotes(ctx, 0);
  EXPECT_EQ(rig.picture.prints.size(), 16u);
}

TEST(Division, ASongWithoutDivisionDrawsNoNotes) {
  ScoreRig rig(SmallSong());
  rig.song.Division = 0;
  ScoreContext ctx = rig.Context();
  DrawNotes(ctx, 0);
  DrawColumn(ctx, 0);
  EXPECT_EQ(rig.picture.prints, (std::vector<Print>{LyricPrint("Hel", 600)}));
}

// Track 1 has one note on each of the steps 0..29; note i lies on step i - 1.
Song ScaleSong() {
  // The length of 40 goes beyond the last note at step 29, so a page can lie partly or wholly
  // after the notes.
  std::vector<NoteEvent> scale;
  for (int32_t s = 0; s < 30; ++s)
    scale.push_back(Note(s * 24, 60, 24));
  return MakeSong(96, {Track(std::move(scale))}, 40);
}

// Keeps only prints in the music font, which drops the lyrics, so that a test can compare note
// columns without listing each print.
std::vector<int32_t> PrintedColumns(const std::vector<Print>& prints) {
  std::vector<int32_t> xs;
  for (const Print& p : prints) {
    if (p.font == kMusicFontName)
      xs.push_back(p.x);
  }
  return xs;
}

// Gives the x of columns first to last, both included, or an empty list when last is less than
// first.
std::vector<int32_t> Columns(int32_t first, int32_t last) {
  std::vector<int32_t> xs;
  for (int32_t i = first; i <= last; ++i)
    xs.push_back(600 + i * 500);
  return xs;
}

// A pass finds the notes of its steps from their start ticks alone: what was drawn before (a
// page turn while playing, a column behind the playing step) changes nothing of what it prints.
TEST(EveryPass, PrintsTheNotesOfItsStepsWhateverThePassesBefore) {
  ScoreRig rig(ScaleSong());
  ScoreContext ctx = rig.Context();
  const Song before = rig.song;

  DrawNotes(ctx, 0);
  EXPECT_EQ(PrintedColumns(rig.picture.prints), Columns(0, 13));
  rig.picture.ResetLog();
  DrawNotes(ctx, 12);  // the page turn: steps 12..25, its first two columns included
  EXPECT_EQ(PrintedColumns(rig.picture.prints), Columns(0, 13));

  rig.scroll.first = 12;
  for (int32_t s : {12, 13, 12, 29, 5}) {
    rig.picture.ResetLog();
    DrawColumn(ctx, s);
    EXPECT_EQ(PrintedColumns(rig.picture.prints), Columns(s - 12, s - 12)) << "step " << s;
  }
  rig.picture.ResetLog();
  DrawNotes(ctx, 0);  // back to the first page, as a full repaint while playing draws it
  EXPECT_EQ(PrintedColumns(rig.picture.prints), Columns(0, 13));
  rig.picture.ResetLog();
  DrawNotes(ctx, 20);  // notes on steps 20..29 only
  EXPECT_EQ(PrintedColumns(rig.picture.prints), Columns(0, 9));
  EXPECT_EQ(rig.song.Tracks[0].Notes, before.Tracks[0].Notes);
}

TEST(EveryPass, AHiddenTrackPrintsNothingAtAnyStep) {
  ScoreRig rig(ScaleSong());
  rig.boxes.values[1] = 0;
  ScoreContext ctx = rig.Context();
  DrawNotes(ctx, 0);
  DrawColumn(ctx, 20);
  EXPECT_TRUE(PrintedColumns(rig.picture.prints).empty());
}

TEST(EveryPass, PagesPastTheLastNotePrintNoNotes) {
  std::vector<NoteEvent> notes;
  for (int32_t s = 0; s < 4; ++s)
    notes.push_back(Note(s * 24, 62, 24));
  ScoreRig rig(MakeSong(96, {Track(std::move(notes))}, 40));
  ScoreContext ctx = rig.Context();
  DrawNotes(ctx, 0);
  EXPECT_EQ(PrintedColumns(rig.picture.prints), Columns(0, 3));
  rig.picture.ResetLog();
  DrawColumn(ctx, 30);
  DrawNotes(ctx, 12);
  EXPECT_TRUE(PrintedColumns(rig.picture.prints).empty());
  DrawColumn(ctx, 3);
  EXPECT_EQ(PrintedColumns(rig.picture.prints), Columns(3, 3));
}

TEST(LongSongs, PagesBeyondStep32767Draw) {
  // Division 4: a tick is a step.
  Song song =
      MakeSong(4, {Track({Note(40000, 60, 4), Note(40001, 61, 4), Note(40013, 62, 4)})}, 40020);
  song.Lyrics.Text[40000] = "far";
  ScoreRig rig(std::move(song));
  rig.scroll.first = 40000;
  ScoreContext ctx = rig.Context();

  // The page covers steps 39990 to 40003. Step 40000 is column 10, at 600 + 10 * 500 = 5600, and
  // the note of step 40013 is off the page. The page pass counts from its own argument, not from
  // the scroll position of 40000.
  DrawNotes(ctx, 39990);
  EXPECT_EQ(rig.picture.prints,
            (std::vector<Print>{NotePrint(" q", 5600, 1100), NotePrint("#q", 6100, 1300)}));
  rig.picture.ResetLog();
  DrawLyrics(ctx, 39990);
  EXPECT_EQ(rig.picture.prints, LyricRow(rig.song, 39990, 40020, kBlack));
  EXPECT_EQ(rig.picture.prints[10], LyricPrint("far", 5600));
  rig.picture.ResetLog();
  DrawColumn(ctx, 40013);
  EXPECT_EQ(rig.picture.prints,
            (std::vector<Print>{NotePrint(" q", 7100, 1200), LyricPrint("", 7100)}));
}

TEST(LongSongs, TicksWhoseStepOverflowsThirtyTwoBitArithmetic) {
  // 2^30 ticks at Division 96 lie in step 2^32 / 96 = 44739242, not in step 0.
  ScoreRig rig(MakeSong(96, {Track({Note(1 << 30, 60, 96)})}, 0));
  rig.songSteps = kInt32Max;
  rig.scroll.first = 44739242;
  ScoreContext ctx = rig.Context();
  DrawColumn(ctx, 0);
  DrawNotes(ctx, 0);
  EXPECT_TRUE(PrintedColumns(rig.picture.prints).empty());
  DrawColumn(ctx, 44739242);
  EXPECT_EQ(PrintedColumns(rig.picture.prints), Columns(0, 0));

  // The last page there is: step 2^31 - 1 at Division 4 is the last column; at Division 1 the
  // same tick lies beyond every step.
  ScoreRig last(MakeSong(4, {Track({Note(kInt32Max, 60, 4)})}, 0));
  last.songSteps = kInt32Max;
  ScoreContext lastCtx = last.Context();
  DrawNotes(lastCtx, kInt32Max - 13);
  DrawLyrics(lastCtx, kInt32Max - 13);
  EXPECT_EQ(last.picture.prints, (std::vector<Print>{NotePrint(" q", 7100, 1100)}));
  last.picture.ResetLog();
  DrawNotes(lastCtx, kInt32Max);  // a page whose steps run past 2^31 - 1
  DrawLyrics(lastCtx, kInt32Max);
  EXPECT_EQ(last.picture.prints, (std::vector<Print>{NotePrint(" q", 600, 1100)}));
  last.song.Division = 1;
  last.picture.ResetLog();
  DrawNotes(lastCtx, kInt32Max - 13);
  EXPECT_TRUE(last.picture.prints.empty());
}

// The other singers' syllables print in the smaller font in their own colours on a page drawn
// in black; in the cursor's light red, the playing step's green and the background's white (an
// erase) their column's colour, as the rest of the column.
TEST(DrawColumn, TheSecondRowInTheSingersColourUnlessTheColumnHasOne) {
  Song song = SmallSong();
  SetSingerCount(song, 2);
  song.Singers[1].Colour = 0x336699;
  LaneOf(song, 1).Text[3] = "oh";
  ScoreRig rig(std::move(song));
  ScoreContext ctx = rig.Context();
  for (const int colour : {int{kBlack}, int{kLightRed}, int{kLightGreen}, int{kBrightWhite}}) {
    SCOPED_TRACE(colour);
    rig.picture.ResetLog();
    rig.picture.SetForeColor(colour);
    DrawColumn(ctx, 3);
    const std::vector<Print> printed = rig.picture.prints;
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[1], LyricPrint("w\xC3\xB6rld", 2100, colour));
    const int own = colour == kBlack ? RgbColour(0x336699) : colour;
    EXPECT_EQ(printed[2], (Print{"oh", 2100, kLyricRowY + kLyricLineHeight, own, kLyricFontName,
                                 kSecondRowFontSize}));
    EXPECT_EQ(rig.picture.ForeColor(), colour);
    EXPECT_EQ(rig.picture.FontName(), kMusicFontName);
  }
}

}  // namespace
}  // namespace cantorelle
