#pragma once

// The pure part of the one save path: the bytes of the .KAR file for the open song, and the
// document marked saved once the caller has written them. Writing the file (atomically, beside
// the target) is the caller's.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "edit/song_document.h"
#include "kar/kar_writer.h"
#include "model/error.h"
#include "model/result.h"

namespace cantorelle {

// The message when Save or Save As is asked for before a song was loaded.
inline constexpr const char* kNoSongToSaveMessage =
    "There is no song to save. Load a MIDI or karaoke file first.";

// What Save As chooses for the file beside the song itself: the encoding of its texts (a listed
// name of TextEncodings, model/text_codec.h) and whether it also carries a track of lyric
// events. What is left unset is as the song has it (Song::TextEncoding, WritesLyricEvents).
struct SaveChoices {
  std::optional<std::string> TextEncoding;
  std::optional<bool> LyricEvents;
};

// The text encodings that Save As offers for the song, in order: windows-1252 (what every
// karaoke player reads), the song's own when it is another (an imported file's), and UTF-8.
std::vector<std::string> SaveAsEncodings(const Song& song);

// The bytes of the .KAR file for the document's song (the writer's checks included) and the
// count of "Uh oh." messages that the writer asks for. A document without a song fails with
// kNoSongToSaveMessage; a song the writer refuses, with the writer's message (unexplained when
// it has none).
Result<KarSaveOutput> SaveBytes(const SongDocument& document, const SaveChoices& choices = {});

// Writes bytes to path, or says why it could not: the edge's atomic file write.
using FileWriter =
    std::function<Result<Done>(const std::string& path, std::span<const uint8_t> bytes)>;

// Builds the bytes, lets write store them at path and, once it has, marks the document saved
// at path; the song then keeps the choices for its next saves. The count of "Uh oh." messages
// goes to uhOhs before the write runs, so that a caller that shows them does so first. On
// failure the document is as it was.
Result<Done> SaveDocument(SongDocument& document, const std::string& path, const FileWriter& write,
                          const std::function<void(int uhOhCount)>& uhOhs = {},
                          const SaveChoices& choices = {});

}  // namespace cantorelle
