#pragma once

// The classic page: the tests of the window's drawing compare prints and pixels with the page as
// it is drawn without the View menu's drawing aids, so they switch them off (and Hide Drum
// Tracks) for their window, leaving the settings as they are.

#include <QAction>
#include <QSignalBlocker>

#include "ui/main_window.h"

namespace cantorelle::testing {

inline void UseClassicPage(MainWindow& window) {
  for (const char* name : {"LedgerLines", "LyricsBelowNotes", "HighlightMelody", "BarLines",
                           "CursorBand", "FitSyllables", "HideDrumTracks"}) {
    if (auto* action = window.findChild<QAction*>(QLatin1String(name))) {
      const QSignalBlocker quiet(action);
      action->setChecked(false);
    }
  }
  window.SetDrawingAids(DrawingAids{});
  window.SetHidesDrumTracks(false);
}

}  // namespace cantorelle::testing
