#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/editor_view_double.h"
#include "ui/playback.h"

namespace cantorelle {
namespace {

using testing::EditorViewDouble;

// A 40-step song (steps 0..40) open in a playing device, following started.
struct Following {
  EditorViewDouble view;
  Playback playback{view};

  explicit Following(int32_t first) {
    view.OpenSong(40);
    view.first = first;
    view.device.mode = SequencerMode::Playing;
    playback.UpdatesOn();
    view.ResetLogs();
  }
  void UpdateAt(int32_t step, bool pictureTouched = true) {
    view.device.position = step;
    playback.StatusUpdate(pictureTouched);
  }
};

TEST(StatusUpdate, PaintsEachStepGreenAndTurnsThePageAtMultiplesOfTwelve) {
  Following f(5);
  ASSERT_EQ(f.view.device.UpdateInterval(), 1);
  for (int32_t s = 5; s <= 11; ++s)
    f.UpdateAt(s);
  // No repaint yet: the steps played so far all stay green on the first page.
  EXPECT_EQ(f.view.picture.clears, 0);
  for (int32_t s = 5; s <= 11; ++s)
    EXPECT_EQ(f.view.NoteColour(s), kLightGreen) << "step " << s;

  f.UpdateAt(12);
  EXPECT_EQ(f.view.first, 12);
  EXPECT_EQ(f.view.repaints, std::vector<RepaintForm>{RepaintForm::Scroll});
  EXPECT_EQ(f.view.device.From(), 12);
  // The fresh page shows step 12 green in its first column, its neighbours black.
  EXPECT_EQ(f.view.NoteColour(12), kLightGreen);
  EXPECT_EQ(f.view.NoteColour(13), kBlack);
  EXPECT_EQ(f.view.picture.ForeColor(), kBlack);

  for (int32_t s = 13; s <= 23; ++s)
    f.UpdateAt(s);
  f.UpdateAt(24);
  EXPECT_EQ(f.view.first, 24);
  EXPECT_EQ(f.view.repaints.size(), 2u);

  // A second update at 24 and one at 25 repaint no page; 25 adds one green column.
  const int clears = f.view.picture.clears;
  const size_t printsBefore = f.view.picture.prints.size();
  f.UpdateAt(24, false);
  EXPECT_EQ(f.view.picture.clears, clears);
  EXPECT_EQ(f.view.NoteColour(24), kLightGreen);
  f.UpdateAt(25);
  EXPECT_EQ(f.view.picture.clears, clears);
  EXPECT_EQ(f.view.repaints.size(), 2u);
  EXPECT_EQ(f.view.first, 24);
  EXPECT_EQ(f.view.NoteColour(25), kLightGreen);
  EXPECT_EQ(f.view.NoteColour(26), kBlack);
  // Only step 25's note is new: the repeated update at 24 draws nothing again.
  int newNotes = 0;
  for (size_t i = printsBefore; i < f.view.picture.prints.size(); ++i)
    newNotes += EditorViewDouble::IsNotePrint(f.view.picture.prints[i]) ? 1 : 0;
  EXPECT_EQ(newNotes, 1);
  EXPECT_EQ(f.view.picture.ForeColor(), kBlack);
}

TEST(StatusUpdate, TheLyricBoxKeepsTheLastSyllableSungOverStepsWithoutOne) {
  Following f(0);
  f.view.song.Lyrics.Text[2] = "Twin";
  f.view.song.Lyrics.Text[4] = "kle";
  f.view.lyricBox = "typed";
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {1, "typed"}, {2, "Twin"}, {3, "Twin"}, {4, "kle"}, {5, "kle"}};
  for (const auto& [step, box] : expected) {
    f.UpdateAt(step);
    EXPECT_EQ(f.view.lyricBox, box) << "after step " << step;
  }
  // The green column shows the step's lyric in green as well.
  EXPECT_EQ(f.view.LyricPrints(4), (std::vector<std::pair<std::string, int>>{{"kle", 10}}));
}

TEST(StatusUpdate, TheSongsEndEndsFollowingAndSettlesOnTheStopPosition) {
  struct Case {
    const char* name;
    int32_t reported;  // the device's position
    std::string lyricAtStop;
    std::string expectedBox;
  };
  const Case cases[] = {
      {"stop step without lyric", 40, "", "cursor"},
      {"stop step with lyric", 40, "end", "end"},
      // A device that runs on past the song: the position is taken as the song's last step.
      {"position past the song", 47, "end", "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Following f(36);
    f.view.song.Lyrics.Current = 3;
    f.view.song.Lyrics.Text[3] = "cursor";
    f.view.song.Lyrics.Text[40] = c.lyricAtStop;
    f.view.song.Lyrics.Text[39] = "sung";
    f.view.lyricBox = "sung";
    f.view.device.mode = SequencerMode::Stopped;
    f.UpdateAt(c.reported);

    EXPECT_EQ(f.view.device.UpdateInterval(), 0);
    EXPECT_EQ(f.view.picture.clears, 1);
    EXPECT_EQ(f.view.lyricBox, c.expectedBox);
    EXPECT_EQ(f.view.first, 36);  // 40 is no multiple of 12: the bar stays
    EXPECT_TRUE(f.view.repaints.empty());
    // The notes of the 14 steps from the stop position: only step 40 is in the song, in the
    // leftmost column; no lyric row.
    int blackNotes = 0;
    for (const auto& p : f.view.picture.prints) {
      if (EditorViewDouble::IsNotePrint(p) && p.color == kBlack) {
        ++blackNotes;
        EXPECT_EQ(p.x, 600);
      }
    }
    EXPECT_EQ(blackNotes, 1);
    // The stop position painted green where the first visible step 36 places it.
    EXPECT_EQ(f.view.ColumnColours(40).back(), kLightGreen);
    EXPECT_EQ(f.view.picture.ForeColor(), kBlack);
  }
}

TEST(StatusUpdate, ReportsWhetherThePictureChangedSinceThePreviousUpdate) {
  Following f(0);
  struct Step {
    int32_t position;
    SequencerMode mode;
    bool changed;
  };
  const Step steps[] = {
      {5, SequencerMode::Playing, true},  {5, SequencerMode::Playing, false},
      {6, SequencerMode::Playing, true},  {11, SequencerMode::Playing, true},
      {12, SequencerMode::Playing, true}, {12, SequencerMode::Playing, false},
      {12, SequencerMode::Stopped, true},  // the stopped case repaints the page
      {12, SequencerMode::Stopped, true},
  };
  for (const Step& step : steps) {
    f.view.device.mode = step.mode;
    f.UpdateAt(step.position);
    EXPECT_EQ(f.playback.PictureChanged(), step.changed) << "at step " << step.position;
  }
  // Any other reaction draws, and the next update counts as a change again.
  f.view.device.mode = SequencerMode::Playing;
  f.UpdateAt(13);
  f.UpdateAt(13);
  ASSERT_FALSE(f.playback.PictureChanged());
  f.playback.Restore();
  EXPECT_TRUE(f.playback.PictureChanged());
  f.UpdateAt(13);
  EXPECT_TRUE(f.playback.PictureChanged());
}

TEST(Notifications, UpdatesOnAndOffSwitchTheIntervalBetweenOneAndZero) {
  EditorViewDouble view;
  Playback playback(view);
  playback.UpdatesOn();
  EXPECT_EQ(view.device.UpdateInterval(), 1);
  playback.UpdatesOff();
  EXPECT_EQ(view.device.UpdateInterval(), 0);
}

TEST(Rewind, StopsAPlayingOrPausedSongAndReturnsToStepZero) {
  struct Case {
    const char* name;
    SequencerMode mode;
    int32_t first;
    std::vector<std::string> log;
    bool repaints;
  };
  const Case cases[] = {
      {"stopped on the first page", SequencerMode::Stopped, 0, {}, false},
      {"playing on the first page", SequencerMode::Playing, 0, {"UpdateInterval=0", "Stop"}, false},
      {"stopped on a later page", SequencerMode::Stopped, 24, {"From=0"}, true},
      {"playing on a later page",
       SequencerMode::Playing,
       24,
       {"UpdateInterval=0", "Stop", "From=0"},
       true},
      {"paused on a later page",
       SequencerMode::Paused,
       24,
       {"UpdateInterval=0", "Stop", "From=0"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorViewDouble view;
    view.OpenSong(40);
    view.first = c.first;
    view.device.mode = c.mode;
    Playback playback(view);
    bool cancel = false;
    playback.Rewind(cancel);

    EXPECT_TRUE(cancel);
    EXPECT_EQ(view.device.log, c.log);
    EXPECT_EQ(view.first, 0);
    EXPECT_EQ(view.device.mode, SequencerMode::Stopped);
    EXPECT_EQ(view.repaints.empty(), !c.repaints);
    if (!c.repaints) {
      // Only step 0's column, redrawn in black.
      EXPECT_EQ(view.picture.clears, 0);
      EXPECT_EQ(view.ColumnColours(0), (std::vector<int>{kBlack, kBlack}));  // note, lyric
      EXPECT_EQ(view.picture.prints.size(), 2u);
    }
  }
}

TEST(Restore, RepaintsTheEditingViewWithTheCursorColumnOnlyUpToTheThirteenthColumn) {
  struct Case {
    int32_t current;
    int cursorColour;
  };
  // first visible step 10: the thirteenth column is step 22, the fourteenth step 23.
  for (const Case& c : {Case{22, kLightRed}, Case{23, kBlack}, Case{9, -1}}) {
    SCOPED_TRACE(c.current);
    EditorViewDouble view;
    view.OpenSong(40);
    view.first = 10;
    view.song.Lyrics.Current = c.current;
    view.song.Lyrics.Text[static_cast<size_t>(c.current)] = "here";
    Playback playback(view);
    playback.Restore();

    EXPECT_EQ(view.picture.clears, 1);
    EXPECT_EQ(view.device.From(), 10);
    EXPECT_EQ(view.lyricBox, "here");
    EXPECT_EQ(view.NoteColour(c.current), c.cursorColour);
    EXPECT_EQ(view.NoteColour(10), kBlack);
    EXPECT_EQ(view.picture.ForeColor(), kBlack);
  }
}

TEST(Restore, WithNoSongOpenDrawsTheStaffAndReadsNoGrid) {
  EditorViewDouble view;
  view.first = 3;
  view.song.Lyrics.Current = 5;  // no grid at all
  view.lyricBox = "old";
  Playback playback(view);
  playback.Restore();
  EXPECT_EQ(view.picture.clears, 1);
  EXPECT_FALSE(view.picture.prints.empty());  // the staff
  for (const auto& p : view.picture.prints)
    EXPECT_FALSE(EditorViewDouble::IsColumnPrint(p)) << p.text;
  EXPECT_EQ(view.device.From(), 3);
  EXPECT_EQ(view.lyricBox, "");
}

// A press at the middle of step s's column on the page from first.
double PressOn(int32_t s, int32_t first) {
  return ColumnX(s, first) + 200.0;
}

TEST(Preview, PlaysTwoStepsGreenThenLeavesTheColumnAsTheRepaintWould) {
  struct Case {
    const char* name;
    int32_t step;
    int finalColour;
  };
  const Case cases[] = {
      {"on the cursor's column", 14, kLightRed},
      {"elsewhere", 17, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorViewDouble view;
    view.OpenSong(40);
    view.first = 12;
    view.song.Lyrics.Current = 14;
    Playback playback(view);
    int colourWhilePlaying = -1;
    view.device.onPlay = [&](testing::FakeSequencer&) {
      colourWhilePlaying = view.NoteColour(c.step);
    };
    playback.Preview(PressOn(c.step, 12));

    EXPECT_EQ(colourWhilePlaying, kLightGreen);
    const std::string s = std::to_string(c.step);
    const std::vector<std::string> log = {
        "Wait=true", "From=" + s, "To=" + std::to_string(c.step + 2), "Play", "Wait=false",
        "From=12",   "To=40"};
    EXPECT_EQ(view.device.log, log);
    EXPECT_EQ(view.NoteColour(c.step), c.finalColour);
    EXPECT_EQ(view.NoteColour(14), kLightRed);  // the cursor column, red in both cases
    EXPECT_EQ(view.picture.ForeColor(), kBlack);
    EXPECT_EQ(view.picture.clears, 0);
  }
}

TEST(Preview, PressesOffTheSongAreBoundedToItsSteps) {
  struct Case {
    const char* name;
    int32_t first;
    double x;
    int32_t from;
    int32_t to;
  };
  const Case cases[] = {
      {"one of the last two steps plays to the end", 36, PressOn(39, 36), 39, 40},
      {"the last step", 36, PressOn(40, 36), 40, 40},
      {"right of the song's end", 36, PressOn(44, 36), 40, 40},
      {"left of the first column on the first page", 0, 20.0, 0, 2},
      {"left of the first column on a later page", 12, 20.0, 11, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorViewDouble view;
    view.OpenSong(40);
    view.first = c.first;
    view.song.Lyrics.Current = 0;
    Playback playback(view);
    playback.Preview(c.x);
    ASSERT_GE(view.device.log.size(), 4u);
    EXPECT_EQ(view.device.log[1], "From=" + std::to_string(c.from));
    EXPECT_EQ(view.device.log[2], "To=" + std::to_string(c.to));
    EXPECT_EQ(view.device.log[3], "Play");
  }
}

TEST(Preview, WithNoSongOpenDoesNothing) {
  EditorViewDouble view;
  Playback playback(view);
  playback.Preview(PressOn(3, 0));
  EXPECT_TRUE(view.device.log.empty());
  EXPECT_TRUE(view.picture.prints.empty());
}

}  // namespace
}  // namespace cantorelle
