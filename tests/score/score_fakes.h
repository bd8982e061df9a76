#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/song.h"
#include "score/score_context.h"
#include "tests/support/recording_surface.h"

namespace cantorelle::testing {

// The sixteen track boxes, all checked unless the test says otherwise.
class FakeTrackBoxes : public TrackVisibility {
 public:
  std::array<int, 17> values{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int TrackBoxValue(int track) const override { return values.at(static_cast<size_t>(track)); }
};

// The scroll bar's value: the first visible step.
class FakeScroll : public ScrollPosition {
 public:
  int32_t first = 0;
  int32_t FirstVisibleStep() const override { return first; }
};

inline NoteEvent Note(int32_t startTick, int pitch, int32_t duration) {
  return NoteEvent{startTick, 0x90, static_cast<uint8_t>(pitch), duration};
}

inline TrackNotes Track(std::vector<NoteEvent> notes) {
  TrackNotes track;
  track.NoteCount = static_cast<int32_t>(notes.size());
  track.Notes = std::move(notes);
  return track;
}

// A song with the given tracks and a lyric grid for steps 0..length, all entries empty.
inline Song MakeSong(int32_t division, std::vector<TrackNotes> tracks, int32_t length) {
  Song song;
  song.Division = division;
  song.TrackCount = static_cast<int32_t>(tracks.size());
  song.Tracks = std::move(tracks);
  song.Length = length;
  song.Lyrics.Text.assign(static_cast<size_t>(length) + 1, "");
  return song;
}

// A song, a recording picture and the fakes, wired into a context; the length in steps that the
// device counts is the song's unless the test sets another.
struct ScoreRig {
  explicit ScoreRig(Song s) : song(std::move(s)), songSteps(song.Length) {}
  Song song;
  int32_t songSteps;
  RecordingSurface picture;
  FakeTrackBoxes boxes;
  FakeScroll scroll;
  ScoreContext Context() {
    ScoreContext ctx{song, picture, boxes, scroll};
    ctx.SongSteps = songSteps;
    return ctx;
  }
};

using Print = RecordingSurface::PrintRecord;

// Failure messages show a print as text, point, colour and font.
inline void PrintTo(const Print& p, std::ostream* out) {
  *out << '"' << p.text << "\" at (" << p.x << ", " << p.y << ") colour " << p.color << ' '
       << p.font << ' ' << p.size;
}

// A note glyph as the passes print it: music font at 24 points.
inline Print NotePrint(std::string text, int32_t x, int32_t y, int color = kBlack) {
  return Print{std::move(text), x, y, color, kMusicFontName, kMusicFontSize};
}

// A lyric as the passes print it: on the lyric row in Arial at 14 points.
inline Print LyricPrint(std::string text, int32_t x, int color = kBlack) {
  return Print{std::move(text), x, 3500, color, kLyricFontName, kLyricFontSize};
}

}  // namespace cantorelle::testing
