#pragma once

#include <QMenu>
#include <QString>
#include <cstdint>
#include <functional>

#include "lyrics/melody_track.h"
#include "model/song.h"

namespace cantorelle {

// One track as the Melody Track choices show it: "Track 2: Vocals (118 notes)", or
// "Track 3 (1 note)" for a track without a name.
QString MelodyTrackLabel(const MelodyTrackChoice& choice);

// Fills the Lyrics > Melody Track menu: its old entries go, and each track of the song gets one
// checkable entry, the entries exclusive, the one of `current` (one-based) checked. Choosing an
// entry calls `chosen` with its track number. A song without tracks gets one greyed entry.
void FillMelodyTrackMenu(QMenu* menu, const Song& song, int32_t current,
                         std::function<void(int32_t track)> chosen);

}  // namespace cantorelle
