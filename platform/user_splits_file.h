#pragma once

// Where a user's own hyphenation splits are kept, one file a language, and their reading and
// writing. The folder is the application's data folder as Qt names it
// (QStandardPaths::AppDataLocation: $XDG_DATA_HOME, else ~/.local/share, then
// "Cantorelle/Cantorelle Creator"), found here without Qt so that the tool uses the same file.

#include <string>
#include <string_view>

#include "lyrics/hyphenation.h"
#include "model/result.h"

namespace cantorelle {

// ".../Cantorelle/Cantorelle Creator/hyphenation/de_DE.txt"; empty when neither XDG_DATA_HOME
// nor HOME is set.
std::string UserSplitsPath(std::string_view language);

// The splits of the file; none when it does not exist or cannot be read.
UserSplits ReadUserSplits(std::string_view language);

// Adds the splits to those of the file (a word split again takes its new split) and writes it
// atomically, making its folders; the message of a failure names the file.
Result<Done> RememberUserSplits(std::string_view language, const UserSplits& splits);

}  // namespace cantorelle
