#pragma once

// The texts of an imported song as the file holds them, before they are decoded: a caller can
// decode them again in another encoding without reading the file again.

#include <cstdint>
#include <string>
#include <vector>

namespace cantorelle::songimport {

// One syllable: its karaoke marker ('/' new line, '\\' new paragraph, 0 none), taken from the
// raw bytes, and the rest of its bytes, undecoded.
struct RawSyllable {
  char Marker = 0;
  std::string Bytes;
  int32_t Tick = 0;  // the tick of its event
};

// The syllables of one step, in file order, each kept at its own tick (LyricGrid::Timed).
struct RawStep {
  int32_t Step = 0;
  std::vector<RawSyllable> Syllables;
};

// One singer of a duet the file holds (songimport/lyric_choice's ChooseSingers): the raw name
// of their track (bytes, undecoded) and their syllables.
struct RawSinger {
  int32_t Track = 0;
  std::string Name;
  std::vector<RawStep> Steps;
  // The colour and melody track (of the song's note tracks, 1-based) that this editor's
  // karaoke files give a singer in the first text of their track ("@Scolour=#rrggbb;melody=T");
  // Looked is false for none.
  bool Looked = false;
  uint32_t Colour = 0;
  int32_t MelodyTrack = 0;
};

struct ImportedTexts {
  std::vector<RawStep> Steps;         // ascending steps
  std::vector<RawSinger> Singers;     // two to four for a duet; empty otherwise
  std::vector<std::string> SongInfo;  // the "@T" lines without "@T", at most 3
  std::vector<std::string> FileInfo;  // the "@I" lines without "@I", at most 2
};

}  // namespace cantorelle::songimport
