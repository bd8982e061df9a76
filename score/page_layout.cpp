#include "score/page_layout.h"

#include <algorithm>
#include <cstddef>
#include <limits>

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
constexpr int32_t kHeadBelowPrint = 550;
constexpr int32_t kHeadHalfHeight = 90;
// A ledger line is drawn through or under a head that reaches within this of its height.
constexpr int32_t kLedgerReach = 40;
// The ledger line spans the head from the blank or sharp before it, a little wider.
constexpr int32_t kLedgerFromColumn = 90;
constexpr int32_t kLedgerWidth = 310;
constexpr int32_t kRuleThickness = 15;  // one pixel at 100 %
// A bar line stands at the left edge of its bar's first column, through both staves; the bar
// number above the treble staff.
constexpr int32_t kBarLineFromColumn = -10;
constexpr int32_t kBarNumberFromColumn = 20;
constexpr int32_t kBarNumberY = kTrebleTopLine - 230;
// The lyric row: the picture's bottom leaves room for one line of 14-point text under it.
constexpr int32_t kLyricLineHeight = 330;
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

bool TrackShown(const PageSpec& spec, size_t t) {
  return spec.Tracks.TrackBoxValue(static_cast<int>(t)) != 0 && spec.Source.Division >= 1;
}

PrintInk NoteInk(const PageSpec& spec, size_t t) {
  const bool dimmed = spec.Aids.HighlightMelody && spec.MelodyTrack > 0 &&
                      static_cast<size_t>(spec.MelodyTrack) != t;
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

// The ledger lines of a head above the treble staff or below the bass staff, nearest first.
void AddLedgerLines(PageLayout& layout, int64_t head, int32_t x, PrintInk ink) {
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

void AddNote(PageLayout& layout, const PageSpec& spec, const NoteEvent& note, int32_t x,
             PrintInk ink) {
  if (spec.Aids.LedgerLines)
    AddLedgerLines(layout, HeadY(note, spec.Source.OctaveShift), x, ink);
  layout.Prints.push_back(PagePrint{PrintKind::Glyph, x, NoteY(note.Pitch, spec.Source.OctaveShift),
                                    NoteGlyph(note.Pitch, note.Duration, spec.Source.Division), 0,
                                    0, ink});
}

void AddStepNotes(PageLayout& layout, const PageSpec& spec, size_t t, int64_t s, int32_t x) {
  const TrackNotes& track = spec.Source.Tracks[t - 1];
  const NoteSpan span = NotesOfSteps(track, spec.Source.Division, s, s);
  const PrintInk ink = NoteInk(spec, t);
  for (size_t i = span.Begin; i < span.End; ++i)
    AddNote(layout, spec, track.Notes[i], x, ink);
}

int64_t PageEnd(const PageSpec& spec) {
  return int64_t{spec.FirstStep} + std::max(spec.PageSteps, 0);
}

// The lowest head printed on the page (the largest Y), if any note is.
std::optional<int64_t> LowestHead(const PageSpec& spec) {
  std::optional<int64_t> lowest;
  const int64_t last = std::min<int64_t>(PageEnd(spec) - 1, spec.LastStep);
  for (size_t t = 1; t <= TracksToWalk(spec.Source); ++t) {
    if (!TrackShown(spec, t))
      continue;
    const TrackNotes& track = spec.Source.Tracks[t - 1];
    const NoteSpan span = NotesOfSteps(track, spec.Source.Division, spec.FirstStep, last);
    for (size_t i = span.Begin; i < span.End; ++i) {
      const int64_t head = HeadY(track.Notes[i], spec.Source.OctaveShift);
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

const std::string& GridLyric(const Song& song, int64_t s) {
  static const std::string kNone;
  if (s < 0 || s >= static_cast<int64_t>(song.Lyrics.Text.size()))
    return kNone;
  return song.Lyrics.Text[static_cast<size_t>(s)];
}

// The lyric of step s as its column prints it: whole, or cut before the next column's lyric.
std::string FittedLyric(const PageSpec& spec, int64_t s) {
  const std::string& text = GridLyric(spec.Source, s);
  if (!spec.Aids.FitSyllables || !spec.LyricWidth || text.empty() ||
      GridLyric(spec.Source, s + 1).empty() || s + 1 > spec.LastStep)
    return text;
  const int32_t room = kColumnWidth - kColumnMargin;
  if (spec.LyricWidth(text) <= room)
    return text;
  return CutToWidth(text, room, spec.LyricWidth);
}

void AddLyric(PageLayout& layout, const PageSpec& spec, int64_t s, int32_t x, int32_t rowY) {
  layout.Prints.push_back(
      PagePrint{PrintKind::Lyric, x, rowY, FittedLyric(spec, s), 0, 0, PrintInk::Current});
}

// Under the lyric row nothing of a note shows: the part of a low note reaching into it is
// covered in the background colour before the lyric prints.
void AddLyricRowCover(PageLayout& layout, const PageSpec& spec, int32_t rowY, int32_t x,
                      int32_t width) {
  if (!spec.Aids.LyricsBelowNotes)
    return;
  const std::optional<int64_t> lowest = LowestHead(spec);
  if (lowest && *lowest + kHeadHalfHeight > rowY)
    AddRule(layout, x, rowY, width, kPictureHeight - rowY, PrintInk::Background);
}

void AddBarLine(PageLayout& layout, const Bar& bar, int32_t F) {
  const int32_t x = PageColumnX(bar.Step, F);
  AddRule(layout, x + kBarLineFromColumn, kTrebleTopLine, kRuleThickness,
          kBassBottomLine - kTrebleTopLine + kRuleThickness, PrintInk::Dimmed);
  layout.Prints.push_back(PagePrint{PrintKind::BarNumber, x + kBarNumberFromColumn, kBarNumberY,
                                    std::to_string(bar.Number), 0, 0, PrintInk::Dimmed});
}

std::vector<Bar> BarsOf(const PageSpec& spec, int64_t from, int64_t to) {
  if (spec.Bars != nullptr)
    return spec.Bars->BarsIn(from, to);
  return BarGrid(spec.Source.Division, {}).BarsIn(from, to);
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

PageSpec SpecOf(const ScoreContext& ctx, int32_t first) {
  return PageSpec{
      ctx.song, ctx.trackBoxes, first, ctx.PageSteps, ctx.sequencer.Length(), ctx.MelodyTrack,
      ctx.Aids, ctx.Bars,       {}};
}

PageLayout LayOutPageNotes(const PageSpec& spec) {
  PageLayout layout;
  const int64_t end = std::min<int64_t>(PageEnd(spec), int64_t{spec.LastStep} + 1);
  for (size_t t = 1; t <= TracksToWalk(spec.Source); ++t) {
    if (!TrackShown(spec, t))
      continue;
    for (int64_t s = spec.FirstStep; s < end; ++s)
      AddStepNotes(layout, spec, t, s, PageColumnX(s, spec.FirstStep));
  }
  return layout;
}

PageLayout LayOutPageLyrics(const PageSpec& spec) {
  PageLayout layout;
  const int32_t rowY = LyricRowY(spec);
  AddLyricRowCover(layout, spec, rowY, 0,
                   kPictureWidth + (spec.PageSteps - kStepsPerPage) * kColumnWidth);
  const int64_t end = std::min<int64_t>(PageEnd(spec), int64_t{spec.LastStep} + 1);
  for (int64_t s = spec.FirstStep; s < end; ++s) {
    if (s >= 0 && s < static_cast<int64_t>(spec.Source.Lyrics.Text.size()))
      AddLyric(layout, spec, s, PageColumnX(s, spec.FirstStep), rowY);
  }
  return layout;
}

PageLayout LayOutBarLines(const PageSpec& spec) {
  PageLayout layout;
  if (!spec.Aids.BarLines)
    return layout;
  for (const Bar& bar : BarsOf(spec, spec.FirstStep, PageEnd(spec) - 1))
    AddBarLine(layout, bar, spec.FirstStep);
  return layout;
}

PageLayout LayOutColumn(const PageSpec& spec, int64_t s) {
  PageLayout layout;
  const int32_t x = PageColumnX(s, spec.FirstStep);
  if (spec.Aids.BarLines) {
    for (const Bar& bar : BarsOf(spec, s, s))
      AddBarLine(layout, bar, spec.FirstStep);
  }
  for (size_t t = 1; t <= TracksToWalk(spec.Source); ++t) {
    if (TrackShown(spec, t))
      AddStepNotes(layout, spec, t, s, x);
  }
  // The notes of the step are laid out whatever the song length; its lyric only within the
  // song and the grid.
  if (s > spec.LastStep || s < 0 || s >= static_cast<int64_t>(spec.Source.Lyrics.Text.size()))
    return layout;
  const int32_t rowY = LyricRowY(spec);
  AddLyricRowCover(layout, spec, rowY, x, kColumnWidth);
  AddLyric(layout, spec, s, x, rowY);
  return layout;
}

int32_t LyricRowY(const PageSpec& spec) {
  if (!spec.Aids.LyricsBelowNotes)
    return kLyricRowY;
  const std::optional<int64_t> lowest = LowestHead(spec);
  if (!lowest)
    return kLyricRowY;
  const int64_t below = *lowest + kLyricGapBelowHead;
  return static_cast<int32_t>(
      std::clamp<int64_t>(below, kLyricRowY, kPictureHeight - kLyricLineHeight));
}

}  // namespace cantorelle
