#pragma once

#include <QString>

#include <vector>

#include "model/error.h"
#include "model/result.h"

namespace cantorelle {

// Finds a font file shipped by the system's font packages, such as
// "fonts/truetype/noto/NotoMusic-Regular.ttf": first in the folder named by the environment
// variable CANTORELLE_FONT_DIR (by file name alone), then under the system's data folders
// (XDG_DATA_DIRS, usually /usr/local/share and /usr/share). Its path, or, when it is nowhere,
// an error naming the file and its package.
Result<QString> LocateFontFile(const QString& relativePath, const char* package);

// Loads the font file into the application's font database once and returns its family name,
// or the error of a file missing or unreadable (the same on every call).
Result<QString> LoadFontFamily(const QString& relativePath, const char* package);

// LoadFontFamily's family, or an empty string where it failed: for the drawing code, which
// falls back on a family of its own and leaves telling the user to CheckProgramFonts.
QString LoadApplicationFont(const QString& relativePath, const char* package);

// Liberation Sans, which stands for "Arial".
inline constexpr const char* kLiberationSansFile =
    "fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Loads the fonts the page and the lyric box are drawn with, Liberation Sans and the music
// font, and gives the errors of those missing or unusable, for the caller to tell the user.
std::vector<Error> CheckProgramFonts();

}  // namespace cantorelle
