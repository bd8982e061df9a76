#pragma once

#include <QString>

namespace cantorelle {

// Finds a font file shipped by the system's font packages, such as
// "fonts/truetype/noto/NotoMusic-Regular.ttf": first in the folder named by the environment
// variable CANTORELLE_FONT_DIR (by file name alone), then under the system's data folders
// (XDG_DATA_DIRS, usually /usr/local/share and /usr/share). Returns an empty string, after a
// message on stderr naming the file and its package, when it is nowhere.
QString LocateFontFile(const QString& relativePath, const char* package);

// Loads the font file into the application's font database once and returns its family name,
// or an empty string (with a message on stderr) when the file is missing or unreadable.
QString LoadApplicationFont(const QString& relativePath, const char* package);

}  // namespace cantorelle
