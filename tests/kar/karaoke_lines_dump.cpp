// Writes a small karaoke file with line and paragraph markers, and beside it the karaoke lines
// that the editor makes of the same lyrics, for karaoke_lines_by_mido.py to compare with the
// lines an independent reader finds in the file.
//
// Usage: karaoke_lines_dump OUT.kar OUT_LINES.txt
// The lines file holds one syllable a line: "P" (first of a paragraph), "L" (first of a line)
// or "S", a tab, the tick of the syllable in the file, a tab, the shown text in UTF-8.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kar/kar_writer.h"
#include "kar/karaoke_lines.h"
#include "model/song.h"
#include "tests/support/smf_builder.h"

namespace {

using namespace cantorelle;
using namespace cantorelle::testing;

constexpr int kDivision = 98;  // no multiple of 4: lyric ticks truncate

std::vector<std::string> Lyrics() {
  std::vector<std::string> grid(40);
  const std::pair<int, const char*> texts[] = {
      {0, "\\Twin"},
      {1, "kle "},
      {2, "twin"},
      {3, "kle "},
      {5, "/lit"},
      {6, "tle "},
      {7, "star"},
      {10, "\\"},
      {12, "How "},
      {13, "I "},
      {14, "won"},
      {15, "der "},
      {17, "/"},
      {18, "/"},
      {19, "what "},
      {20, "you "},
      {22, "\\caf\xC3\xA9 "},
      {23, "/\xE2\x82\xAC "},
      {24, "a/b"},
      {30, "/\\x"},
  };
  for (const auto& [step, text] : texts) {
    grid[static_cast<std::size_t>(step)] = text;
  }
  return grid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT.kar OUT_LINES.txt\n", argv[0]);
    return 2;
  }
  Song song;
  song.Division = kDivision;
  // The note track lasts to tick 956, step 39: the grid of 40 steps is the song's whole grid, as
  // the writer checks when it reads its bytes back.
  song.SourceBytes =
      MidiFile({Conductor(400), TrackChunk(Track().NoteOn(0, 0, 60).NoteOff(392, 0, 60).End(564))},
               kDivision);
  song.Lyrics.Text = Lyrics();
  song.SongInfoLines = {"Title", "Artist", ""};
  Result<KarSaveOutput> saved = SaveKarFile(SaveInputOf(song));
  if (!saved) {
    std::fprintf(stderr, "save failed: %s\n", saved.Message().c_str());
    return 1;
  }
  std::ofstream kar(argv[1], std::ios::binary);
  kar.write(reinterpret_cast<const char*>(saved->Bytes.data()),
            static_cast<std::streamsize>(saved->Bytes.size()));
  std::ofstream out(argv[2], std::ios::binary);
  for (const KaraokeParagraph& paragraph : MakeKaraokeLines(song.Lyrics.Text).Paragraphs) {
    for (std::size_t l = 0; l < paragraph.Lines.size(); ++l) {
      const auto& syllables = paragraph.Lines[l].Syllables;
      for (std::size_t s = 0; s < syllables.size(); ++s) {
        const char* kind = s > 0 ? "S" : (l == 0 ? "P" : "L");
        out << kind << '\t' << StepStartTick(kDivision, syllables[s].Step) << '\t'
            << syllables[s].Text << '\n';
      }
    }
  }
  return kar && out ? 0 : 1;
}
