#pragma once

#include <QIcon>

namespace cantorelle {

// The program's icon, drawn in code: a sixteenth-note column on a staff, with the edit cursor's
// light red and a lyric bar beneath.
QIcon AppIcon();

}  // namespace cantorelle
