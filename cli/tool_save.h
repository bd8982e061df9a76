#pragma once

#include <string>

#include "edit/song_save.h"
#include "model/result.h"

namespace cantorelle {

// The tool's way through the one save path: the file written atomically by the file store, and
// each "Uh oh." of the karaoke writer printed as a line of its own. `writing` tells whether the
// bytes reached the file store, whose messages name the file themselves; before that, the
// failure is the writer's refusal of the song.
Result<Done> SaveFromTool(SongDocument& document, const std::string& target, bool& writing,
                          const SaveChoices& choices = {});

}  // namespace cantorelle
