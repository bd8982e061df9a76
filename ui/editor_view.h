#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/sequencer.h"
#include "edit/song_document.h"
#include "model/song.h"
#include "score/score_context.h"

namespace cantorelle {

// The six forms of the page repaint.
enum class RepaintForm { Full, Scroll, Restore, Plain, TrackBox, NotesOnly };

// What the playback and lyric-entry handlers use of the main window. The main window implements
// it; tests implement it over the recording surface and the scripted sequencer.
class EditorView {
 public:
  virtual ~EditorView() = default;
  // The open song as a document: every change of its lyrics or information lines goes through
  // its Apply, so that it is one step of the Edit menu's Undo.
  virtual SongDocument& Document() = 0;
  const Song& CurrentSong() { return Document().CurrentSong(); }
  virtual Sequencer& Device() = 0;
  virtual Surface& Picture() = 0;
  // The context the drawing passes run in (the document's song for drawing, picture, sequencer,
  // track boxes, scroll bar).
  virtual ScoreContext Score() = 0;
  // HScroll1's value. Setting a different value runs the scroll-form repaint.
  virtual int32_t FirstVisibleStep() const = 0;
  virtual void SetFirstVisibleStep(int32_t step) = 0;
  // Text1, the lyric box (UTF-8).
  virtual std::string LyricBoxText() const = 0;
  virtual void SetLyricBoxText(std::string_view text) = 0;
  virtual void PageRepaint(RepaintForm form) = 0;
  // Puts what was drawn on the picture on screen now, before a wait that holds the window
  // thread (the preview's two steps), instead of at the next turn of the event loop.
  virtual void ShowPictureNow() = 0;
  // A warning message box (exclamation icon, OK, title "Cantorelle Creator").
  virtual void ShowWarning(std::string_view message) = 0;
  // The singer (zero-based) whose lane Add Lyric and Clear Lyric write and the lyric box shows.
  virtual int32_t CurrentSinger() const { return 0; }
};

}  // namespace cantorelle
