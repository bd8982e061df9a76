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

// How sure a guess of the encoding is: certain for texts that are plain ASCII or well-formed
// UTF-8; likely when uchardet named a listed code page that defines every byte of the texts;
// otherwise unsure (uchardet named a code page of the script outside the list, or none, or the
// texts hold bytes no code page of the script defines).
enum class GuessCertainty : uint8_t { Certain, Likely, Unsure };

// "certain", "likely", "unsure".
std::string_view CertaintyName(GuessCertainty certainty);

struct EncodingGuess {
  std::string_view Encoding;  // a listed name
  GuessCertainty Certainty = GuessCertainty::Unsure;
};

// UTF-8 when every text is valid UTF-8 (texts of plain ASCII are); otherwise the code page that
// uchardet finds over all texts joined, as ListedForDetected gives it, or, where that one leaves
// bytes of the texts undefined (or reads them as control characters), a listed code page of the
// same script that reads every byte as a character.
EncodingGuess GuessEncoding(const ImportedTexts& texts);

// The encoding itself when it reads every byte of the texts as a character (UnreadableBytes is
// 0); otherwise a listed code page that places the same script's letters alike and does
// (ISO-8859-7 gives way to windows-1253, which reads 0xAE as "®"); otherwise the encoding.
std::string_view PreferReadable(const ImportedTexts& texts, std::string_view encoding);

// The bytes of the texts that encoding does not define, and those it reads as C1 control
// characters (U+0080..U+009F), which no song's text holds.
int64_t UnreadableBytes(const ImportedTexts& texts, std::string_view encoding);

}  // namespace cantorelle::songimport
