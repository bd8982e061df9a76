#pragma once

#include <QWidget>

#include "platform/karaoke_video.h"

namespace cantorelle {

// The karaoke video's settings, asked before the file dialog: the picture size (1280 x 720 or
// 1920 x 1080), the frame rate (30 or 60 a second) and the background (the preview's dark one,
// or an image scaled to cover). The dialog starts from options and stores the choice there;
// false when cancelled (options unchanged).
bool AskVideoOptions(QWidget* parent, KaraokeVideoOptions& options);

}  // namespace cantorelle
