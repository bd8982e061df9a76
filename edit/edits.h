#pragma once

// The typed edits of the open song. Every change of its lyrics or information lines is one of
// these, given to SongDocument::Apply, which records it as one undoable step.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lyrics/lyric_changes.h"
#include "model/song.h"

namespace cantorelle {

// Every lyric edit names the singer whose lane it changes (zero-based, model/singers.h): 0, the
// first singer, is the song's one lane when it has one singer.

// Add Lyric: stores the text at a step.
struct SetLyric {
  int32_t Step = 0;
  std::string Text;  // UTF-8
  int32_t Singer = 0;
};

// Clear Lyric: empties a step.
struct ClearLyric {
  int32_t Step = 0;
  int32_t Singer = 0;
};

// A syllable dragged to another step: From's lyric goes to To, which must be empty, and From is
// empty afterwards.
struct MoveLyric {
  int32_t From = 0;
  int32_t To = 0;
  int32_t Singer = 0;
};

// The lines of the File Info dialog. Consecutive edits with the same merge id other than 0 (the
// typing in one box) make one step; 0 never merges.
struct SetFileInfo {
  std::array<std::string, 2> Lines;
  int32_t MergeId = 0;
};

// The lines of the Song Info dialog, merged as the file information lines are.
struct SetSongInfo {
  std::array<std::string, 3> Lines;
  int32_t MergeId = 0;
};

// Many lyrics changed as one step (a change set of lyrics/lyric_changes.h, or any list of
// changes) under the caller's caption ("Import Lyrics", "Tap Sync",
// "Insert Syllable", ...). A step given twice takes the text given last. Waiting, when given,
// becomes the document's list of syllables waiting to be placed, in the same step: undoing the
// edit brings back the list it replaced.
struct SetLyrics {
  std::string Caption;
  std::vector<LyricChange> Changes;
  std::optional<std::vector<std::string>> Waiting = std::nullopt;
  int32_t Singer = 0;
};

// The Singers dialog: the song's singers become Parts (one to four), in order. Lanes gives, for
// each of them, the index (zero-based) of the singer now whose lane it takes, or -1 for a new,
// empty lane; a lane no one takes is dropped, and Undo brings it back. An empty Lanes keeps
// each lane by index.
struct SetSingers {
  std::vector<SingerPart> Parts;
  std::vector<int32_t> Lanes;
};

using Edit =
    std::variant<SetLyric, ClearLyric, MoveLyric, SetFileInfo, SetSongInfo, SetLyrics, SetSingers>;

// The caption of an edit, as the Edit menu shows it behind "Undo " and "Redo ".
inline constexpr const char* kAddLyricCaption = "Add Lyric";
inline constexpr const char* kClearLyricCaption = "Clear Lyric";
inline constexpr const char* kMoveLyricCaption = "Move Lyric";
inline constexpr const char* kFileInfoCaption = "File Info";
inline constexpr const char* kSongInfoCaption = "Song Info";
inline constexpr const char* kSingersCaption = "Singers";

}  // namespace cantorelle
