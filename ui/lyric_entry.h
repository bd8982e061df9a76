#pragma once

#include "ui/editor_view.h"

namespace cantorelle {

// Add Lyric (Command1, also Enter in Text1) and Clear Lyric (Command2).
class LyricEntry {
 public:
  explicit LyricEntry(EditorView& view) : view_(view) {}
  void AddLyric();
  void ClearLyric();
  // Add Lyric moves the cursor to the melody track's next note start instead of one step on
  // (Options > Enter Moves to Next Note); one step on where the melody has no later note.
  void SetMovesToNextNote(bool moves) { movesToNextNote_ = moves; }
  bool MovesToNextNote() const { return movesToNextNote_; }

 private:
  int32_t StepAfter(int32_t step) const;

  EditorView& view_;
  bool movesToNextNote_ = false;
};

}  // namespace cantorelle
