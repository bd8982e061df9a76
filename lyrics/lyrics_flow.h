#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lyrics/lyric_changes.h"
#include "lyrics/lyrics_text.h"
#include "lyrics/melody_track.h"
#include "model/song.h"

namespace cantorelle {

// Syllables that did not find a note yet, in the order they are to be placed.
using WaitingSyllables = std::vector<std::string>;

struct LyricsFlow {
  LyricChangeSet Changes;
  WaitingSyllables Waiting;   // the syllables beyond the last note
  int32_t SyllableCount = 0;  // of the text
  int32_t NoteCount = 0;      // melody note starts at and after the start step
  int32_t StartStep = 0;
};

// Flows the text onto the melody: the lyrics from startStep on are cleared, and the text's items
// go onto the melody's note starts from startStep on, one each (a held note, "_", takes a note
// and leaves it without a lyric). The syllables left when the notes run out wait, in order.
// melodySteps: ascending distinct steps (MelodySteps); steps outside the grid are not used.
LyricsFlow FlowLyrics(const LyricGrid& lyrics, std::span<const int32_t> melodySteps,
                      int32_t startStep, const LyricsText& text);

// How the flow lays the syllables: aligned to the phrases of the melody (melismas and fills
// found where the text and the music say so), or strictly one syllable a note start.
enum class FlowRule { Aligned, OneSyllablePerNote };

// Flows the text onto the melody's note starts (MelodyNotes) from startStep on, as the rule
// says: the lyrics from startStep on are cleared, the first item takes the first note start
// there, and the items follow in order, never two on one note start (see AlignSyllables). The
// syllables that do not fit wait, in order. division: the song's ticks per quarter note.
LyricsFlow FlowLyrics(const LyricGrid& lyrics, std::span<const MelodyNote> melody, int32_t division,
                      int32_t startStep, const LyricsText& text, FlowRule rule);

// The lyrics of the grid from step `from` on, then the waiting syllables, as a text to flow
// again: each lyric one item as it is stored, its roles read from the marks it carries ("/" a
// line, "\\" a paragraph, a leading space a new word).
LyricsText TextOfLyrics(const LyricGrid& lyrics, int32_t from, const WaitingSyllables& waiting);

// The live line of the import: "212 syllables for 230 notes from step 16 on".
std::string FlowSummary(const LyricsFlow& flow);

// The reflow commands. The lyrics from the cursor on are a sequence laid on positions: the
// melody's note starts at and after the cursor, the cursor's step, and the steps of lyrics that
// lie off the melody's notes (placed by hand or by tapping). A lyric off the melody keeps its
// place as a position: the sequence moves along the positions, so the syllables keep their
// order, and melody notes without a lyric (held notes) stay without one.
struct LyricsReflow {
  LyricChangeSet Changes;
  // Insert: the last lyric when it is pushed past the last position. Never lost: it goes at the
  // front of the waiting syllables.
  std::optional<std::string> PushedOut;
};

// Insert Syllable Here: the lyrics at and after the cursor move one position later, the
// cursor's step gets `text`.
LyricsReflow InsertSyllable(const LyricGrid& lyrics, std::span<const int32_t> melodySteps,
                            int32_t cursor, const std::string& text);

// Delete Syllable Here: the cursor's lyric goes, the later ones move one position earlier (onto
// the cursor's step first). The waiting syllables stay waiting.
LyricsReflow DeleteSyllable(const LyricGrid& lyrics, std::span<const int32_t> melodySteps,
                            int32_t cursor);

}  // namespace cantorelle
