#pragma once

#include "ui/editor_view.h"

namespace cantorelle {

// Add Lyric (Command1, also Enter in Text1) and Clear Lyric (Command2).
class LyricEntry {
 public:
  explicit LyricEntry(EditorView& view) : view_(view) {}
  void AddLyric();
  void ClearLyric();

 private:
  EditorView& view_;
};

}  // namespace cantorelle
