#pragma once

// The song of an export, loaded as its options say: as Load MID File, as Load KAR File, or
// through the import of other tools' files (whose SourceBytes are the format-1 file the import
// builds, which the tempo map is read from).

#include <cstdint>
#include <vector>

#include "cli/command_line.h"
#include "edit/song_load.h"

namespace cantorelle {

Result<Song, LoadFailure> LoadForExport(std::vector<uint8_t> bytes, const ExportOptions& options);

}  // namespace cantorelle
