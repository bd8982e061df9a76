#pragma once

// One step of the undo history: what an edit changed, held so that applying and taking it back
// are the same exchange. The step keeps, for each lyric it touched, the text that is not in the
// song at the moment (the old text while the edit is applied, the new one while it is undone),
// and likewise the information lines; exchanging them with the song's applies or undoes it, in
// time proportional to the number of lyrics touched, whatever their length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "edit/edits.h"
#include "model/result.h"
#include "model/song.h"

namespace cantorelle {

// The part of the song an edit changes.
enum class EditTarget : uint8_t { Lyrics, FileInfo, SongInfo, Singers };

struct EditStep {
  std::string Caption;
  EditTarget Target = EditTarget::Lyrics;
  int32_t MergeId = 0;
  // Lyrics: the singer whose lane the step changes (zero-based).
  int32_t Singer = 0;
  // Lyrics: the steps touched, ascending and each once, and beside each the text not in the grid.
  std::vector<int32_t> Steps;
  std::vector<std::string> Texts;
  // The timed syllables (LyricGrid::Timed) of the steps touched that have them on the side not
  // in the grid: an edit drops a step's syllables, its undo brings them back.
  TimedSteps Timed;
  // Information lines: those not in the song (two for the file information, three for the song's).
  std::array<std::string, 3> Lines;
  // Singers: the singers and their lanes (Song::Singers, Song::Lyrics and Song::MoreLanes) not
  // in the song at the moment; the edit cursor stays the song's.
  std::vector<SingerPart> Parts;
  std::vector<LyricGrid> Lanes;
  // A bulk edit's waiting syllables: the list not in the document at the moment, exchanged with
  // the document's own (nullopt: the step leaves the list alone).
  std::optional<std::vector<std::string>> Waiting;
  // What the step costs the history: the texts it holds, before and after, and its bookkeeping.
  std::size_t Bytes = 0;
};

// The step that the edit makes of the song as it is, not applied yet: nullopt when the edit
// changes nothing; a failure (ErrorKind::Input) when it names a step outside the lyric grid, a
// singer the song does not have, or singers the song cannot have.
Result<std::optional<EditStep>> MakeEditStep(const Song& song, Edit edit);

// Applies the step, or takes it back when it is applied: both are the one exchange.
void ExchangeWithSong(EditStep& step, Song& song);

// Whether the information lines that the step holds equal those of the song: a step of typing
// that has come back to the lines it began with changes nothing.
bool LinesEqualSong(const EditStep& step, const Song& song);

// Recounts the step's Bytes; the song holds the other half of what it exchanges.
void CountBytes(EditStep& step, const Song& song);

}  // namespace cantorelle
