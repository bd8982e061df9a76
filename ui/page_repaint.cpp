/*
 * Redraws the score page by turning a repaint form into a set of flags and running one fixed order
 * of drawing passes under them. RunPageRepaint gets the flags from StepsOf and DrawPage paints by
 * them; only then do the sequencer's From and the lyric box follow the page. The lyric lookup and
 * the page arithmetic serve playback too.
 */
#include "ui/page_repaint.h"

#include <algorithm>

#include "model/singers.h"
#include "score/drawing_passes.h"
#include "score/score_layout.h"

namespace cantorelle {
namespace {

struct FormSteps {
  bool needsSong;  // the whole repaint runs only while a song is open (track-box form)
  bool testsSong;  // steps 4 on run only while a song is open
  bool preDraw;
  bool lyrics;
  bool cursor;
};

FormSteps StepsOf(RepaintForm form, SequencerMode mode) {
  switch (form) {
    case RepaintForm::Full:
      return {false, true, false, true, true};
    case RepaintForm::Scroll:
      return {false, true, mode == SequencerMode::Stopped, true, true};
    case RepaintForm::Restore:
      return {false, true, true, true, true};
    case RepaintForm::Plain:
      return {false, true, false, true, false};
    case RepaintForm::TrackBox:
      return {true, true, false, true, false};
    case RepaintForm::NotesOnly:
      return {false, false, false, false, false};
  }
  // Reached only by a value outside the enumerators, which repaints as Full does.
  return {false, true, false, true, true};
}

void DrawCursorColumn(EditorView& view, ScoreContext& ctx, int32_t first) {
  const int32_t current = view.CurrentSong().Lyrics.Current;
  if (CursorColumnOnPage(first, current, ctx.PageSteps)) {
    ctx.picture.SetForeColor(kLightRed);
    DrawColumn(ctx, current);
    ctx.picture.SetForeColor(kBlack);
  }
}

void DrawPage(EditorView& view, const FormSteps& steps) {
  ScoreContext ctx = view.Score();
  const int32_t first = view.FirstVisibleStep();
  DrawPageGround(ctx, first);
  if (steps.testsSong && !view.Device().CanPlay())
    return;
  if (steps.preDraw)
    DrawColumn(ctx, first);
  DrawNotes(ctx, first);
  if (steps.lyrics)
    DrawLyrics(ctx, first);
  if (steps.cursor)
    DrawCursorColumn(view, ctx, first);
}

}  // namespace

// The sum is taken in 64 bits, so a first step near the int32_t limit cannot overflow. With first
// 12 and 14 steps, columns 12 to 24 pass and 25 does not.
bool CursorColumnOnPage(int32_t first, int32_t step, int32_t pageSteps) {
  return first <= step && static_cast<int64_t>(step) <= static_cast<int64_t>(first) + pageSteps - 2;
}

int32_t PageTurnSteps(int32_t pageSteps) {
  // At least 1, since Playback::StatusUpdate takes the position modulo this value.
  return std::max(pageSteps - 2, 1);
}

const std::string& LyricAt(const Song& song, int64_t step) {
  return LyricAt(song, 0, step);
}

const std::string& LyricAt(const Song& song, int32_t singer, int64_t step) {
  // Static, so that the returned reference outlives the call.
  static const std::string kEmpty;
  // Singer n needs n lanes in MoreLanes, singer 0 none.
  if (singer < 0 || singer >= SingerCount(song) ||
      static_cast<size_t>(singer) > song.MoreLanes.size())
    return kEmpty;
  const LyricGrid& lane = LaneOf(song, singer);
  if (step < 0 || step >= static_cast<int64_t>(lane.Text.size()))
    return kEmpty;
  return lane.Text[static_cast<size_t>(step)];
}

void RunPageRepaint(EditorView& view, RepaintForm form) {
  const FormSteps steps = StepsOf(form, view.Device().State());
  // Without a song TrackBox leaves the old picture standing, while the other forms still clear to
  // the ground.
  if (steps.needsSong && !view.Device().CanPlay())
    return;
  DrawPage(view, steps);
  if (form == RepaintForm::Scroll || form == RepaintForm::Restore) {
    view.Device().SetFrom(view.FirstVisibleStep());
  }
  if (form == RepaintForm::Restore) {
    const Song& song = view.CurrentSong();
    view.SetLyricBoxText(LyricAt(song, view.CurrentSinger(), song.Lyrics.Current));
  }
}

}  // namespace cantorelle
