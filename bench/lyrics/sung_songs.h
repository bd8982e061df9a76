#pragma once

#include <string>
#include <vector>

#include "model/song.h"

namespace cantorelle::bench {

struct SungSong {
  std::string Name;
  cantorelle::Song Song;
};

// Songs made the way karaoke files are, to measure the flow and the melody pick on more than
// the few real files at hand: a sung line of words of one to three syllables, lines ending on a
// long note and a breath, paragraphs after a longer rest, a melisma now and then, and in some
// songs fills of the melody track between lines; beside it a chord track, a bass, drums on
// channel 10 and in some an arpeggio track. The track names vary: generic, all the same, none,
// or one naming the voice. After them, songs named "metred song N", written to a metre (3/4 or
// 4/4) with the cadences, anticipations, turns, lines running into the next without a pause and
// verses repeating their rhythm that sung songs have (see MakeMetredSong). The same songs every
// run.
std::vector<SungSong> MakeSungSongs();

}  // namespace cantorelle::bench
