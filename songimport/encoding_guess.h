#pragma once

// The text encoding of an imported file's texts.

#include <string_view>

#include "songimport/imported_texts.h"

namespace cantorelle::songimport {

// The listed encoding (TextEncodings of model/text_codec.h) for a code page that uchardet
// names: the listed one itself, or the listed one of the same script (MAC-CYRILLIC, IBM866 and
// IBM855 are read as windows-1251, EUC-JP as Shift_JIS, ...). windows-1252 for an answer of no
// listed script, or none.
std::string_view ListedForDetected(std::string_view detected);

// UTF-8 when every text is valid UTF-8 (texts of plain ASCII are); otherwise the code page that
// uchardet finds over all texts joined, as ListedForDetected gives it.
std::string_view GuessEncoding(const ImportedTexts& texts);

}  // namespace cantorelle::songimport
