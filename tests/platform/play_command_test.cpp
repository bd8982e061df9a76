/*
 * Calls the play command in-process with argument lists and judges it by its exit code, the WAV
 * bytes it writes and what it prints to stderr. The fixture writes one small song into a folder of
 * its own before each test and removes the folder afterwards, so the tests share no files.
 */
#include "cli/play_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/platform/smf_fixture.h"

namespace cantorelle {
namespace {

using testing::SmfBytes;
using testing::TrackBytes;

class PlayCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running in parallel out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("play_command_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    // 96 ticks a quarter; 120 a minute for steps 0-7 (125 ms a step), 60 from step 8 (250 ms).
    auto conductor = TrackBytes().Tempo(0, 500000).Tempo(8 * 24, 1000000).End(16 * 24);
    TrackBytes notes;
    // A one-step note on every even step, so a range of two or more steps always contains one.
    for (uint32_t s = 0; s < 16; s += 2)
      notes.Note(s * 24, 24, 64);
    // The last note ends at tick 360; ending the track at 384 makes the song a full 16 steps.
    song_ = Write("song.kar", SmfBytes(96, {conductor, notes.End(16 * 24)}));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  std::string song_;
};

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads n bytes, at most 4, lowest first: 44 AC 00 00 gives 0xAC44, 44100. The caller must make
// sure they exist.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i)
    v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

TEST_F(PlayCommandTest, RendersTheRangeIntoAWavAsLongAsItsSteps) {
  struct Case {
    std::vector<std::string> range;
    double seconds;
  };
  // Steps 6 to 10 straddle the tempo change: 0.25 s + 0.5 s = 0.75 s, or 33075 frames. An end of
  // 999 stops at step 16.
  const std::vector<Case> cases = {
      {{}, 8 * 0.125 + 8 * 0.25},
      {{"--from", "6", "--to", "10"}, 2 * 0.125 + 2 * 0.25},
      {{"--from=8"}, 8 * 0.25},
      {{"--to", "4", "--kar"}, 4 * 0.125},
      {{"--to", "999"}, 8 * 0.125 + 8 * 0.25},
  };
  for (const Case& c : cases) {
    const std::string wav = Out("out.wav");
    std::vector<std::string> args = {song_, "--wav", wav, "--force"};  // the last case's WAV
    args.insert(args.end(), c.range.begin(), c.range.end());
    ASSERT_EQ(RunPlayCommand(args), 0);
    const auto bytes = ReadAll(wav);
    // Stops the test before the fixed header offsets below could read past a short file.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
    EXPECT_EQ(Le(bytes, 22, 2), 2u);      // stereo
    EXPECT_EQ(Le(bytes, 24, 4), 44100u);  // frames a second
    EXPECT_EQ(Le(bytes, 34, 2), 16u);     // bits a sample
    const uint32_t dataBytes = Le(bytes, 40, 4);
    EXPECT_EQ(dataBytes + 44, bytes.size());
    EXPECT_NEAR(dataBytes / 4.0, c.seconds * 44100, 1.0);
    int peak = 0;
    // The cast to int16_t restores the sign, so 0xFFFF counts as -1 and not as a peak of 65535.
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
      peak = std::max(peak, std::abs(static_cast<int16_t>(Le(bytes, i, 2))));
    }
    EXPECT_GT(peak, 300);  // every range holds a note
  }
}

TEST_F(PlayCommandTest, PlaysInRealTimeAndExits) {
  // No sound card is needed: without one the range plays on the silent clock.
  EXPECT_EQ(RunPlayCommand({song_, "--from", "2", "--to", "4"}), 0);
}

TEST_F(PlayCommandTest, ReportsUsageErrorsAndFailures) {
  const std::string garbage = Write("garbage.mid", {'M', 'T', 'h', 'd', 0, 0});
  struct Case {
    std::vector<std::string> args;
    int exit;
  };
  // Exit code 2 is for arguments refused as such, 1 for a well-formed command that fails: 5 to 4
  // gives 2, but a start of 17 in a 16-step song gives 1.
  const std::vector<Case> cases = {
      {{}, 2},
      {{song_, song_}, 2},
      {{song_, "--from"}, 2},
      {{song_, "--from", "x"}, 2},
      {{song_, "--to", "-3"}, 2},
      {{song_, "--from", "5", "--to", "4"}, 2},
      {{song_, "--loud"}, 2},
      {{Out("missing.mid"), "--wav", Out("a.wav")}, 1},
      {{garbage, "--wav", Out("a.wav")}, 1},
      {{song_, "--from", "17", "--wav", Out("a.wav")}, 1},
      {{song_, "--wav", (dir_ / "no" / "such" / "dir.wav").string()}, 1},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    const int exit = RunPlayCommand(c.args);
    // Ends the capture, so each case starts a fresh one.
    const std::string message = ::testing::internal::GetCapturedStderr();
    std::string joined;
    for (const auto& a : c.args)
      joined += a + " ";
    EXPECT_EQ(exit, c.exit) << joined;
    EXPECT_FALSE(message.empty()) << joined;
  }
  // Three failing cases name this path, and none may leave a file there.
  EXPECT_FALSE(std::filesystem::exists(Out("a.wav")));
}

}  // namespace
}  // namespace cantorelle
