#include "model/tempo_map.h"

#include <gtest/gtest.h>

#include "tests/support/smf_builder.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

// Division 96; the conductor slows from 120 to 60 quarters a minute at tick 192, and a note
// track speeds up to 240 at tick 384: tempo events in any track count.
Bytes ThreeTempoSong() {
  return MidiFile(
      {TrackChunk(Track().Tempo(0, 500000).Tempo(192, 1000000).End(0)),
       TrackChunk(Track().NoteOn(0, 0, 60).NoteOff(96, 0, 60).Tempo(288, 250000).End(0))},
      96);
}

TEST(TempoMapTest, EveryTempoEventOfEveryTrackCounts) {
  Result<TempoMap> map = ReadTempoMap(ThreeTempoSong());
  ASSERT_TRUE(map.Ok()) << map.Message();
  EXPECT_EQ(map->Division(), 96);
  ASSERT_EQ(map->Changes().size(), 3u);
  struct Case {
    double tick;
    double seconds;
  };
  // 192 ticks at 0.5 s a quarter, 192 at 1 s a quarter, then 0.25 s a quarter.
  for (const Case& c : {Case{0, 0.0}, Case{96, 0.5}, Case{192, 1.0}, Case{288, 2.0}, Case{384, 3.0},
                        Case{480, 3.25}, Case{432, 3.125}}) {
    EXPECT_DOUBLE_EQ(map->SecondsAtTick(c.tick), c.seconds) << "tick " << c.tick;
  }
  EXPECT_EQ(map->MicrosPerQuarterAt(0), 500000u);
  EXPECT_EQ(map->MicrosPerQuarterAt(200), 1000000u);
  EXPECT_EQ(map->MicrosPerQuarterAt(1000), 250000u);
}

TEST(TempoMapTest, StepsLieAtTheWritersTicks) {
  // Division 98 is no multiple of 4: step s begins at the first tick t with t * 4 / 98 == s.
  const TempoMap map(98);
  EXPECT_EQ(map.StepTick(1), 25);
  EXPECT_EQ(map.StepTick(2), 49);
  EXPECT_DOUBLE_EQ(map.SecondsAtStep(1), 25 * 0.5 / 98);
  EXPECT_DOUBLE_EQ(map.SecondsAtStep(2), 0.25);
  // Between steps the time runs between the two steps' ticks.
  EXPECT_DOUBLE_EQ(map.SecondsAtPosition(1.5), (25 + 12) * 0.5 / 98);
  EXPECT_DOUBLE_EQ(map.SecondsAtPosition(-3), 0.0);
}

TEST(TempoMapTest, NoTempoEventMeansHalfASecondAQuarter) {
  Result<TempoMap> map = ReadTempoMap(MidiFile({TrackChunk(Track().End(0))}, 480));
  ASSERT_TRUE(map.Ok());
  EXPECT_DOUBLE_EQ(map->SecondsAtStep(16), 2.0);
}

TEST(TempoMapTest, LastTempoAtOneTickWinsAndZeroTempoIsIgnored) {
  const TempoMap map(96, {{96, 1000000, 0}, {0, 250000, 0}, {0, 1000000, 0}, {48, 0, 0}});
  ASSERT_EQ(map.Changes().size(), 2u);
  EXPECT_EQ(map.Changes().front().MicrosPerQuarter, 1000000u);
  EXPECT_EQ(map.Changes().back().Tick, 96);
  EXPECT_DOUBLE_EQ(map.SecondsAtTick(96), 1.0);
  EXPECT_DOUBLE_EQ(map.SecondsAtTick(192), 2.0);
}

TEST(TempoMapTest, UnreadableBytesGiveAMessage) {
  for (const Bytes& bytes : {Bytes{}, Str("RIFF...."), HeaderChunk(1, 1, 0x8000 | 25)}) {
    Result<TempoMap> map = ReadTempoMap(bytes);
    EXPECT_FALSE(map.Ok());
    EXPECT_FALSE(map.Message().empty());
  }
  // A tempo event cut short is no tempo; the rest of the song still reads.
  Result<TempoMap> map =
      ReadTempoMap(MidiFile({TrackChunk(Track().Meta(0, 0x51, {0x07, 0xA1}).End(0))}));
  ASSERT_TRUE(map.Ok());
  EXPECT_EQ(map->Changes().size(), 1u);
  EXPECT_EQ(map->Changes().front().MicrosPerQuarter, kDefaultMicrosPerQuarter);
}

TEST(TempoMapTest, SecondsGoBackToTheTicksAndStepsTheyCameFrom) {
  Result<TempoMap> map = ReadTempoMap(ThreeTempoSong());
  ASSERT_TRUE(map.Ok()) << map.Message();
  for (const double tick : {0.0, 1.0, 95.5, 191.0, 192.0, 300.25, 384.0, 1000.0}) {
    EXPECT_NEAR(map->TickAtSeconds(map->SecondsAtTick(tick)), tick, 1e-9) << "tick " << tick;
  }
  EXPECT_DOUBLE_EQ(map->TickAtSeconds(-1.0), 0.0);
  // Step 8 (tick 192) begins at 1 s, step 16 (tick 384) at 3 s, and steps last a sixteenth of
  // a second after that. The time of a step's first tick lies in that step.
  struct Case {
    double seconds;
    int32_t step;
  };
  for (const Case& c : {Case{0.0, 0}, Case{0.124, 0}, Case{0.125, 1}, Case{0.999, 7}, Case{1.0, 8},
                        Case{2.999, 15}, Case{3.0, 16}, Case{3.0625, 17}, Case{3.06, 16}}) {
    EXPECT_EQ(map->StepAtSeconds(c.seconds), c.step) << c.seconds << " s";
  }
}

TEST(TempoMapTest, AStepBeginsAtItsFirstTickWhateverTheDivision) {
  // Division 98: a step is 24.5 ticks; tick t lies in step t * 4 / 98.
  const TempoMap map(98, {{49, 1000000, 0}});
  EXPECT_EQ(map.FirstTickOfStep(0), 0);
  EXPECT_EQ(map.FirstTickOfStep(1), 25);
  EXPECT_EQ(map.FirstTickOfStep(2), 49);
  EXPECT_EQ(map.FirstTickOfStep(-4), 0);
  for (int32_t step = 1; step < 40; ++step) {
    const double begins = map.SecondsAtTick(double(map.FirstTickOfStep(step)));
    EXPECT_EQ(map.StepAtSeconds(begins), step);
    // The step's boundary lies half a tick before its first tick for odd steps.
    const double boundary = map.SecondsAtTick(98.0 * step / 4);
    EXPECT_EQ(map.StepAtSeconds(boundary), step);
    EXPECT_EQ(map.StepAtSeconds(boundary - 1e-6), step - 1);
  }
}

}  // namespace
}  // namespace cantorelle
