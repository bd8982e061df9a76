#pragma once

#include "ui/editor_view.h"

namespace cantorelle {

// Redraws the score page from the first visible step in one of its six forms:
//   full       clear, staff, [song open:] notes, lyrics, cursor column
//   scroll     clear, staff, [song open:] pre-draw (when stopped), notes, lyrics, cursor column;
//              then the sequencer's From becomes the first visible step
//   restore    clear, staff, [song open:] pre-draw, notes, lyrics, cursor column; then From and
//              the lyric box
//   plain      clear, staff, [song open:] notes, lyrics
//   track-box  only while a song is open: clear, staff, notes, lyrics
//   notes-only clear, staff, notes
// Every form clears onto the page's ground (staves, bar lines). The cursor column is drawn light
// red when it stands on the page (CursorColumnOnPage).
void RunPageRepaint(EditorView& view, RepaintForm form);

// Whether the edit cursor's column at step is drawn on the page from first: the page's columns
// but its last (first..first + 12 on the page of 14 steps).
bool CursorColumnOnPage(int32_t first, int32_t step, int32_t pageSteps);

// The page turn while playing and the scroll bar's page: the page's steps less two, so that the
// step heard turns the page two steps before its end (12 on the page of 14).
int32_t PageTurnSteps(int32_t pageSteps);

// The lyric of step s, or empty when s is not an index of the grid: of the first singer's lane,
// or of the singer's (zero-based; empty for a singer the song does not have).
const std::string& LyricAt(const Song& song, int64_t step);
const std::string& LyricAt(const Song& song, int32_t singer, int64_t step);

}  // namespace cantorelle
