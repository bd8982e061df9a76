#pragma once

// What every export starts from: the karaoke lines of the song with the time of each syllable.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kar/karaoke_lines.h"
#include "model/result.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

struct TimedSyllable {
  int32_t Step = 0;
  double Seconds = 0;
  std::string Text;  // the shown text, on one line
};

struct TimedLine {
  std::vector<TimedSyllable> Syllables;  // never empty
  bool StartsParagraph = false;
  // Who sings it, bit i for singer i (zero-based; kar/karaoke_lines.h): two bits or more for a
  // line that singers sing together.
  uint32_t Singers = 1;
};

// The lines of the song with their times, every singer's: a line is a singer's line as their
// lane breaks it, and the lines of two or more singers with the same syllables on the same
// steps are one line that they sing together. In time order, the first singer's first of lines
// that begin together. Fails with a message when no singer has lyrics.
Result<std::vector<TimedLine>> TimedLinesOf(const Song& song, const TempoMap& tempo);

// The lines of one singer (zero-based, in range) alone, as their lane breaks it; fails with a
// message when the singer has no lyrics.
Result<std::vector<TimedLine>> SingerTimedLinesOf(const Song& song, const TempoMap& tempo,
                                                  int32_t singer);

// A song information line (0 title, 1 artist) on one line, empty when it has no text.
std::string InfoLine(const Song& song, int index);

// The melody track of each singer, one-based track numbers (0 for none), that gives the
// exports' note ends and UltraStar's pitches. Made from one number, that is the first singer's
// and every other singer's is the one their part names (SingerPart::MelodyTrack), or none.
class SingerMelodies {
 public:
  // Implicit, so that an export of a song of one singer is given its one melody track.
  SingerMelodies(int32_t first = 0) : tracks_{first} {}
  explicit SingerMelodies(std::vector<int32_t> tracks) : tracks_(std::move(tracks)) {}

  int32_t Of(const Song& song, int32_t singer) const;

 private:
  std::vector<int32_t> tracks_;
};

}  // namespace cantorelle::exports
