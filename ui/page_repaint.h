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
// red when first <= Current <= first + PageSteps - 2.
void RunPageRepaint(EditorView& view, RepaintForm form);

// The lyric of step s, or empty when s is not an index of the grid.
const std::string& LyricAt(const Song& song, int64_t step);

}  // namespace cantorelle
