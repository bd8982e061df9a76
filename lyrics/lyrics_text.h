#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// The lyrics text that a user pastes, in UTF-8:
//  - words are separated by spaces (or tabs); a line break ends a line; one or more blank lines
//    end a paragraph;
//  - "-" inside a word separates its syllables and is not stored ("beau-ti-ful": "beau", "ti",
//    "ful"); "--" is a hyphen that stays with the syllable before it and separates there
//    ("well--known": "well-", "known");
//  - "_" standing alone as a word holds the previous syllable over one more note, which then
//    gets no syllable of its own;
//  - "~" between two words joins them into one syllable sung on one note, stored with a space
//    ("ria~in": "ria in"), as engravers write an elision;
//  - each stored syllable carries the marks that karaoke players read: one space in front of a
//    word that is not the first of its line, "/" in front of the first syllable of a line that
//    is not the first, "\" in front of the first syllable of a paragraph that is not the first.

// The 8-bit text of the file that the lyrics go into: the check whether it can hold a
// character (one UTF-8 sequence), and its name for messages.
struct FileTextEncoding {
  std::string_view Name;
  bool (*CanHold)(std::string_view character) = nullptr;
};

// The text of karaoke files today: windows-1252 (model/text_codec.h).
FileTextEncoding Windows1252Text();

// What the text says of one item, for the flow's alignment: where the lines, paragraphs and
// words begin and end.
struct ItemRole {
  bool LineStart = false;       // the first syllable of a line (of the text's first line too)
  bool ParagraphStart = false;  // the first syllable of a paragraph after the first
  bool WordEnd = false;         // the last syllable of its word
  bool Hold = false;            // "_": the item holds the syllable before over one more note
};

// The parsed text: the items to lay onto successive melody notes, in order. A non-empty item
// is a syllable with its marks; an empty item is a held note ("_"). Roles[i] describes Items[i].
struct LyricsText {
  std::vector<std::string> Items;
  std::vector<ItemRole> Roles;
  int32_t SyllableCount = 0;  // the non-empty items
};

// Parses and checks the text before anything is stored. A syllable that the karaoke reader
// would take for a tag instead of a lyric (one beginning with "@", or holding "@T", "@L" or
// "@W"), one beginning with "/" or "\" (which a player takes for a line or paragraph mark: the
// text's own line breaks make those), a character that `encoding` cannot hold, or bytes that
// are not UTF-8 give a failure whose message names the line (one-based) and the word.
Result<LyricsText> ParseLyricsText(std::string_view text, const FileTextEncoding& encoding);

// Why a lyric (a stored syllable, with its marks) cannot be stored, or empty when it can:
// karaoke players read a text beginning with "@" as information, not as a lyric, so it would
// be lost at the next load. The lyric box, the lyrics file and the tap text ask this too.
std::string UnstorableLyricReason(std::string_view lyric);

}  // namespace cantorelle
