/*
 * Checks that ParseTapTimes reads one decimal number of seconds from each line that holds one, and
 * refuses other forms as input errors that name the line.
 */
#include "lyrics/tap_times.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace cantorelle {
namespace {

TEST(TapTimesTest, ReadsOneTimeALine) {
  const auto times = ParseTapTimes("\xEF\xBB\xBF  0\r\n.5\n\n 1.25\t\r\n12\n");
  ASSERT_TRUE(times.Ok()) << times.Message();
  std::vector<std::pair<double, int32_t>> read;
  for (const TapTime& time : times.Value()) {
    read.emplace_back(time.Seconds, time.Line);
  }
  EXPECT_EQ(read, (std::vector<std::pair<double, int32_t>>{{0, 1}, {0.5, 2}, {1.25, 4}, {12, 5}}));
  EXPECT_TRUE(ParseTapTimes("").Ok());
  for (const char* bad : {"1e3\n", "1,5\n", "+1\n", "inf\n", "nan\n", "1 2\n", "0x10\n"}) {
    const auto refused = ParseTapTimes(bad);
    EXPECT_FALSE(refused.Ok()) << bad;
    EXPECT_EQ(refused.Kind(), ErrorKind::Input) << bad;
    EXPECT_TRUE(refused.Message().starts_with("line 1: ")) << refused.Message();
  }
}

}  // namespace
}  // namespace cantorelle
