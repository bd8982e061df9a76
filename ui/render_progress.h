#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace cantorelle {

// Tells the progress dialog how far a render is (frames done of total) and asks whether to go
// on: false once the user pressed Cancel.
using RenderReport = std::function<bool(int64_t done, int64_t total)>;

// Runs a long render on a worker thread with a window-modal progress dialog that shows the
// frames done, the time left and Cancel, while the window keeps painting. Cancel asks the
// render to stop (its report returns false) and waits for it to end, so that whatever the
// render leaves behind (nothing, for an atomic write) is settled when this returns. True when
// the render ran to its end; false when the user cancelled. The count is of frames, or of
// tenths of a percent for a render that reports its share done.
enum class RenderCount { Frames, Permille };
bool RunRenderWithProgress(QWidget* window, const QString& label,
                           std::function<void(const RenderReport&)> render,
                           RenderCount count = RenderCount::Frames);

}  // namespace cantorelle
