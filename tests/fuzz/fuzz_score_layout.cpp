// Any bytes that load as a song: laying out its pages is a pure function (equal songs and requests
// give equal layouts, whatever was laid out before), and every print lies on its page: glyphs in
// the page's columns, the lyric row between its classic height and the picture's bottom.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "model/midi_reader.h"
#include "score/bar_grid.h"
#include "score/page_layout.h"
#include "score/score_layout.h"

namespace {

using namespace cantorelle;

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

class AllShown : public TrackVisibility {
 public:
  int TrackBoxValue(int track) const override { return track % 3 == 0 ? 0 : 1; }
};

Song SongOf(const MidiLayer& layer) {
  Song song;
  song.TrackCount = layer.TrackCount;
  song.Division = layer.Division;
  song.Tracks = layer.Tracks;
  song.Length = layer.Length;
  song.Lyrics.Text.assign(static_cast<size_t>(layer.Length) + 1, "");
  for (size_t s = 0; s < song.Lyrics.Text.size(); s += 3)
    song.Lyrics.Text[s] = s % 2 == 0 ? "syllable" : "a";
  return song;
}

int32_t Width(std::string_view text) {
  return static_cast<int32_t>(text.size()) * 90;
}

std::vector<PageLayout> LayOutPages(const Song& song, const BarGrid& bars, int32_t first,
                                    int32_t steps, DrawingAids aids) {
  const AllShown boxes;
  const PageRequest page{song, boxes, first, steps, song.Length, 1, aids, &bars, Width};
  std::vector<PageLayout> pages{LayOutBarLines(page), LayOutPageNotes(page),
                                LayOutPageLyrics(page)};
  for (int64_t s = first; s < int64_t{first} + steps; s += 5)
    pages.push_back(LayOutColumn(page, s));
  const int32_t row = LyricRowY(page);
  Require(row >= kLyricRowY && row <= kPictureHeight);
  for (const PageLayout& laidOut : pages) {
    for (const PagePrint& print : laidOut.Prints) {
      if (print.Kind == PrintKind::Glyph)
        Require(print.X >= ColumnX(first, first) && print.X <= ColumnX(first + steps - 1, first));
      if (print.Kind == PrintKind::Lyric)
        Require(print.Y == row);
    }
  }
  return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto layer = LoadMidiFile(bytes, "fuzz.mid", false);
  if (!layer.Ok())
    return 0;
  Song song = SongOf(layer.Value());
  const BarGrid bars(song.Division, MeterChangesOf(ReadSongMeter(bytes).Bars.Changes()));
  const int32_t firsts[] = {0, song.Length / 2, std::max(song.Length - 3, 0)};
  for (const int32_t first : firsts) {
    for (const int32_t steps : {kStepsPerPage, 41}) {
      for (const DrawingAids aids : {DrawingAids{}, DrawingAids::AllOn()}) {
        const std::vector<PageLayout> once = LayOutPages(song, bars, first, steps, aids);
        // Another page laid out in between changes nothing of the next.
        LayOutPages(song, bars, std::max(first - 7, 0), steps, aids);
        const Song copy = song;
        Require(LayOutPages(copy, bars, first, steps, aids) == once);
      }
    }
  }
  song.OctaveShift = size > 0 ? static_cast<int8_t>(data[0]) % 3 : 0;
  const std::vector<PageLayout> shifted = LayOutPages(song, bars, 0, kStepsPerPage, {});
  Require(LayOutPages(song, bars, 0, kStepsPerPage, {}) == shifted);
  return 0;
}
