#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/lyric_events.h"

namespace cantorelle {

// The lines and paragraphs of a karaoke file as a player shows them. In the lyric texts of a
// karaoke file a syllable that begins with "/" starts a new line and one that begins with "\"
// starts a new paragraph (the player clears the screen); the marker character itself is never
// shown. A text that holds nothing but its marker still breaks the line, and the break takes
// effect at the next syllable that has something to show.

struct KaraokeSyllable {
  int32_t Step = 0;
  std::string Text;   // UTF-8, the marker removed; never empty
  int64_t Tick = -1;  // the tick of its lyric event; -1 for a grid's lyric, at its step's start

  bool operator==(const KaraokeSyllable&) const = default;
};

struct KaraokeLine {
  std::vector<KaraokeSyllable> Syllables;  // never empty

  bool operator==(const KaraokeLine&) const = default;
};

struct KaraokeParagraph {
  std::vector<KaraokeLine> Lines;  // never empty

  bool operator==(const KaraokeParagraph&) const = default;
};

struct KaraokeLines {
  std::vector<KaraokeParagraph> Paragraphs;

  bool Empty() const { return Paragraphs.empty(); }
  // Every line of the song in order, paragraph after paragraph.
  std::vector<const KaraokeLine*> AllLines() const;
  // The number of syllables in the whole song.
  std::size_t SyllableCount() const;
};

// The lines of a lyric grid (the text of each step, empty = no lyric).
KaraokeLines MakeKaraokeLines(const std::vector<std::string>& lyrics);

// The lines of the song's lyric events (model/lyric_events.h), each syllable with its tick.
KaraokeLines KaraokeLinesOf(std::span<const LyricEvent> events);

}  // namespace cantorelle
