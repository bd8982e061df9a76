#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace cantorelle {

// Runs `work` on a worker thread while the window thread's event loop goes on, so the window
// keeps painting. Input to the window is held back meanwhile; should the work take longer than
// half a second, a progress dialog with Cancel shows `label` (at once when the caller knows the
// work is long: showAtOnce). True once the work has finished; false when the user cancelled: the
// work then runs to its end unseen and whatever it produces must live in state the closure owns,
// for the caller drops it.
bool RunWithProgress(QWidget* window, const QString& label, std::function<void()> work,
                     bool showAtOnce = false);
// True while a RunWithProgress runs on the window thread: what the window still receives meanwhile
// (a file dropped on it) must not start another load inside it.
bool WorkInProgress();

}  // namespace cantorelle
