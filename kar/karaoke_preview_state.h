#pragma once

// What the karaoke preview shows at a moment of the song: the lines of the current paragraph
// with each syllable's sung part, the next paragraph's first line dimmed once the current
// paragraph's last syllable is sung, and the song title above the first line before the first
// syllable. While the song is stopped it shows the line of the edit cursor with the cursor's
// syllable marked.
//
// In a song of several singers (kar/karaoke_lines.h, JoinSingerLines) each line carries its
// colour, and each singer's syllables fill in their own time: a syllable fills from its start
// to the start of the next syllable its singer sings. Stopped, the preview shows the cursor's
// line with the lines of other singers sung at the same time, each on its own row.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kar/karaoke_lines.h"
#include "model/tempo_map.h"

namespace cantorelle {

// Where the song is: playing at a position between steps, or stopped with the edit cursor on a
// step.
struct PreviewPosition {
  bool Playing = false;
  double Step = 0;         // while playing: the position in steps, fractional
  int32_t CursorStep = 0;  // while stopped: the edit cursor

  bool operator==(const PreviewPosition&) const = default;
};

struct PreviewSyllable {
  std::string Text;
  // How much of it is sung, 0 (none) to 1 (all): the current syllable fills over the time from
  // its start to the next syllable's start.
  double Sung = 0;
  bool Marked = false;  // the edit cursor's syllable, while stopped

  bool operator==(const PreviewSyllable&) const = default;
};

struct PreviewLine {
  std::vector<PreviewSyllable> Syllables;
  bool Dimmed = false;  // the next paragraph's first line, shown ahead
  // The colour its unsung syllables show in (0xRRGGBB) in a song of several singers: the
  // singer's, or the together colour; none in a song of one singer.
  std::optional<uint32_t> Colour;

  bool operator==(const PreviewLine&) const = default;
};

struct KaraokePreviewState {
  std::string Title;  // shown above the lines; empty when none is shown
  std::vector<PreviewLine> Lines;
  // The paragraph the lines belong to (the first before the first syllable): a paragraph keeps
  // one layout while it shows, stopped or playing.
  std::size_t Paragraph = 0;

  bool operator==(const KaraokePreviewState&) const = default;
};

// A syllable's fill lasts until the next syllable; the song's last syllable fills over one
// quarter note.
inline constexpr int32_t kLastSyllableSteps = 4;

KaraokePreviewState MakePreviewState(const KaraokeLines& lines, const TempoMap& tempo,
                                     const std::string& title, const PreviewPosition& position);

// The position playing at a time of the song, in steps: step s plus the fraction of the way from
// its first tick to the next step's, by the tempo map. A time at a step's start lies in that
// step whatever the rounding (within a billionth of a tick), so that a render's frame at a
// syllable's time shows the syllable begun.
PreviewPosition PlayingPositionAt(const TempoMap& tempo, double seconds);

}  // namespace cantorelle
