#include "score/page_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "model/singers.h"
#include "score/bar_grid.h"
#include "score/score_layout.h"
#include "tests/score/score_fakes.h"

namespace cantorelle {

// Failure messages show a print's kind, place, text, size and ink.
void PrintTo(const PagePrint& p, std::ostream* out);
void PrintTo(const PagePrint& p, std::ostream* out) {
  *out << "kind " << static_cast<int>(p.Kind) << " (" << p.X << ", " << p.Y << ") \"" << p.Text
       << "\" " << p.Width << "x" << p.Height << " ink " << static_cast<int>(p.Ink) << " colour "
       << std::hex << p.Colour << std::dec;
}

namespace {

using testing::FakeTrackBoxes;
using testing::MakeSong;
using testing::Note;
using testing::Track;

PagePrint Glyph(int32_t x, int32_t y, std::string text, PrintInk ink = PrintInk::Current) {
  return PagePrint{PrintKind::Glyph, x, y, std::move(text), 0, 0, ink};
}
PagePrint Rule(int32_t x, int32_t y, int32_t width, int32_t height,
               PrintInk ink = PrintInk::Current) {
  return PagePrint{PrintKind::Rule, x, y, {}, width, height, ink};
}
PagePrint Lyric(int32_t x, int32_t y, std::string text) {
  return PagePrint{PrintKind::Lyric, x, y, std::move(text), 0, 0, PrintInk::Current};
}

struct LayoutCase {
  const char* name;
  std::vector<TrackNotes> tracks;
  DrawingAids aids;
  int32_t first;
  int32_t melody;
  std::vector<PagePrint> expected;
};

DrawingAids Only(bool DrawingAids::*aid) {
  DrawingAids aids;
  aids.*aid = true;
  return aids;
}

// Small songs at Division 96 (24 ticks a step), 40 steps, and the notes their pages print.
TEST(LayOutPageNotes, PlacementsOfSmallSongs) {
  const std::vector<LayoutCase> cases = {
      {"a note per step, in track order",
       {Track({Note(0, 60, 96), Note(24, 66, 48)}), Track({Note(0, 48, 384)})},
       {},
       0,
       0,
       {Glyph(600, 1100, " q"), Glyph(1100, 960, "#q"), Glyph(600, 1810, " w")}},
      {"a later page: only its steps, from its first column",
       {Track({Note(0, 60, 24), Note(15 * 24, 62, 24), Note(30 * 24, 64, 24)})},
       {},
       14,
       0,
       {Glyph(1100, 1200, " q")}},
      {"C6 above the treble staff: two ledger lines, nearest first",
       {Track({Note(24, 84, 96)})},
       Only(&DrawingAids::LedgerLines),
       0,
       0,
       {Rule(1190, 837, 310, 15), Rule(1190, 675, 310, 15), Glyph(1100, 100, " q")}},
      {"C1 below the bass staff: its lines from the staff down",
       {Track({Note(0, 24, 96)})},
       Only(&DrawingAids::LedgerLines),
       0,
       0,
       {Rule(690, 2812, 310, 15), Rule(690, 2975, 310, 15), Rule(690, 3137, 310, 15),
        Rule(690, 3300, 310, 15), Rule(690, 3462, 310, 15), Glyph(600, 3010, " q")}},
      {"between the staves: B3 and C#4 on the line midway, D4 and A3 beside it need none",
       {Track({Note(0, 59, 96), Note(24, 61, 96), Note(48, 62, 96), Note(72, 57, 96)})},
       Only(&DrawingAids::LedgerLines),
       0,
       0,
       {Rule(690, 1825, 310, 15), Glyph(600, 1260, " q"), Rule(1190, 1825, 310, 15),
        Glyph(1100, 1300, "#q"), Glyph(1600, 1200, " q"), Glyph(2100, 1360, " q")}},
      {"notes on the staves need no ledger line",
       {Track({Note(0, 64, 96), Note(24, 77, 96), Note(48, 43, 96)})},
       Only(&DrawingAids::LedgerLines),
       0,
       0,
       {Glyph(600, 1100, " q"), Glyph(1100, 450, " q"), Glyph(1600, 2060, " q")}},
      {"Highlight Melody: the other tracks stand back",
       {Track({Note(0, 60, 96)}), Track({Note(0, 48, 96)})},
       Only(&DrawingAids::HighlightMelody),
       0,
       2,
       {Glyph(600, 1100, " q", PrintInk::Dimmed), Glyph(600, 1810, " q")}},
      {"Highlight Melody without a melody track: every track in the current colour",
       {Track({Note(0, 60, 96)}), Track({Note(0, 48, 96)})},
       Only(&DrawingAids::HighlightMelody),
       0,
       0,
       {Glyph(600, 1100, " q"), Glyph(600, 1810, " q")}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Song song = MakeSong(96, c.tracks, 40);
    FakeTrackBoxes boxes;
    PageRequest page{song, boxes, c.first, kStepsPerPage, 40, c.melody, c.aids, nullptr, {}};
    EXPECT_EQ(LayOutPageNotes(page).Prints, c.expected);
  }
}

// The column pass lays out exactly its step's part of the page.
TEST(LayOutColumn, TheStepsPartOfThePage) {
  Song song = MakeSong(96, {Track({Note(0, 84, 96), Note(24, 60, 96)})}, 40);
  song.Lyrics.Text[1] = "la";
  FakeTrackBoxes boxes;
  PageRequest page{song, boxes, 0, kStepsPerPage, 40, 0, DrawingAids::AllOn(), nullptr, {}};
  const PageLayout column = LayOutColumn(page, 0);
  // The bar line and number of bar 1, the ledger lines, the note, the (empty) lyric.
  ASSERT_EQ(column.Prints.size(), 6u);
  EXPECT_EQ(column.Prints[0], Rule(590, 1000, 15, 1665, PrintInk::Dimmed));
  EXPECT_EQ(column.Prints[1].Kind, PrintKind::BarNumber);
  EXPECT_EQ(column.Prints[1].Text, "1");
  EXPECT_EQ(column.Prints[4], Glyph(600, 100, " q"));
  EXPECT_EQ(column.Prints[5], Lyric(600, 3500, ""));
  EXPECT_EQ(LayOutColumn(page, 1).Prints,
            (std::vector<PagePrint>{Glyph(1100, 1100, " q"), Lyric(1100, 3500, "la")}));
}

// A code point a hundred twips wide.
int32_t HundredPerCharacter(std::string_view text) {
  int32_t width = 0;
  for (char c : text)
    width += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 100;
  return width;
}

TEST(LayOutPageLyrics, AWideSyllableIsCutOnlyBeforeALyric) {
  Song song = MakeSong(96, {}, 20);
  song.Lyrics.Text[0] = "wonderful";
  song.Lyrics.Text[1] = "day";
  song.Lyrics.Text[3] = "wonderful";  // step 4 has no lyric: whole
  song.Lyrics.Text[5] = "d\xC3\xA9j\xC3\xA0vu";
  song.Lyrics.Text[6] = "x";
  FakeTrackBoxes boxes;
  PageRequest page{song,
                   boxes,
                   0,
                   kStepsPerPage,
                   20,
                   0,
                   Only(&DrawingAids::FitSyllables),
                   nullptr,
                   HundredPerCharacter};
  const PageLayout lyrics = LayOutPageLyrics(page);
  ASSERT_EQ(lyrics.Prints.size(), 14u);
  EXPECT_EQ(lyrics.Prints[0].Text, "won\xE2\x80\xA6");
  EXPECT_EQ(lyrics.Prints[1].Text, "day");
  EXPECT_EQ(lyrics.Prints[3].Text, "wonderful");
  EXPECT_EQ(lyrics.Prints[5].Text, "d\xC3\xA9j\xE2\x80\xA6");  // cut between characters
  page.Aids = {};
  EXPECT_EQ(LayOutPageLyrics(page).Prints[0].Text, "wonderful");
}

TEST(LyricRowY, BelowTheLowestNoteOfThePageAsFarAsThePictureAllows) {
  FakeTrackBoxes boxes;
  const DrawingAids below = Only(&DrawingAids::LyricsBelowNotes);
  struct RowCase {
    int pitch;
    int32_t row;
  };
  // C1's head lies at 3560, so the row is 110 below it; lower notes keep the row above the
  // picture's last line; a note on the staff leaves it at 3500.
  for (const RowCase& c : {RowCase{60, 3500}, RowCase{24, 3670}, RowCase{0, 3885}}) {
    SCOPED_TRACE(c.pitch);
    const Song song = MakeSong(96, {Track({Note(48, c.pitch, 96)})}, 40);
    EXPECT_EQ(LyricRowY(PageRequest{song, boxes, 0, kStepsPerPage, 40, 0, below, nullptr, {}}),
              c.row);
    // The note's page only: from step 3 on it is gone.
    EXPECT_EQ(LyricRowY(PageRequest{song, boxes, 3, kStepsPerPage, 40, 0, below, nullptr, {}}),
              3500);
    EXPECT_EQ(LyricRowY(PageRequest{song, boxes, 0, kStepsPerPage, 40, 0, {}, nullptr, {}}), 3500);
  }
}

// A note lower than the lowest lyric row the picture leaves room for is cut off above the row:
// the row is covered in the background colour before the syllables print.
TEST(LayOutPageLyrics, ANoteBelowTheLowestRowIsCutOffAboveIt) {
  FakeTrackBoxes boxes;
  Song song = MakeSong(96, {Track({Note(48, 0, 96)})}, 40);
  song.Lyrics.Text[2] = "la";
  const PageRequest page{
      song, boxes, 0, kStepsPerPage, 40, 0, Only(&DrawingAids::LyricsBelowNotes), nullptr, {}};
  const PageLayout lyrics = LayOutPageLyrics(page);
  ASSERT_EQ(lyrics.Prints.size(), 15u);
  EXPECT_EQ(lyrics.Prints[0],
            Rule(0, 3885, kPictureWidth, kPictureHeight - 3885, PrintInk::Background));
  EXPECT_EQ(lyrics.Prints[3], Lyric(1600, 3885, "la"));
  // The column pass covers its own column only.
  const PageLayout column = LayOutColumn(page, 2);
  ASSERT_EQ(column.Prints.size(), 3u);
  EXPECT_EQ(column.Prints[1], Rule(1600, 3885, 500, kPictureHeight - 3885, PrintInk::Background));
  // A note that ends above the row needs no cover.
  const Song high = MakeSong(96, {Track({Note(48, 24, 96)})}, 40);
  const PageRequest highRequest{
      high, boxes, 0, kStepsPerPage, 40, 0, Only(&DrawingAids::LyricsBelowNotes), nullptr, {}};
  EXPECT_EQ(LayOutPageLyrics(highRequest).Prints.size(), 14u);
}

TEST(NotesOfSteps, BinarySearchOverTheStartTicks) {
  const TrackNotes track = Track({Note(0, 60, 1), Note(0, 64, 1), Note(30, 62, 1), Note(47, 62, 1),
                                  Note(48, 65, 1), Note(200, 67, 1)});
  struct SpanCase {
    int64_t from;
    int64_t to;
    size_t begin;
    size_t end;
  };
  for (const SpanCase& c : {SpanCase{0, 0, 0, 2}, SpanCase{1, 1, 2, 4}, SpanCase{2, 2, 4, 5},
                            SpanCase{3, 7, 5, 5}, SpanCase{8, 8, 5, 6}, SpanCase{9, 100, 6, 6},
                            SpanCase{-5, -1, 0, 0}, SpanCase{0, 8, 0, 6}, SpanCase{5, 2, 0, 0}}) {
    const NoteSpan span = NotesOfSteps(track, 96, c.from, c.to);
    EXPECT_EQ(span.Begin, c.begin) << c.from << ".." << c.to;
    EXPECT_EQ(span.End, c.end) << c.from << ".." << c.to;
  }
  // A NoteCount below the notes held bounds the search; no division, no steps.
  TrackNotes fewer = track;
  fewer.NoteCount = 3;
  EXPECT_EQ(NotesOfSteps(fewer, 96, 0, 100).End, 3u);
  EXPECT_EQ(NotesOfSteps(track, 0, 0, 100).End, 0u);
}

TEST(IsDrumTrack, EveryNoteOnChannelTen) {
  TrackNotes drums = Track({NoteEvent{0, 0x99, 38, 10}, NoteEvent{10, 0x99, 42, 10}});
  EXPECT_TRUE(IsDrumTrack(drums));
  drums.Notes.push_back(NoteEvent{20, 0x90, 60, 10});
  drums.NoteCount = 3;
  EXPECT_FALSE(IsDrumTrack(drums));
  EXPECT_FALSE(IsDrumTrack(Track({})));
}

struct BarCase {
  const char* name;
  std::vector<MeterChange> meters;
  int64_t from;
  int64_t to;
  std::vector<Bar> bars;
};

// Division 96: a 4/4 bar is 16 steps, 3/4 is 12, 6/8 is 12, 7/8 is 14.
TEST(BarGrid, BarsFromTheTimeSignatures) {
  const std::vector<BarCase> cases = {
      {"none: 4/4", {}, 0, 40, {{1, 0}, {2, 16}, {3, 32}}},
      {"3/4 from the start", {{0, 3, 2}}, 10, 30, {{2, 12}, {3, 24}}},
      {"4/4, then 6/8 from bar 3",
       {{0, 4, 2}, {32 * 24, 6, 3}},
       0,
       60,
       {{1, 0}, {2, 16}, {3, 32}, {4, 44}, {5, 56}}},
      {"a change inside a bar cuts it short",
       {{0, 4, 2}, {8 * 24, 7, 3}},
       0,
       30,
       {{1, 0}, {2, 8}, {3, 22}}},
      {"the last of two at one tick wins",
       {{0, 4, 2}, {0, 3, 2}},
       0,
       24,
       {{1, 0}, {2, 12}, {3, 24}}},
      {"an unusable one is 4/4", {{0, 0, 2}, {16 * 24, 4, 40}}, 0, 32, {{1, 0}, {2, 16}, {3, 32}}},
      {"a page far into the song", {}, 16000, 16013, {{1001, 16000}}},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BarGrid(96, c.meters).BarsIn(c.from, c.to), c.bars);
  }
}

}  // namespace
}  // namespace cantorelle

namespace cantorelle {
namespace {

// The room above and below the classic picture that a song's highest and lowest notes need.
TEST(PictureRoom, HeadroomAndFootroomOfTheSongsExtremeNotes) {
  struct RoomCase {
    int pitch;
    int32_t shift;
    int32_t headroom;
    int32_t footroomWithRow;
    int32_t footroomWithout;
  };
  // F7 prints at -750: 90 more for its stem. C-1 prints at 4210: its head's bottom 670 below,
  // the lyric row's line 990 below. C4 needs nothing.
  for (const RoomCase& c :
       {RoomCase{101, 0, 840, 0, 0}, RoomCase{60, 0, 0, 0, 0},
        RoomCase{0, 0, 0, 4210 + 990 - 4215, 4210 + 670 - 4215}, RoomCase{101, 1, 240, 0, 0},
        RoomCase{24, 1, 0, 3610 + 990 - 4215, 3610 + 670 - 4215}}) {
    SCOPED_TRACE(std::to_string(c.pitch) + " at shift " + std::to_string(c.shift));
    const Song song = MakeSong(96, {Track({Note(0, 60, 24), Note(24, c.pitch, 24)})}, 4);
    EXPECT_EQ(SongHeadroom(song, c.shift), c.headroom);
    EXPECT_EQ(SongFootroom(song, c.shift, true), c.footroomWithRow);
    EXPECT_EQ(SongFootroom(song, c.shift, false), c.footroomWithout);
  }
  EXPECT_EQ(SongHeadroom(Song{}, 0), 0);
  EXPECT_EQ(SongFootroom(Song{}, 0, true), 0);
}

// A song of the singers given (names, colours), each lane's lyrics by step.
Song SingersSong(const std::vector<std::vector<std::pair<int32_t, std::string>>>& lanes,
                 std::vector<TrackNotes> tracks = {}) {
  Song song = MakeSong(96, std::move(tracks), 40);
  if (lanes.size() > 1)
    SetSingerCount(song, static_cast<int32_t>(lanes.size()));
  for (size_t i = 0; i < lanes.size(); ++i) {
    for (const auto& [step, text] : lanes[i])
      LaneOf(song, static_cast<int32_t>(i)).Text[static_cast<size_t>(step)] = text;
  }
  return song;
}

PagePrint SecondRow(int32_t x, int32_t rowY, std::string text, int32_t singer) {
  return PagePrint{PrintKind::SingerLyric,
                   x,
                   rowY + kLyricLineHeight,
                   std::move(text),
                   0,
                   0,
                   PrintInk::Own,
                   kSingerPalette[static_cast<size_t>(singer)]};
}

// The lyric row shows the page's singer's lyrics as it always did; the others' stand on the
// second row a lyric line below, each in the singer's colour, side by side in singer order on a
// step several sing. With one singer there is no second row.
TEST(LayOutPageLyrics, TheOtherSingersStandOnASecondRowInTheirColours) {
  FakeTrackBoxes boxes;
  // Three letters of 100 twips each, and a space.
  const auto width = [](std::string_view text) { return static_cast<int32_t>(text.size()) * 100; };
  struct SingerCase {
    const char* name;
    std::vector<std::vector<std::pair<int32_t, std::string>>> lanes;
    int32_t singer;
    std::vector<PagePrint> expected;  // the lyric prints that hold text
  };
  const std::vector<SingerCase> cases = {
      {"one singer: the lyric row alone",
       {{{0, "Hel"}, {2, "lo"}}},
       0,
       {Lyric(600, 3500, "Hel"), Lyric(1600, 3500, "lo")}},
      {"a page singer beyond the song's is its only one",
       {{{0, "Hel"}}},
       3,
       {Lyric(600, 3500, "Hel")}},
      {"two singers, the first's page",
       {{{0, "Hel"}}, {{0, "Hey"}, {1, "you"}}},
       0,
       {Lyric(600, 3500, "Hel"), SecondRow(600, 3500, "Hey", 1), SecondRow(1100, 3500, "you", 1)}},
      {"two singers, the second's page",
       {{{0, "Hel"}}, {{0, "Hey"}, {1, "you"}}},
       1,
       {Lyric(600, 3500, "Hey"), SecondRow(600, 3500, "Hel", 0), Lyric(1100, 3500, "you")}},
      {"three singers on one step, side by side",
       {{{4, "a"}}, {{4, "bb"}}, {{4, "c"}}},
       0,
       {Lyric(2600, 3500, "a"), SecondRow(2600, 3500, "bb", 1), SecondRow(2900, 3500, "c", 2)}},
  };
  for (const SingerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Song song = SingersSong(c.lanes);
    PageRequest page{song, boxes, 0, kStepsPerPage, 40, 0, {}, nullptr, {}};
    page.Singer = c.singer;
    page.SecondRowWidth = width;
    std::vector<PagePrint> printed;
    for (const PagePrint& p : LayOutPageLyrics(page).Prints) {
      if (!p.Text.empty())
        printed.push_back(p);
    }
    EXPECT_EQ(printed, c.expected);
    // The column pass prints a step's lyrics as the page does.
    std::vector<PagePrint> column;
    for (const PagePrint& p : LayOutColumn(page, 0).Prints) {
      if (!p.Text.empty() && p.Kind != PrintKind::Glyph)
        column.push_back(p);
    }
    std::vector<PagePrint> expectedColumn;
    std::copy_if(c.expected.begin(), c.expected.end(), std::back_inserter(expectedColumn),
                 [](const PagePrint& p) { return p.X == 600; });
    EXPECT_EQ(column, expectedColumn);
  }
}

// Under a low note the lyric row moves down only as far as leaves room for the second row too,
// and the picture's room below the staff grows to hold the second row: by its height where the
// lyric row alone needed room already (C-1), by what it lacks where the lyric row fitted (C1).
TEST(LyricRowY, TheSecondRowKeepsItsRoomAtThePicturesBottom) {
  FakeTrackBoxes boxes;
  const DrawingAids below = Only(&DrawingAids::LyricsBelowNotes);
  for (const int pitch : {24, 0}) {
    SCOPED_TRACE(pitch);
    const std::vector<TrackNotes> tracks = {Track({Note(48, pitch, 96)})};
    const Song solo = SingersSong({{{3, "la"}}}, tracks);
    const Song duet = SingersSong({{{3, "la"}}, {{3, "lo"}}}, tracks);
    const int32_t soloRoom = SongFootroom(solo, 0, true);
    const int32_t duetRoom = SongFootroom(duet, 0, true);
    if (soloRoom > 0)
      EXPECT_EQ(duetRoom, soloRoom + kSecondRowHeight);
    else
      EXPECT_GT(duetRoom, 0);
    EXPECT_EQ(SongFootroom(duet, 0, false), SongFootroom(solo, 0, false));
    // In the picture with the room each needs, the rows lie under the note's head and the
    // second row ends inside the picture.
    PageRequest page{duet, boxes, 0, kStepsPerPage, 40, 0, below, nullptr, {}};
    page.Footroom = duetRoom;
    const int32_t rowY = LyricRowY(page);
    EXPECT_EQ(rowY, LyricRowY(PageRequest{
                        solo, boxes, 0, kStepsPerPage, 40, 0, below, nullptr, {}, soloRoom}));
    EXPECT_GE(rowY, NoteY(pitch, 0) + 550 + 90);
    EXPECT_LE(rowY + kLyricLineHeight + kSecondRowHeight, kPictureHeight + duetRoom);
    // Without the room, the row stops where the second row still fits.
    page.Footroom = 0;
    EXPECT_EQ(LyricRowY(page), kPictureHeight - kLyricLineHeight - kSecondRowHeight);
  }
}

}  // namespace
}  // namespace cantorelle
