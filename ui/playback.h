#pragma once

#include <cstdint>

#include "ui/editor_view.h"

namespace cantorelle {

// The main window's reactions to the sequencer's notifications, and the left-press preview.
class Playback {
 public:
  explicit Playback(EditorView& view) : view_(view) {}
  void StatusUpdate();
  void UpdatesOn();
  void UpdatesOff();
  void Rewind(bool& cancel);
  void Restore();
  // Left button pressed in the score at X (twips).
  void Preview(double xTwips);

 private:
  EditorView& view_;
};

}  // namespace cantorelle
