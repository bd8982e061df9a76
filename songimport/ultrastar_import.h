#pragma once

// UltraStar song texts, read to put their syllables onto a MIDI song: a solo file's onto the
// song's one lane, a duet's parts each onto the lane of a singer of its own.
//
// The text, line by line (UTF-8, with or without a byte-order mark; windows-1252 when it is not
// UTF-8, or the code page an "#ENCODING:" header names):
//   #KEY:VALUE        headers before the notes: #TITLE, #ARTIST, #BPM (a quarter of the beats a
//                     minute; a decimal comma is read as a point), #GAP (milliseconds of the
//                     audio before beat 0), #RELATIVE:YES, #P1: and #P2: (a duet's singers;
//                     older files write #DUETSINGERP1: and #DUETSINGERP2:), #ENCODING
//   T START LENGTH PITCH TEXT
//                     a note: T is ":" (normal), "*" (golden), "F" (freestyle), "R" or "G"
//                     (rap); START and LENGTH count beats; one space ends PITCH and the rest of
//                     the line is the syllable, a space at its end (or its start) marking where
//                     a word ends (or begins); "~" alone continues the syllable before
//   - BEAT [BEAT]     a line break (relative files: the second number moves the line's origin)
//   P1, P2, P3        the part the notes below belong to: the first singer, the second, both
//   E                 the end; anything after it is not read.
// A beat lies #GAP milliseconds plus BEAT × 15 / #BPM seconds into the song.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::songimport {

struct UltraStarNote {
  int64_t Beat = 0;  // absolute, also in a relative file
  int64_t Length = 0;
  int32_t Pitch = 0;       // semitones from C4
  std::string Text;        // UTF-8, as the file has it
  bool LineStart = false;  // the first note of the part or after a line break
};

struct UltraStarPart {
  std::string Name;  // empty when the file names no singer
  std::vector<UltraStarNote> Notes;
};

struct UltraStarFile {
  std::string Title;
  std::string Artist;
  double Bpm = 0;
  double GapMs = 0;
  std::string Encoding;  // the listed name the text was read in
  // One part for a solo file; two for a duet (notes of "P3" are in both).
  std::vector<UltraStarPart> Parts;
};

// Whether the bytes look like an UltraStar text rather than a MIDI file: its first character
// (after a byte-order mark and blank space) is "#".
bool LooksLikeUltraStar(std::span<const uint8_t> bytes);

// Reads the text of the file at path (named in messages as given). Total: any bytes give the
// file or a message naming the file, the line and the reason.
Result<UltraStarFile> ReadUltraStar(std::span<const uint8_t> bytes, std::string_view path);

// Puts the parts' syllables onto the song: each at the step its beat's time falls nearest to
// by the song's tempo map, at its own tick; a word's first syllable begins with a space, a
// line's first with "/" (the part's first with "\"); syllables of a part on one step are kept
// at their own ticks. A duet gives the song one singer a part, named by the file, each with the
// note track on whose note starts most of their syllables fall; a solo file fills the song's
// one lane. The song's lyrics (and singers) are replaced; its information lines take the title
// and the artist where they are empty. Returns remarks for the user (syllables left out behind
// the song's end); fails when no syllable lies in the song, and then leaves the song as it was.
Result<std::vector<std::string>> PlaceUltraStar(const UltraStarFile& file, const TempoMap& tempo,
                                                Song& song, std::string_view path);

}  // namespace cantorelle::songimport
