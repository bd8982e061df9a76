#pragma once

// Import of any Standard MIDI File (format 0 or 1), damaged or not, with its lyrics in any
// listed code page: the file is rebuilt as a format-1 file of the shape the editor loads (a
// conductor track, then the note tracks), and those bytes are loaded as a .MID file is.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"
#include "model/song.h"
#include "songimport/encoding_guess.h"
#include "songimport/imported_texts.h"
#include "songimport/ultrastar_import.h"

namespace cantorelle::songimport {

struct ImportedSong {
  // The song as LoadMidiFile reads the rebuilt file, which is its SourceBytes; the lyric grid
  // and the information lines hold the texts decoded in Encoding, which is also its
  // TextEncoding. SourceIsKar is false.
  Song Loaded;
  std::string Encoding;           // the listed name of the encoding the texts were decoded in
  bool EncodingDetected = false;  // Encoding was found by looking at the texts
  GuessCertainty Certainty = GuessCertainty::Unsure;  // how sure the found one is
  // Where the texts hold bytes that Encoding does not define, as a note for the user; empty
  // when there are none. Such a byte reads as U+FFFD and is saved back as it was.
  std::string UndefinedBytes;
  ImportedTexts Texts;  // the texts undecoded, for decoding again in another encoding
  // What was repaired in a damaged file, one message each; empty for a sound file.
  std::vector<std::string> Repairs;
  // What the import changed in a sound file's shape: joined steps, moved notes, tracks the
  // score does not show, where the lyrics came from.
  std::vector<std::string> Remarks;
  // A duet made elsewhere (Texts.Singers): its singers open as the song's singers, each with
  // their lane; otherwise (the user's choice) their lyrics open merged in one lane.
  bool AsSingers = true;
  // The names of the singers the import offers (two to four), as singers or merged; empty
  // when the file is no duet.
  std::vector<std::string> SingerNames;
  // The UltraStar text whose parts are the lyrics (ImportSongText), and its name as shown.
  std::optional<UltraStarFile> SongText;
  std::string SongTextPath;
};

// Puts the syllables of the UltraStar text (bytes of the file at path) onto the imported song
// in place of its own lyrics: a duet's parts each onto a singer's lane. Returns the remarks it
// added to the song's; fails with a message naming the file, and leaves the song as it was.
Result<std::vector<std::string>> ImportSongText(ImportedSong& song, std::span<const uint8_t> bytes,
                                                std::string_view path);

// Imports the bytes of the file at path (the name as the user chose it, shown in messages).
// encoding, when given, is the encoding to read the texts in (a name that ListedEncoding
// knows); otherwise it is found from the texts. Total: any bytes give a song or a message.
Result<ImportedSong> ImportSong(std::span<const uint8_t> bytes, std::string_view path,
                                std::optional<std::string_view> encoding = std::nullopt);

// Opens a duet's singers as singers (true) or their lyrics merged in one lane (false).
void ImportAsSingers(ImportedSong& song, bool asSingers);

// Decodes the song's texts again in another listed encoding: the lyric grid, the information
// lines and the song's TextEncoding are replaced. False (and nothing changed) for an encoding not
// listed.
bool DecodeTexts(ImportedSong& song, std::string_view encoding);

}  // namespace cantorelle::songimport
