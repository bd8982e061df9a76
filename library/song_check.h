#pragma once

// The check of one song of a library: the file read through the import, as File > Import Song
// reads it, and what a karaoke host wants to know about it: whether it reads, what was repaired,
// the encoding of its texts, its lyrics and how they sit on the melody, and the problems found,
// each as a code with a message. Duplicates are found across the whole run (MarkDuplicates).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "library/song_files.h"

namespace cantorelle::library {

// The codes of the problems, as the report lists them.
inline constexpr const char* kUnreadable = "unreadable";
inline constexpr const char* kRepaired = "repaired";
inline constexpr const char* kUndefinedBytes = "undefined-bytes";
inline constexpr const char* kNoLyrics = "no-lyrics";
inline constexpr const char* kInfoOnly = "info-only";
inline constexpr const char* kOffNotes = "lyrics-off-notes";
inline constexpr const char* kEmptySyllables = "empty-syllables";
inline constexpr const char* kLongParagraph = "long-paragraph";
inline constexpr const char* kDuplicate = "duplicate";
inline constexpr const char* kSameSong = "same-song";

// Lyrics on note starts of the melody (the track whose note starts hold the most syllables):
// below this share the lyrics are reported off the notes.
inline constexpr double kOnNotesShareWanted = 0.8;
// A paragraph of more lines than this is reported: a karaoke screen shows four.
inline constexpr int kParagraphLinesShown = 4;

struct Problem {
  std::string Code;
  std::string Message;
  bool operator==(const Problem&) const = default;
};

// What the check found in one file. Everything but the duplicates is a function of the file's
// bytes, so that a cached result stands for the file as long as it is unchanged.
struct SongCheck {
  std::string Path;
  uint64_t Size = 0;
  int64_t ModifiedNs = 0;
  uint64_t ContentHash = 0;  // of the file's bytes (exact duplicates share it)
  uint64_t NotesHash = 0;    // of the notes alone, any texts (same-song duplicates share it)
  bool Readable = false;
  std::string Title;
  std::string Artist;
  int32_t Tracks = 0;
  int64_t Notes = 0;
  int64_t Lyrics = 0;       // syllables
  double OnNotesShare = 0;  // of the syllables, those on a note start of the melody track
  std::string Encoding;     // of the texts; empty for an unreadable file
  std::vector<Problem> Problems;
  bool operator==(const SongCheck&) const = default;
};

// Checks the song file whose bytes are given (the file's stamp from the listing).
SongCheck CheckSong(const SongFile& file, std::span<const uint8_t> bytes);

// Adds the duplicate problems to checks (sorted by path): a file with the same bytes as an
// earlier one is an exact duplicate of it; a readable file with notes, with the same notes as an
// earlier one but other bytes, is the same song. Earlier runs' duplicate problems are replaced.
void MarkDuplicates(std::vector<SongCheck>& checks);

bool HasProblem(const SongCheck& check, const std::string& code);

}  // namespace cantorelle::library
