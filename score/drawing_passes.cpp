#include "score/drawing_passes.h"

#include "model/lyric_events.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "score/scan_counter.h"
#include "score/score_layout.h"

namespace cantorelle {

namespace {

// There are sixteen track boxes; no song has more note tracks than that.
constexpr size_t kTrackBoxes = 16;

// Tracks 1..N that the note passes walk: TrackCount, bounded by the tracks the song really holds
// (a failed load can leave the two apart) and by the track boxes.
size_t TracksToWalk(const Song& song) {
  if (song.TrackCount < 1)
    return 0;
  return std::min({static_cast<size_t>(song.TrackCount), song.Tracks.size(), kTrackBoxes});
}

// Notes 1..N of a track that exist.
int32_t NotesInTrack(const TrackNotes& track) {
  const auto held = static_cast<int64_t>(track.Notes.size());
  return static_cast<int32_t>(std::clamp<int64_t>(track.NoteCount, 0, held));
}

// The step of a note: StartTick * 4 / Division, truncating. 64-bit, as StartTick * 4 overflows
// 32 bits for ticks from 2^29 on. Only called with a Division of at least 1.
int64_t NoteStep(const NoteEvent& note, int32_t division) {
  return static_cast<int64_t>(note.StartTick) * 4 / division;
}

void PrintNote(ScoreContext& ctx, const NoteEvent& note, int32_t x) {
  ctx.picture.SetCurrentX(x);
  ctx.picture.SetCurrentY(NoteY(note.Pitch, ctx.song.OctaveShift));
  ctx.picture.Print(NoteGlyph(note.Pitch, note.Duration, ctx.song.Division));
}

// Prints the lyric of step s at X in the lyric font, then makes the music font current again.
// Steps that are no index of the lyric grid print nothing.
// A step whose syllables keep their own ticks shows them joined with a thin space.
void PrintLyric(ScoreContext& ctx, int64_t s, int32_t x) {
  const LyricGrid& lyrics = ctx.song.Lyrics;
  if (s < 0 || s >= static_cast<int64_t>(lyrics.Text.size()))
    return;
  if (!lyrics.Timed.empty() && lyrics.Timed.contains(static_cast<int32_t>(s))) {
    PrintLyricText(ctx.picture, x, ScoreLyric(lyrics, s));
    return;
  }
  PrintLyricText(ctx.picture, x, lyrics.Text[static_cast<size_t>(s)]);
}

// Start of a track's scan: the stopped sequencer sends the pass back to the first note, also
// for a hidden track. Returns whether the track is drawn at all.
bool BeginTrack(ScoreContext& ctx, size_t t, int32_t& cursor) {
  if (ctx.sequencer.State() == SequencerMode::Stopped)
    cursor = 1;
  if (ctx.trackBoxes.TrackBoxValue(static_cast<int>(t)) == 0)
    return false;
  // A song without a division has no note steps: nothing of it is drawn.
  return ctx.song.Division >= 1;
}

// Scans the notes of a track from the cursor on, printing those of step s through print(note),
// up to the first note after step s. While the sequencer plays, the cursor keeps that note, so
// the next scan of the same pass starts there.
template <typename PrintFn>
void ScanStep(ScoreContext& ctx, const TrackNotes& track, int32_t& cursor, int64_t s,
              PrintFn print) {
  const int32_t count = NotesInTrack(track);
  for (int32_t i = std::max(cursor, 1); i <= count; ++i) {
    scan_counter::CountNoteExamined();
    const NoteEvent& note = track.Notes[static_cast<size_t>(i - 1)];
    const int64_t n = NoteStep(note, ctx.song.Division);
    if (n == s) {
      print(note);
    } else if (n > s) {
      if (ctx.sequencer.State() == SequencerMode::Playing)
        cursor = i;
      return;
    }
  }
}

int32_t PageColumnX(int64_t s, int32_t F) {
  return kFirstColumnX + static_cast<int32_t>(s - F) * kColumnWidth;
}

}  // namespace

void PrintLyricText(Surface& picture, int32_t x, std::string_view text) {
  picture.SetFontName(kLyricFontName);
  picture.SetFontSize(kLyricFontSize);
  picture.SetCurrentX(x);
  picture.SetCurrentY(kLyricRowY);
  picture.Print(text);
  picture.SetFontName(kMusicFontName);
  picture.SetFontSize(kMusicFontSize);
}

void DrawNotes(ScoreContext& ctx, int32_t F) {
  const size_t tracks = TracksToWalk(ctx.song);
  for (size_t t = 1; t <= tracks; ++t) {
    TrackNotes& track = ctx.song.Tracks[t - 1];
    if (!BeginTrack(ctx, t, track.DrawFrom))
      continue;
    for (int64_t s = F; s < static_cast<int64_t>(F) + ctx.PageSteps; ++s) {
      if (s > ctx.sequencer.Length())
        break;
      const int32_t x = PageColumnX(s, F);
      ScanStep(ctx, track, track.DrawFrom, s,
               [&](const NoteEvent& note) { PrintNote(ctx, note, x); });
    }
  }
}

void DrawColumn(ScoreContext& ctx, int32_t s) {
  const size_t tracks = TracksToWalk(ctx.song);
  for (size_t t = 1; t <= tracks; ++t) {
    TrackNotes& track = ctx.song.Tracks[t - 1];
    if (!BeginTrack(ctx, t, track.ColumnFrom))
      continue;
    ScanStep(ctx, track, track.ColumnFrom, s, [&](const NoteEvent& note) {
      PrintNote(ctx, note, ColumnX(s, ctx.scroll.FirstVisibleStep()));
    });
  }
  // The notes of the step are drawn whatever the song length; its lyric only within the song.
  if (s > ctx.sequencer.Length())
    return;
  PrintLyric(ctx, s, ColumnX(s, ctx.scroll.FirstVisibleStep()));
}

void DrawLyrics(ScoreContext& ctx, int32_t F) {
  for (int64_t s = F; s < static_cast<int64_t>(F) + ctx.PageSteps; ++s) {
    if (s > ctx.sequencer.Length())
      continue;
    PrintLyric(ctx, s, PageColumnX(s, F));
  }
}

}  // namespace cantorelle
