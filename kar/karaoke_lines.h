#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/lyric_events.h"
#include "model/song.h"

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
  // The singers who sing the line, bit i for singer i (zero-based): the first singer alone in a
  // song of one singer; two bits or more for a line that singers sing together.
  uint32_t Singers = 1;

  bool operator==(const KaraokeLine&) const = default;
};

struct KaraokeParagraph {
  std::vector<KaraokeLine> Lines;  // never empty

  bool operator==(const KaraokeParagraph&) const = default;
};

struct KaraokeLines {
  std::vector<KaraokeParagraph> Paragraphs;
  // The colour (0xRRGGBB) of each singer, for the lines of a song of two or more singers; empty
  // for a song of one singer, whose lines show in the renderers' own colours.
  std::vector<uint32_t> SingerColours;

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

// The lines of a song of several singers: each singer's lane (lanes[i], its lines as one of the
// functions above made them) is broken into lines by its own markers; the lines of two or more
// singers with the same syllables on the same steps are one line sung together (their bits in
// Singers). The lines are in time order, except that lines overlapping in time (a group of
// lines each beginning before the ones before it have ended) are ordered by singer, the first
// singer's above, so that a renderer showing a line a row shows them on separate rows. A group
// begins a paragraph where its earliest line begins one in its lane by a paragraph marker (a
// lane's first line only when it is the song's first): a paragraph never clears the screen
// while another singer's line is still being sung. colours are the singers' (0xRRGGBB), one a
// lane. One lane gives its lines unchanged, without colours.
KaraokeLines JoinSingerLines(std::vector<KaraokeLines> lanes, std::vector<uint32_t> colours);

// One singer's lyric grid (step -> text, UTF-8) and colour (0xRRGGBB), as the karaoke
// renderers read a song's singers.
struct KaraokeLane {
  const std::vector<std::string>* Texts = nullptr;
  uint32_t Colour = 0;
};

// The song's lanes, the first singer's first: one lane for a song of one singer.
std::vector<KaraokeLane> SongLanes(const Song& song);

// The joined lines (JoinSingerLines) of lyric grids.
KaraokeLines MakeSingerLines(const std::vector<KaraokeLane>& lanes);

// The first singer of a line's Singers (zero-based).
int32_t FirstSinger(uint32_t singers);
// Two singers or more: a line sung together.
bool SungTogether(uint32_t singers);
// The colour a line shows in: its singer's, or kTogetherColour for a line sung together; none
// (nullopt) in the lines of a song of one singer.
std::optional<uint32_t> LineColour(const KaraokeLines& lines, const KaraokeLine& line);
// The first and last steps of a line's syllables.
int32_t FirstStep(const KaraokeLine& line);
int32_t LastStep(const KaraokeLine& line);

}  // namespace cantorelle
