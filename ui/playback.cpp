#include "ui/playback.h"

#include <algorithm>

#include "score/drawing_passes.h"
#include "score/score_layout.h"
#include "ui/page_repaint.h"

namespace cantorelle {
namespace {

// A step of the open song: the device's positions and the presses on the score are bounded to
// 0..Length before they are drawn, read from the grid or handed back to the device.
int32_t ClampToSong(int64_t step, int32_t length) {
  return static_cast<int32_t>(std::clamp<int64_t>(step, 0, std::max(length, 0)));
}

// One column pass in the given colour; the colour is black again afterwards.
void DrawColumnIn(EditorView& view, int color, int32_t step) {
  ScoreContext ctx = view.Score();
  ctx.picture.SetForeColor(color);
  DrawColumn(ctx, step);
  ctx.picture.SetForeColor(kBlack);
}

// The device stopped by itself: following ends and the page shows the notes from the stop
// position, without the lyric row or the cursor column, until the next repaint.
void SettleAfterStop(EditorView& view) {
  Sequencer& device = view.Device();
  device.SetUpdateInterval(0);
  ScoreContext ctx = view.Score();
  const int32_t from = ClampToSong(device.Position(), device.Length());
  DrawPageGround(ctx, from);
  DrawNotes(ctx, from);
  const Song& song = view.CurrentSong();
  view.SetLyricBoxText(LyricAt(song, view.CurrentSinger(), song.Lyrics.Current));
}

}  // namespace

void Playback::StatusUpdate(bool pictureTouched) {
  Sequencer& device = view_.Device();
  const bool stopped = device.State() == SequencerMode::Stopped;
  if (stopped)
    SettleAfterStop(view_);
  const int32_t b = ClampToSong(device.Position(), device.Length());
  // The text box keeps the last lyric sung while the steps between syllables play.
  const std::string& lyric = LyricAt(view_.CurrentSong(), view_.CurrentSinger(), b);
  if (!lyric.empty())
    view_.SetLyricBoxText(lyric);
  // The page turns every page less two steps (12 on the page of 14); the scroll reaction
  // repaints only when the value changes.
  if (b % PageTurnSteps(view_.Score().PageSteps) == 0 && view_.FirstVisibleStep() != b)
    view_.SetFirstVisibleStep(b);
  // Status updates come every millisecond and most repeat the step being heard: its column is
  // green already.
  const int32_t first = view_.FirstVisibleStep();
  if (pictureTouched || stopped || b != greenStep_ || first != greenFirst_)
    DrawColumnIn(view_, kLightGreen, b);
  pictureChanged_ = stopped || b != greenStep_ || first != greenFirst_;
  greenStep_ = b;
  greenFirst_ = first;
}

void Playback::ForgetGreenStep() {
  greenStep_ = greenFirst_ = -1;
  pictureChanged_ = true;
}

void Playback::UpdatesOn() {
  ForgetGreenStep();
  view_.Device().SetUpdateInterval(1);
}

void Playback::UpdatesOff() {
  ForgetGreenStep();
  view_.Device().SetUpdateInterval(0);
}

void Playback::Rewind(bool& cancel) {
  ForgetGreenStep();
  cancel = true;
  Sequencer& device = view_.Device();
  // Back to the start stops the song, playing or paused: a paused device left where it was
  // would resume mid-song while the page shows step 0.
  if (device.State() != SequencerMode::Stopped) {
    device.SetUpdateInterval(0);
    device.Run(SequencerCommand::Stop);
  }
  // Drawn where the current scroll value places step 0, before the bar moves.
  ScoreContext ctx = view_.Score();
  DrawColumn(ctx, 0);
  if (view_.FirstVisibleStep() != 0)
    view_.SetFirstVisibleStep(0);
}

void Playback::Restore() {
  ForgetGreenStep();
  RunPageRepaint(view_, RepaintForm::Restore);
}

void Playback::Preview(double xTwips) {
  ForgetGreenStep();
  Sequencer& device = view_.Device();
  if (!device.CanPlay())
    return;
  const int32_t length = device.Length();
  const int32_t s = ClampToSong(ClickedStep(xTwips, view_.FirstVisibleStep()), length);
  DrawColumnIn(view_, kLightGreen, s);
  // The green column is on screen while the two steps sound.
  view_.ShowPictureNow();
  // Wait holds the window thread until the two steps (or the song's last one) have played.
  device.SetWait(true);
  device.SetFrom(s);
  device.SetTo(std::min(s + 2, length));
  device.Run(SequencerCommand::Play);
  device.SetWait(false);
  const int32_t first = view_.FirstVisibleStep();
  device.SetFrom(first);
  device.SetTo(length);
  DrawColumnIn(view_, kBlack, ClampToSong(ClickedStep(xTwips, first), length));
  const int32_t current = view_.CurrentSong().Lyrics.Current;
  if (CursorColumnOnPage(first, current, view_.Score().PageSteps))
    DrawColumnIn(view_, kLightRed, current);
}

}  // namespace cantorelle
