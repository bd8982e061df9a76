#include "lyrics/tap_time.h"

#include <gtest/gtest.h>

namespace cantorelle {
namespace {

// Division 96, a step is 24 ticks: 120 quarters a minute (1/8 s a step) up to step 8, then 60
// (1/4 s a step) up to step 16, then 240 (1/16 s a step). Step 8 begins at 1 s, step 16 at 3 s.
TempoMap ChangingTempo() {
  return TempoMap(96, {{0, 500000, 0}, {192, 1000000, 0}, {384, 250000, 0}});
}

TEST(TapTimeTest, TheTempoMapScaledByTheSpeedDecidesTheStep) {
  const TempoMap map = ChangingTempo();
  struct Case {
    int32_t speed;
    int32_t from;
    double seconds;
    int32_t step;
  };
  for (const Case& c : {
           // At 100 %: from step 4 (0.5 s into the song).
           Case{100, 4, 0.0, 4},
           Case{100, 4, 0.124, 4},
           Case{100, 4, 0.126, 5},
           Case{100, 4, 0.5, 8},
           Case{100, 4, 0.7, 8},
           Case{100, 4, 2.5, 16},
           Case{100, 4, 2.6, 17},
           Case{100, 4, -0.3, 4},
           // At 50 % a second is half a second of the song.
           Case{50, 4, 1.0, 8},
           Case{50, 4, 1.4, 8},
           Case{50, 4, 4.99, 15},
           Case{50, 4, 5.0, 16},
           Case{50, 4, 5.2, 17},
           Case{50, 0, 0.249, 0},
           Case{50, 0, 0.251, 1},
           // At 75 %: 0.8 s is 0.6 s of the song, from 0.5 s: 1.1 s, in step 8.
           Case{75, 4, 0.8, 8},
           Case{75, 4, 3.4, 16},
           Case{75, 4, 3.5, 18},
           Case{75, 12, 0.0, 12},
           Case{75, 12, 4.0 / 3.0 - 0.001, 15},
       }) {
    EXPECT_EQ(StepAtPlayTime(map, c.from, c.speed, c.seconds), c.step)
        << c.speed << " % from step " << c.from << ", " << c.seconds << " s";
  }
}

TEST(TapTimeTest, EveryStepStartsWhenTheDeviceReachesIt) {
  // Division 98 (steps of 24.5 ticks) and the changing tempo: for every speed, the time at
  // which a play from step 3 reaches step s lies in s, a microsecond before it in s - 1.
  const TempoMap map(98, {{100, 800000, 0}, {333, 300000, 0}});
  for (const int32_t speed : kPlaySpeeds) {
    const double start = map.SecondsAtTick(double(map.FirstTickOfStep(3)));
    for (int32_t step = 4; step < 60; ++step) {
      const double reached = (map.SecondsAtTick(98.0 * step / 4) - start) * 100.0 / speed;
      EXPECT_EQ(StepAtPlayTime(map, 3, speed, reached), step) << speed << " %, step " << step;
      EXPECT_EQ(StepAtPlayTime(map, 3, speed, reached - 1e-6), step - 1)
          << speed << " %, step " << step;
    }
  }
}

TEST(TapTimeTest, OnlyTheThreeSpeedsArePlaySpeeds) {
  for (const int32_t percent : {100, 75, 50}) {
    EXPECT_TRUE(IsPlaySpeed(percent));
  }
  for (const int32_t percent : {0, 1, 25, 60, 99, 101, 150, -50}) {
    EXPECT_FALSE(IsPlaySpeed(percent));
  }
}

}  // namespace
}  // namespace cantorelle
