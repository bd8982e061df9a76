// The "Lyrics" track of lyric events in the recommended-practice form.
#include "kar/lyric_event_track.h"

#include <gtest/gtest.h>

#include "model/smf_events.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::kar {
namespace {

using Events = std::vector<std::tuple<int32_t, int, std::string>>;

// The track read back by the playback reader, inside a file of its own.
Events ReadBack(const std::vector<uint8_t>& chunk) {
  // BuildLyricEventTrack returns a bare track chunk, so a one-track header is put in front to make
  // it parseable. Its division of 96 does not affect the ticks compared, which is why a track
  // built for division 30 can be read back here too.
  std::vector<uint8_t> file = cantorelle::testing::HeaderChunk(1, 1, 96);
  file.insert(file.end(), chunk.begin(), chunk.end());
  const auto parsed = ParseSmfEvents(file);
  EXPECT_TRUE(parsed.Ok());
  Events events;
  // Guards the access to Tracks[0]. ASSERT macros need a function returning void, so the failure
  // is recorded by hand and an empty list returned.
  if (!parsed.Ok() || parsed->Tracks.size() != 1) {
    ADD_FAILURE() << "not one track";
    return events;
  }
  for (const SmfEvent& e : parsed->Tracks[0].Events) {
    events.emplace_back(e.Tick, e.MetaType, std::string(e.Payload.begin(), e.Payload.end()));
  }
  return events;
}

// A leading "/" becomes a "\r" event and a leading "\" a "\n" event, each placed before its text
// at the same tick. At 24 ticks a step, "/world" in step 4 gives two events at tick 96. A bare "/"
// gives the "\r" alone, and the track ends at the tick of its last event.
TEST(LyricEventTrackTest, MarkersBecomeCarriageReturnsAndLineFeeds) {
  std::vector<std::string> grid(13);
  grid[0] = "Hel";
  grid[2] = "lo ";
  grid[4] = "/world";
  grid[8] = "\\Next";
  grid[12] = "/";
  const auto chunk = BuildLyricEventTrack(grid, nullptr, 96, "windows-1252");
  ASSERT_TRUE(chunk.Ok()) << chunk.Message();
  EXPECT_EQ(ReadBack(chunk.Value()), (Events{{0, 0x03, "Lyrics"},
                                             {0, 0x05, "Hel"},
                                             {48, 0x05, "lo "},
                                             {96, 0x05, "\r"},
                                             {96, 0x05, "world"},
                                             {192, 0x05, "\n"},
                                             {192, 0x05, "Next"},
                                             {288, 0x05, "\r"},
                                             {288, 0x2F, ""}}));
}

TEST(LyricEventTrackTest, TextsInTheGivenEncodingAndTheTicksOfTheDivision) {
  std::vector<std::string> grid(4);
  // Six bytes of UTF-8 here, but three in the event, one for each letter in windows-1251.
  grid[1] = "При";
  grid[3] = "вет";
  const auto chunk = BuildLyricEventTrack(grid, nullptr, 30, "windows-1251");
  ASSERT_TRUE(chunk.Ok()) << chunk.Message();
  // Step s at its first tick, where the "Words" track puts its text: 8 and 23 (7 and 22, the
  // products truncated, lie in steps 0 and 2).
  EXPECT_EQ(ReadBack(chunk.Value()), (Events{{0, 0x03, "Lyrics"},
                                             {8, 0x05, "\xCF\xF0\xE8"},
                                             {23, 0x05, "\xE2\xE5\xF2"},
                                             {23, 0x2F, ""}}));
}

// One unstorable character refuses the whole track; no substitute is written. The message names
// the step, the encoding and the character with its code point.
TEST(LyricEventTrackTest, ATextTheEncodingCannotHoldIsRefusedNamingIt) {
  std::vector<std::string> grid(6);
  grid[5] = "snow ☃";
  const auto chunk = BuildLyricEventTrack(grid, nullptr, 96, "windows-1251");
  ASSERT_FALSE(chunk.Ok());
  EXPECT_EQ(chunk.Message(),
            "The lyric at step 5 holds a character that windows-1251 cannot store: \"☃\" "
            "(U+2603).");
}

}  // namespace
}  // namespace cantorelle::kar
