#pragma once

// What the karaoke preview window reads from the editor that drives it: the lyric grid (each
// singer's, in a song of several), the song title and tempo map, where the song is, and a revision
// number that changes whenever the lyrics, the title or the tempo map change, so that the window
// rebuilds its lines only then.

#include <cstdint>
#include <string>
#include <vector>

#include "kar/karaoke_lines.h"
#include "kar/karaoke_preview_state.h"
#include "model/tempo_map.h"

namespace cantorelle {

class KaraokePreviewSource {
 public:
  virtual ~KaraokePreviewSource() = default;
  virtual uint64_t Revision() const = 0;
  virtual const std::vector<std::string>& LyricTexts() const = 0;  // step -> text, UTF-8
  virtual std::string Title() const = 0;                           // first song information line
  virtual const TempoMap& Tempo() const = 0;
  virtual PreviewPosition Position() const = 0;
  // Every singer's lane with their colour, the first singer's first (kar/karaoke_lines.h); a
  // song of one singer has the one lane of LyricTexts.
  virtual std::vector<KaraokeLane> Lanes() const { return {KaraokeLane{&LyricTexts(), 0}}; }
};

}  // namespace cantorelle
