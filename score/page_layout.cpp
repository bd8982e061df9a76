#include "score/page_layout.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "model/lyric_events.h"
#include "model/singers.h"
#include "score/score_layout.h"

namespace cantorelle {
namespace {

// There are sixteen track boxes; no song has more note tracks than that.
constexpr size_t kTrackBoxes = 16;

// The staves' lines, in twips from the picture's top: five lines 162.5 apart from the staff's
// print height. A note's head centre lies 550 below the point its glyph is printed at.
constexpr double kLineGap = 162.5;
constexpr int32_t kTrebleTopLine = 1000;
constexpr int32_t kBassBottomLine = 2000 + 650;
// Between the staves (the treble's bottom line at 1650, the bass's top one at 2000) there is
// room for one ledger line, midway.
constexpr int32_t kMiddleLedgerLine = (kTrebleTopLine + 650 + 2000) / 2;
constexpr int32_t kHeadBelowPrint = 550;
constexpr int32_t kHeadHalfHeight = 90;
// A ledger line is drawn through or under a head that reaches within this of its height.
constexpr int32_t kLedgerReach = 40;
// The ledger line spans the head from the blank or sharp before it, a little wider.
constexpr int32_t kLedgerFromColumn = 90;
constexpr int32_t kLedgerWidth = 310;
constexpr int32_t kRuleThickness = kTwipsPerPixel;  // one pixel at 100 %
// A bar line stands at the left edge of its bar's first column, through both staves; the bar
// number above the treble staff.
constexpr int32_t kBarLineFromColumn = -10;
constexpr int32_t kBarNumberFromColumn = 20;
constexpr int32_t kBarNumberY = kTrebleTopLine - 230;
// The lyric row: the picture's bottom leaves room for one line of 14-point text under it.
constexpr int32_t kLyricGapBelowHead = 110;
constexpr int32_t kColumnMargin = 20;  // a cut syllable ends this far before the next column
constexpr const char* kEllipsis = "\xE2\x80\xA6";

size_t TracksToWalk(const Song& song) {
  if (song.TrackCount < 1)
    return 0;
  return std::min({static_cast<size_t>(song.TrackCount), song.Tracks.size(), kTrackBoxes});
}

// Notes that exist: NoteCount, bounded by the notes the track holds.
size_t NotesInTrack(const TrackNotes& track) {
  return static_cast<size_t>(
      std::clamp<int64_t>(track.NoteCount, 0, static_cast<int64_t>(track.Notes.size())));
}

int64_t NoteStep(const NoteEvent& note, int32_t division) {
  return static_cast<int64_t>(note.StartTick) * 4 / division;
}

bool TrackShown(const PageRequest& page, size_t t) {
  return page.Tracks.TrackBoxValue(static_cast<int>(t)) != 0 && page.Source.Division >= 1;
}

PrintInk NoteInk(const PageRequest& page, size_t t) {
  const bool dimmed = page.Aids.HighlightMelody && page.MelodyTrack > 0 &&
                      static_cast<size_t>(page.MelodyTrack) != t;
  return dimmed ? PrintInk::Dimmed : PrintInk::Current;
}

int32_t PageColumnX(int64_t s, int32_t F) {
  return ColumnX(static_cast<int32_t>(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max())),
                 F);
}

int64_t HeadY(const NoteEvent& note, int32_t octaveShift) {
  return int64_t{NoteY(note.Pitch, octaveShift)} + kHeadBelowPrint;
}

void AddRule(PageLayout& layout, int32_t x, int64_t y, int32_t width, int32_t height,
             PrintInk ink) {
  layout.Prints.push_back(
      PagePrint{PrintKind::Rule, x, static_cast<int32_t>(y), {}, width, height, ink});
}

// The ledger lines of a head above the treble staff or below the bass staff, nearest first, or
// the one between the staves through a head that lies on it.
void AddLedgerLines(PageLayout& layout, int64_t head, int32_t x, PrintInk ink) {
  if (head >= kMiddleLedgerLine - kLedgerReach && head <= kMiddleLedgerLine + kLedgerReach) {
    AddRule(layout, x + kLedgerFromColumn, kMiddleLedgerLine, kLedgerWidth, kRuleThickness, ink);
    return;
  }
  // A head far outside the picture gets no more lines than the picture can show.
  constexpr int kMostLines = 40;
  for (int k = 1; k <= kMostLines; ++k) {
    const auto line = static_cast<int64_t>(kTrebleTopLine - kLineGap * k);
    if (head > line + kLedgerReach)
      break;
    AddRule(layout, x + kLedgerFromColumn, line, kLedgerWidth, kRuleThickness, ink);
  }
  for (int k = 1; k <= kMostLines; ++k) {
    const auto line = static_cast<int64_t>(kBassBottomLine + kLineGap * k);
    if (head < line - kLedgerReach)
      break;
    AddRule(layout, x + kLedgerFromColumn, line, kLedgerWidth, kRuleThickness, ink);
  }
}

void AddNote(PageLayout& layout, const PageRequest& page, const NoteEvent& note, int32_t x,
             PrintInk ink) {
  if (page.Aids.LedgerLines)
    AddLedgerLines(layout, HeadY(note, page.Source.OctaveShift), x, ink);
  layout.Prints.push_back(PagePrint{PrintKind::Glyph, x, NoteY(note.Pitch, page.Source.OctaveShift),
                                    NoteGlyph(note.Pitch, note.Duration, page.Source.Division), 0,
                                    0, ink});
}

void AddStepNotes(PageLayout& layout, const PageRequest& page, size_t t, int64_t s, int32_t x) {
  const TrackNotes& track = page.Source.Tracks[t - 1];
  const NoteSpan span = NotesOfSteps(track, page.Source.Division, s, s);
  const PrintInk ink = NoteInk(page, t);
  for (size_t i = span.Begin; i < span.End; ++i)
    AddNote(layout, page, track.Notes[i], x, ink);
}

int64_t PageEnd(const PageRequest& page) {
  return int64_t{page.FirstStep} + std::max(page.PageSteps, 0);
}

// The lowest head printed on the page (the largest Y), if any note is.
std::optional<int64_t> LowestHead(const PageRequest& page) {
  std::optional<int64_t> lowest;
  const int64_t last = std::min<int64_t>(PageEnd(page) - 1, page.LastStep);
  for (size_t t = 1; t <= TracksToWalk(page.Source); ++t) {
    if (!TrackShown(page, t))
      continue;
    const TrackNotes& track = page.Source.Tracks[t - 1];
    const NoteSpan span = NotesOfSteps(track, page.Source.Division, page.FirstStep, last);
    for (size_t i = span.Begin; i < span.End; ++i) {
      const int64_t head = HeadY(track.Notes[i], page.Source.OctaveShift);
      lowest = lowest ? std::max(*lowest, head) : head;
    }
  }
  return lowest;
}

// The longest start of a UTF-8 text, cut between characters, that fits the width with an
// ellipsis after it.
std::string CutToWidth(const std::string& text, int32_t width,
                       const std::function<int32_t(std::string_view)>& measure) {
  size_t end = text.size();
  while (end > 0) {
    do {
      --end;
    } while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    std::string cut = text.substr(0, end) + kEllipsis;
    if (end == 0 || measure(cut) <= width)
      return cut;
  }
  return kEllipsis;
}

// The singers whose lanes the song holds: a song put together by hand may name more singers
// than it has lanes, and only those with one print.
int32_t LaneCount(const Song& song) {
  return static_cast<int32_t>(
      std::min<size_t>(static_cast<size_t>(SingerCount(song)), song.MoreLanes.size() + 1));
}

// The page's singer, within the song's singers.
int32_t RowSinger(const PageRequest& page) {
  return std::clamp(page.Singer, 0, LaneCount(page.Source) - 1);
}

const LyricGrid& RowLane(const PageRequest& page) {
  return LaneOf(page.Source, RowSinger(page));
}

bool HasSecondRow(const PageRequest& page) {
  return LaneCount(page.Source) > 1;
}

const std::string& GridLyric(const LyricGrid& lane, int64_t s) {
  static const std::string kNone;
  if (s < 0 || s >= static_cast<int64_t>(lane.Text.size()))
    return kNone;
  return lane.Text[static_cast<size_t>(s)];
}

// A step whose syllables keep their own ticks shows them joined with a thin space.
std::string ShownLyric(const LyricGrid& lane, int64_t s) {
  const bool timed = !lane.Timed.empty() && s >= 0 && s <= std::numeric_limits<int32_t>::max() &&
                     lane.Timed.contains(static_cast<int32_t>(s));
  return timed ? ScoreLyric(lane, s) : GridLyric(lane, s);
}

// The lyric of step s as its column prints it: whole, or cut before the next column's lyric.
std::string FittedLyric(const PageRequest& page, int64_t s) {
  const LyricGrid& lane = RowLane(page);
  const std::string text = ShownLyric(lane, s);
  if (!page.Aids.FitSyllables || !page.LyricWidth || text.empty() ||
      GridLyric(lane, s + 1).empty() || s + 1 > page.LastStep)
    return text;
  const int32_t room = kColumnWidth - kColumnMargin;
  if (page.LyricWidth(text) <= room)
    return text;
  return CutToWidth(text, room, page.LyricWidth);
}

// The other singers' lyrics of step s on the second row, in singer order, each in the singer's
// colour and after the one before it.
void AddSecondRowLyrics(PageLayout& layout, const PageRequest& page, int64_t s, int32_t x,
                        int32_t rowY) {
  const int32_t singers = LaneCount(page.Source);
  for (int32_t singer = 0; singer < singers; ++singer) {
    if (singer == RowSinger(page))
      continue;
    const std::string text = ShownLyric(LaneOf(page.Source, singer), s);
    if (text.empty())
      continue;
    layout.Prints.push_back(PagePrint{PrintKind::SingerLyric, x, rowY + kLyricLineHeight, text, 0,
                                      0, PrintInk::Own, SingerOf(page.Source, singer).Colour});
    if (page.SecondRowWidth)
      x += page.SecondRowWidth(text + " ");
  }
}

void AddLyric(PageLayout& layout, const PageRequest& page, int64_t s, int32_t x, int32_t rowY) {
  layout.Prints.push_back(
      PagePrint{PrintKind::Lyric, x, rowY, FittedLyric(page, s), 0, 0, PrintInk::Current});
  if (HasSecondRow(page))
    AddSecondRowLyrics(layout, page, s, x, rowY);
}

// The lyric row's Y with Aids.LyricsBelowNotes, from the page's lowest head: below it, within
// the picture and its footroom.
int32_t RowYBelow(const PageRequest& page, const std::optional<int64_t>& lowest) {
  if (!lowest)
    return kLyricRowY;
  const int64_t below = *lowest + kLyricGapBelowHead;
  const int32_t rows = kLyricLineHeight + (HasSecondRow(page) ? kSecondRowHeight : 0);
  return static_cast<int32_t>(
      std::clamp<int64_t>(below, kLyricRowY, kPictureHeight + page.Footroom - rows));
}

// The lyric row, and under it the cover that hides the part of a low note reaching into it,
// in the background colour before the lyric prints. The page's lowest head is found once for
// both.
int32_t PlaceLyricRow(PageLayout& layout, const PageRequest& page, int32_t x, int32_t width) {
  if (!page.Aids.LyricsBelowNotes)
    return kLyricRowY;
  const std::optional<int64_t> lowest = LowestHead(page);
  const int32_t rowY = RowYBelow(page, lowest);
  if (lowest && *lowest + kHeadHalfHeight > rowY)
    AddRule(layout, x, rowY, width, kPictureHeight + page.Footroom - rowY, PrintInk::Background);
  return rowY;
}

void AddBarLine(PageLayout& layout, const Bar& bar, int32_t F) {
  const int32_t x = PageColumnX(bar.Step, F);
  AddRule(layout, x + kBarLineFromColumn, kTrebleTopLine, kRuleThickness,
          kBassBottomLine - kTrebleTopLine + kRuleThickness, PrintInk::Dimmed);
  layout.Prints.push_back(PagePrint{PrintKind::BarNumber, x + kBarNumberFromColumn, kBarNumberY,
                                    std::to_string(bar.Number), 0, 0, PrintInk::Dimmed});
}

std::vector<Bar> BarsOf(const PageRequest& page, int64_t from, int64_t to) {
  if (page.Bars != nullptr)
    return page.Bars->BarsIn(from, to);
  return BarGrid(page.Source.Division, {}).BarsIn(from, to);
}

}  // namespace

NoteSpan NotesOfSteps(const TrackNotes& track, int32_t division, int64_t fromStep, int64_t toStep) {
  const size_t count = NotesInTrack(track);
  if (division < 1 || toStep < fromStep)
    return {};
  const auto begin = track.Notes.begin();
  const auto end = begin + static_cast<ptrdiff_t>(count);
  const auto first = std::partition_point(
      begin, end, [&](const NoteEvent& n) { return NoteStep(n, division) < fromStep; });
  const auto last = std::partition_point(
      first, end, [&](const NoteEvent& n) { return NoteStep(n, division) <= toStep; });
  return NoteSpan{static_cast<size_t>(first - begin), static_cast<size_t>(last - begin)};
}

bool IsDrumTrack(const TrackNotes& track) {
  const size_t count = NotesInTrack(track);
  if (count == 0)
    return false;
  return std::all_of(track.Notes.begin(), track.Notes.begin() + static_cast<ptrdiff_t>(count),
                     [](const NoteEvent& n) { return (n.Status & 0x0F) == 9; });
}

PageRequest RequestOf(const ScoreContext& ctx, int32_t first) {
  return PageRequest{ctx.song, ctx.trackBoxes, first, ctx.PageSteps, ctx.SongSteps, ctx.MelodyTrack,
                     ctx.Aids, ctx.Bars,       {},    ctx.Footroom,  ctx.Singer};
}

PageLayout LayOutPageNotes(const PageRequest& page) {
  PageLayout layout;
  const int64_t end = std::min<int64_t>(PageEnd(page), int64_t{page.LastStep} + 1);
  for (size_t t = 1; t <= TracksToWalk(page.Source); ++t) {
    if (!TrackShown(page, t))
      continue;
    for (int64_t s = page.FirstStep; s < end; ++s)
      AddStepNotes(layout, page, t, s, PageColumnX(s, page.FirstStep));
  }
  return layout;
}

PageLayout LayOutPageLyrics(const PageRequest& page) {
  PageLayout layout;
  const int32_t rowY = PlaceLyricRow(
      layout, page, 0, kPictureWidth + (page.PageSteps - kStepsPerPage) * kColumnWidth);
  const int64_t end = std::min<int64_t>(PageEnd(page), int64_t{page.LastStep} + 1);
  for (int64_t s = page.FirstStep; s < end; ++s) {
    if (s >= 0 && s < static_cast<int64_t>(RowLane(page).Text.size()))
      AddLyric(layout, page, s, PageColumnX(s, page.FirstStep), rowY);
  }
  return layout;
}

PageLayout LayOutBarLines(const PageRequest& page) {
  PageLayout layout;
  if (!page.Aids.BarLines)
    return layout;
  for (const Bar& bar : BarsOf(page, page.FirstStep, PageEnd(page) - 1))
    AddBarLine(layout, bar, page.FirstStep);
  return layout;
}

PageLayout LayOutColumn(const PageRequest& page, int64_t s) {
  PageLayout layout;
  const int32_t x = PageColumnX(s, page.FirstStep);
  if (page.Aids.BarLines) {
    for (const Bar& bar : BarsOf(page, s, s))
      AddBarLine(layout, bar, page.FirstStep);
  }
  for (size_t t = 1; t <= TracksToWalk(page.Source); ++t) {
    if (TrackShown(page, t))
      AddStepNotes(layout, page, t, s, x);
  }
  // The notes of the step are laid out whatever the song length; its lyric only within the
  // song and the grid.
  if (s > page.LastStep || s < 0 || s >= static_cast<int64_t>(RowLane(page).Text.size()))
    return layout;
  const int32_t rowY = PlaceLyricRow(layout, page, x, kColumnWidth);
  AddLyric(layout, page, s, x, rowY);
  return layout;
}

int32_t LyricRowY(const PageRequest& page) {
  if (!page.Aids.LyricsBelowNotes)
    return kLyricRowY;
  return RowYBelow(page, LowestHead(page));
}

}  // namespace cantorelle
