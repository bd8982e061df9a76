// Any bytes that load as a song: laying out its pages is a pure function (equal songs and requests
// give equal layouts, whatever was laid out before), and every print lies on its page: glyphs in
// the page's columns, the lyric row between its classic height and the picture's bottom, the
// other singers' syllables of a duet on the second row under it.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "model/midi_reader.h"
#include "model/singers.h"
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

// singers: 1 to 4, each later singer's lane holding a syllable every fourth step.
Song SongOf(const MidiLayer& layer, int32_t singers) {
  Song song;
  song.TrackCount = layer.TrackCount;
  song.Division = layer.Division;
  song.Tracks = layer.Tracks;
  song.Length = layer.Length;
  song.Lyrics.Text.assign(static_cast<size_t>(layer.Length) + 1, "");
  for (size_t s = 0; s < song.Lyrics.Text.size(); s += 3)
    song.Lyrics.Text[s] = s % 2 == 0 ? "syllable" : "a";
  if (singers > 1) {
    SetSingerCount(song, singers);
    for (LyricGrid& lane : song.MoreLanes) {
      for (size_t s = 0; s < lane.Text.size(); s += 4)
        lane.Text[s] = "la";
    }
  }
  return song;
}

int32_t Width(std::string_view text) {
  return static_cast<int32_t>(text.size()) * 90;
}

std::vector<PageLayout> LayOutPages(const Song& song, const BarGrid& bars, int32_t first,
                                    int32_t steps, DrawingAids aids, int32_t singer) {
  const AllShown boxes;
  PageRequest page{song, boxes, first, steps, song.Length, 1, aids, &bars, Width};
  page.Singer = singer;
  page.SecondRowWidth = Width;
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
      if (print.Kind == PrintKind::SingerLyric)
        Require(SingerCount(song) > 1 && print.Y == row + kLyricLineHeight &&
                print.Y + kSecondRowHeight <= kPictureHeight);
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
  const int32_t singers = size > 1 ? 1 + data[1] % kMaxSingers : 1;
  // The page's singer, sometimes beyond the song's: the layout keeps to the singers there are.
  const int32_t singer = size > 2 ? data[2] % (kMaxSingers + 1) : 0;
  Song song = SongOf(layer.Value(), singers);
  const BarGrid bars(song.Division, MeterChangesOf(ReadSongMeter(bytes).Bars.Changes()));
  const int32_t firsts[] = {0, song.Length / 2, std::max(song.Length - 3, 0)};
  for (const int32_t first : firsts) {
    for (const int32_t steps : {kStepsPerPage, 41}) {
      for (const DrawingAids aids : {DrawingAids{}, DrawingAids::AllOn()}) {
        const std::vector<PageLayout> once = LayOutPages(song, bars, first, steps, aids, singer);
        // Another page laid out in between changes nothing of the next.
        LayOutPages(song, bars, std::max(first - 7, 0), steps, aids, singer);
        const Song copy = song;
        Require(LayOutPages(copy, bars, first, steps, aids, singer) == once);
      }
    }
  }
  song.OctaveShift = size > 0 ? static_cast<int8_t>(data[0]) % 3 : 0;
  const std::vector<PageLayout> shifted = LayOutPages(song, bars, 0, kStepsPerPage, {}, singer);
  Require(LayOutPages(song, bars, 0, kStepsPerPage, {}, singer) == shifted);
  return 0;
}
