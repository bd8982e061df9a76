#include "model/song_meter.h"

#include <gtest/gtest.h>

#include "tests/support/smf_builder.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

Bytes Signature(int numerator, int denominatorPower) {
  return Bytes{static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominatorPower), 24, 8};
}

// Division 96 (a bar of 4/4 is 384 ticks): 4/4 for two bars, 3/4 from tick 768, 6/8 from
// 768 + 288 * 2 = 1344 (in a note track: every track counts), and a tempo change at 768.
Bytes MeteredSong() {
  return MidiFile(
      {TrackChunk(Track()
                      .Tempo(0, 500000)
                      .Meta(0, 0x58, Signature(4, 2))
                      .Tempo(768, 1000000)
                      .Meta(0, 0x58, Signature(3, 2))
                      .End(0)),
       TrackChunk(
           Track().NoteOn(0, 0, 60).NoteOff(96, 0, 60).Meta(1248, 0x58, Signature(6, 3)).End(0))},
      96);
}

TEST(SongMeterTest, BarsAndBeatsFollowEveryTimeSignature) {
  const SongMeter meter = ReadSongMeter(MeteredSong());
  ASSERT_EQ(meter.Bars.Changes().size(), 3u);
  const struct {
    int64_t tick;
    BarBeat place;
  } cases[] = {
      {0, {1, 1}},    {95, {1, 1}},   {96, {1, 2}},   {383, {1, 4}},  {384, {2, 1}},
      {768, {3, 1}},  {1055, {3, 3}}, {1056, {4, 1}}, {1343, {4, 3}}, {1344, {5, 1}},
      {1392, {5, 2}}, {1632, {6, 1}}, {-5, {1, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(meter.Bars.AtTick(c.tick), c.place) << "tick " << c.tick;
  // The tempo map: one second a quarter from tick 768 on.
  EXPECT_DOUBLE_EQ(meter.Tempo.SecondsAtTick(768), 4.0);
  EXPECT_DOUBLE_EQ(meter.Tempo.SecondsAtTick(864), 5.0);
}

// A signature in the middle of a bar starts a new bar there; signatures of no beats or of a
// denominator beyond 1/64 are ignored; none at all means 4/4.
TEST(SongMeterTest, UnusualSignaturesAndNoneAtAll) {
  const BarMap cut(96, {{192, 3, 4}, {600, 0, 4}, {700, 5, 128}});
  ASSERT_EQ(cut.Changes().size(), 2u);
  EXPECT_EQ(cut.AtTick(191), (BarBeat{1, 2}));
  EXPECT_EQ(cut.AtTick(192), (BarBeat{2, 1}));
  EXPECT_EQ(cut.AtTick(192 + 288), (BarBeat{3, 1}));
  const SongMeter plain = ReadSongMeter(MidiFile({Conductor()}, 96));
  EXPECT_EQ(plain.Bars.AtTick(384 * 7 + 96 * 2), (BarBeat{8, 3}));
}

// Any bytes give a meter: the default one where the header cannot be read, and whatever lies
// whole before the end of a cut file.
TEST(SongMeterTest, AnyBytesGiveAMeter) {
  EXPECT_EQ(ReadSongMeter({}).Bars.Changes().size(), 1u);
  EXPECT_EQ(ReadSongMeter(Str("MThd")).Tempo.Changes().size(), 1u);
  Bytes song = MeteredSong();
  for (size_t cut = 0; cut <= song.size(); ++cut) {
    const SongMeter meter = ReadSongMeter(std::span<const uint8_t>(song.data(), cut));
    EXPECT_GE(meter.Bars.Changes().size(), 1u);
    EXPECT_GE(meter.Bars.AtTick(10000).Bar, 1);
  }
}

}  // namespace
}  // namespace cantorelle
