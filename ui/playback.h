#pragma once

#include <cstdint>

#include "ui/editor_view.h"

namespace cantorelle {

// The main window's reactions to the sequencer's notifications, and the left-press preview.
class Playback {
 public:
  explicit Playback(EditorView& view) : view_(view) {}
  // pictureTouched: something may have drawn over the picture since the last update. When it
  // did not, an update at the step and page of the last one draws nothing: the column is green
  // already, and status updates come every millisecond.
  void StatusUpdate(bool pictureTouched = true);
  void UpdatesOn();
  void UpdatesOff();
  void Rewind(bool& cancel);
  void Restore();
  // Left button pressed in the score at X (twips).
  void Preview(double xTwips);

  // False after a status update that only painted again the step it painted at the previous
  // update, on the same page: the picture on screen needs no refresh for it. True after every
  // other reaction.
  bool PictureChanged() const { return pictureChanged_; }
  // The step the last status update painted green, and the first visible step it painted it on
  // (-1 when none since the last other reaction).
  int32_t GreenStep() const { return greenStep_; }
  int32_t GreenFirst() const { return greenFirst_; }

 private:
  // Forgets the last green step, so that the next status update counts as a change.
  void ForgetGreenStep();

  EditorView& view_;
  int32_t greenStep_ = -1;
  int32_t greenFirst_ = -1;
  bool pictureChanged_ = true;
};

}  // namespace cantorelle
