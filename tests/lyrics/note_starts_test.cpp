#include "lyrics/note_starts.h"

#include <gtest/gtest.h>

namespace cantorelle {
namespace {

// Division 96 (24 ticks a step): track 1 starts notes at steps 2, 2 (a chord), 5 (at a tick
// inside the step) and 9; track 2 has none.
Song TwoTrackSong() {
  Song song;
  song.Division = 96;
  song.TrackCount = 2;
  song.Tracks.resize(2);
  for (const int32_t tick : {48, 48, 130, 216})
    song.Tracks[0].Notes.push_back(NoteEvent{tick, 0x90, 60, 24});
  song.Tracks[0].NoteCount = 4;
  return song;
}

TEST(NoteStartsTest, NextAndPreviousNoteStartOfATrack) {
  const Song song = TwoTrackSong();
  const struct {
    int32_t step;
    std::optional<int32_t> next;
    std::optional<int32_t> previous;
  } cases[] = {
      {0, 2, std::nullopt},
      {1, 2, std::nullopt},
      {2, 5, std::nullopt},
      {3, 5, 2},
      {5, 9, 2},
      {6, 9, 5},
      {9, std::nullopt, 5},
      {40, std::nullopt, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextNoteStart(song, 1, c.step), c.next) << "step " << c.step;
    EXPECT_EQ(PreviousNoteStart(song, 1, c.step), c.previous) << "step " << c.step;
  }
  for (const int32_t track : {0, 2, 3, -1}) {
    EXPECT_EQ(NextNoteStart(song, track, 0), std::nullopt);
    EXPECT_EQ(PreviousNoteStart(song, track, 10), std::nullopt);
  }
}

}  // namespace
}  // namespace cantorelle
