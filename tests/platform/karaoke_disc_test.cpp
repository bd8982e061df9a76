// The MP3+G pair as players read it: the .cdg decoded by ffmpeg's CD+G decoder (its size 7,200
// bytes a second of song, the title page, the wipe over each syllable after its time and never
// before), the .mp3 read by ffprobe (the song's length); a render stopped midway or failing on
// a full disk leaving no file.
#include "platform/karaoke_disc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exports/cdg_disc.h"
#include "model/singers.h"
#include "tests/platform/smf_fixture.h"
#include "tests/support/command_output.h"
#include "tests/support/full_disk.h"

namespace cantorelle {
namespace {

using testing::Bytes;
using testing::CommandOutput;
using testing::SmfBytes;
using testing::TrackBytes;

// 96 ticks a quarter at 120 a minute (0.125 s a step): 4.5 s of song, a note on every other
// step.
Bytes Song() {
  auto conductor = TrackBytes().Tempo(0, 500000).End(36 * 24);
  TrackBytes notes;
  for (uint32_t s = 0; s < 36; s += 2)
    notes.Note(s * 24, 24, 64);
  return SmfBytes(96, {conductor, notes.End(36 * 24)});
}
constexpr double kSongSeconds = 4.5;

// One line of four syllables after two seconds of title: each wipes until the next one's time.
struct Syllable {
  int Step;
  const char* Text;
  double Seconds;
};
const std::vector<Syllable> kSyllables = {
    {16, "\\Ka", 2.0}, {20, "ra", 2.5}, {24, "o ", 3.0}, {30, "ke", 3.75}};

std::vector<std::string> LyricTexts() {
  std::vector<std::string> texts(37);
  for (const Syllable& s : kSyllables)
    texts[static_cast<std::size_t>(s.Step)] = s.Text;
  return texts;
}

// The picture ffmpeg's CD+G decoder shows at a time, 300 × 216 RGB.
struct Frame {
  std::string Rgb;
  bool Has(int x, int y, uint32_t colour) const {
    const std::size_t at = std::size_t(y * 300 + x) * 3;
    return uint8_t(Rgb[at]) == (colour >> 16) && uint8_t(Rgb[at + 1]) == ((colour >> 8) & 255) &&
           uint8_t(Rgb[at + 2]) == (colour & 255);
  }
  // The rightmost column showing colour, -1 where none does.
  int Rightmost(uint32_t colour) const {
    int right = -1;
    for (int y = 0; y < 216; ++y)
      for (int x = 0; x < 300; ++x)
        if (Has(x, y, colour))
          right = std::max(right, x);
    return right;
  }
};

Frame FrameAt(const std::string& cdg, double seconds) {
  // The decoder gives a picture only for packets that draw: the fps filter repeats the last one
  // drawn, so that the picture at a time is the one on the screen then.
  Frame frame{CommandOutput("ffmpeg -v error -f cdg -i '" + cdg + "' -vf fps=100 -ss " +
                            std::to_string(seconds) +
                            " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null")};
  EXPECT_EQ(frame.Rgb.size(), 300u * 216 * 3) << "at " << seconds << " s";
  frame.Rgb.resize(300u * 216 * 3);
  return frame;
}

// The palette's colours as the decoder widens 4 bits a channel to 8.
constexpr uint32_t kSung = 0xFFCC11;
constexpr uint32_t kUnsung = 0xEEEEEE;
constexpr uint32_t kTitle = 0x77CCFF;

class KaraokeDiscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("karaoke_disc_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  static std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Result<std::string> Render(const std::string& path,
                             const std::function<bool(double)>& keepGoing = {}) {
    song_ = Song();
    return RenderKaraokeDisc(KaraokeVideoSong{song_, LyricTexts(), "Test Song"}, path, keepGoing);
  }

  std::filesystem::path dir_;
  Bytes song_;
};

TEST_F(KaraokeDiscTest, PlayersReadThePairAndTheWipeStartsAfterEachSyllablesTime) {
  const std::string cdg = PathOf("song.cdg");
  const Result<std::string> rendered = Render(cdg);
  ASSERT_TRUE(rendered.Ok()) << rendered.Message();
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"song.cdg", "song.mp3"}));
  EXPECT_EQ(std::filesystem::file_size(cdg), std::uintmax_t(kSongSeconds * 7200));

  // The decoder reads every packet without a complaint.
  EXPECT_EQ(CommandOutput("ffmpeg -v error -f cdg -i '" + cdg + "' -f null - 2>&1"), "");
  const std::string probe = CommandOutput(
      "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,bit_rate:format="
      "duration -of csv=p=0 '" +
      PathOf("song.mp3") + "'");
  const auto newline = probe.find('\n');
  ASSERT_NE(newline, std::string::npos) << probe;
  EXPECT_EQ(probe.substr(0, newline), "mp3,44100,2,192000");
  EXPECT_NEAR(std::stod(probe.substr(newline + 1)), kSongSeconds, 0.1) << probe;

  // The title page first, in the title's colour, then the line: nothing sung before the first
  // syllable.
  const Frame title = FrameAt(cdg, 0.8);
  EXPECT_GE(title.Rightmost(kTitle), 0);
  EXPECT_EQ(title.Rightmost(kUnsung), -1);
  const Frame waiting = FrameAt(cdg, kSyllables[0].Seconds - 0.05);
  EXPECT_GE(waiting.Rightmost(kUnsung), 0);
  EXPECT_EQ(waiting.Rightmost(kSung), -1);
  EXPECT_EQ(waiting.Rightmost(kTitle), -1);

  // Shortly before each later syllable the wipe has not reached it; shortly after, it has moved
  // into it. 0.1 s of a syllable is several pixels of wipe at this type size.
  for (std::size_t s = 0; s < kSyllables.size(); ++s) {
    SCOPED_TRACE(kSyllables[s].Text);
    const Frame before = FrameAt(cdg, kSyllables[s].Seconds - 0.04);
    const Frame after = FrameAt(cdg, kSyllables[s].Seconds + 0.1);
    EXPECT_GT(after.Rightmost(kSung), before.Rightmost(kSung) + 2);
    if (s > 0) {
      // The syllable before is sung nearly to its end, and the line's rest waits unsung.
      EXPECT_GT(before.Rightmost(kUnsung), before.Rightmost(kSung));
    }
  }
}

// A duet: Ann's line "Karaoke" and Bob's "Hey you" (steps 18, 22), sung at the same time, on
// one page: each unsung in the singer's entry of the palette, on a row of its own, Ann's above;
// Bob's wiped into the sung colour once he has sung it.
TEST_F(KaraokeDiscTest, ADuetShowsEachSingersLineInTheirColour) {
  song_ = Song();
  KaraokeVideoSong song{song_, LyricTexts(), ""};
  song.MoreLanes.assign(1, std::vector<std::string>(37));
  song.MoreLanes[0][18] = "Hey ";
  song.MoreLanes[0][22] = "you";
  song.Colours = {kSingerPalette[0], kSingerPalette[1]};
  const std::string cdg = PathOf("duet.cdg");
  const Result<std::string> rendered = RenderKaraokeDisc(song, cdg, {});
  ASSERT_TRUE(rendered.Ok()) << rendered.Message();
  // The palette's colour as the decoder widens 4 bits a channel to 8.
  const auto widened = [](uint32_t rgb) {
    const exports::CdgColour c = exports::CdgColourOf(rgb);
    return uint32_t((c >> 8) & 15) * 0x110000u + uint32_t((c >> 4) & 15) * 0x1100u +
           uint32_t(c & 15) * 0x11u;
  };
  const uint32_t ann = widened(kSingerPalette[0]);
  const uint32_t bob = widened(kSingerPalette[1]);
  const auto rows = [](const Frame& frame, uint32_t colour) {
    int top = 216;
    int bottom = -1;
    for (int y = 0; y < 216; ++y)
      for (int x = 0; x < 300; ++x)
        if (frame.Has(x, y, colour)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return std::make_pair(top, bottom);
  };
  const Frame waiting = FrameAt(cdg, 1.9);
  const auto [annTop, annBottom] = rows(waiting, ann);
  const auto [bobTop, bobBottom] = rows(waiting, bob);
  ASSERT_GE(annBottom, 0);
  ASSERT_GE(bobBottom, 0);
  EXPECT_LT(annBottom, bobTop) << "Ann's row above Bob's";
  EXPECT_EQ(waiting.Rightmost(kUnsung), -1);
  EXPECT_EQ(waiting.Rightmost(kSung), -1);
  // At 3.5 s Bob's line is sung (his "you" over a quarter note, to 3.25 s) and Ann's "ke" not.
  const Frame later = FrameAt(cdg, 3.5);
  EXPECT_EQ(rows(later, bob).second, -1);
  EXPECT_GE(rows(later, ann).second, 0);
  EXPECT_GE(later.Rightmost(kSung), 0);
}

TEST_F(KaraokeDiscTest, AStoppedRenderLeavesTheOldFilesAndNothingElse) {
  const std::string cdg = PathOf("song.cdg");
  for (const char* name : {"song.cdg", "song.mp3"}) {
    std::FILE* old = std::fopen(PathOf(name).c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("old", old);
    std::fclose(old);
  }
  // Stopped in the graphics and in the sound.
  for (const double stopAt : {0.0, 0.5}) {
    SCOPED_TRACE(stopAt);
    double seen = -1;
    const Result<std::string> rendered = Render(cdg, [&](double share) {
      EXPECT_GE(share, seen);
      seen = share;
      return share < stopAt;
    });
    ASSERT_FALSE(rendered.Ok());
    EXPECT_EQ(rendered.Message(), "the render of " + cdg + " was stopped");
    EXPECT_GE(seen, stopAt);
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"song.cdg", "song.mp3"}));
    EXPECT_EQ(std::filesystem::file_size(cdg), 3u);
    EXPECT_EQ(std::filesystem::file_size(PathOf("song.mp3")), 3u);
  }
}

TEST_F(KaraokeDiscTest, AFullDiskFailsNamingTheFileAndLeavesNothing) {
  testing::FullDisk disk;
  if (const std::string reason = disk.Mount(); !reason.empty())
    GTEST_SKIP() << reason;
  ASSERT_TRUE(disk.Fill());
  const std::string path = disk.File("song.cdg");
  const Result<std::string> rendered = Render(path);
  ASSERT_FALSE(rendered.Ok());
  EXPECT_EQ(rendered.Message().rfind("cannot write " + path + ": ", 0), 0u) << rendered.Message();
  EXPECT_NE(rendered.Message().find("No space left on device"), std::string::npos)
      << rendered.Message();
  EXPECT_EQ(Entries(disk.Folder()), std::vector<std::string>{".filler"});
}

}  // namespace
}  // namespace cantorelle
