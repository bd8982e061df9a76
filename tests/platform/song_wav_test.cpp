// A song rendered into a WAV file: a range of steps as the tool's play program renders it, the
// whole song for the window's UltraStar export; the file's header and length, the audio it
// holds, a song too long for the format, and a render that fails or is stopped leaving the old
// file.
#include "platform/song_wav.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/synth_engine.h"
#include "tests/platform/smf_fixture.h"
#include "tests/support/full_disk.h"

namespace cantorelle {
namespace {

using testing::Bytes;
using testing::SmfBytes;
using testing::TrackBytes;

// 96 ticks a quarter: 120 a minute for steps 0-7 (0.125 s a step), 60 for steps 8-15 (0.25 s):
// 3 s of audio, a note on every other step.
Bytes TempoChangeSong() {
  auto conductor = TrackBytes().Tempo(0, 500000).Tempo(8 * 24, 1000000).End(16 * 24);
  TrackBytes notes;
  for (uint32_t s = 0; s < 16; s += 2)
    notes.Note(s * 24, 24, 64);
  return SmfBytes(96, {conductor, notes.End(16 * 24)});
}
constexpr uint32_t kSongFrames = 3 * 44100;

uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

class SongWavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("song_wav_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  static Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  size_t FilesIn(const std::string& folder) const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
  }

  std::filesystem::path dir_;
};

TEST_F(SongWavTest, RendersTheWholeSongThroughItsTempoChange) {
  const std::string wav = PathOf("song.wav");
  int asked = 0;
  auto rendered = RenderSongBytesToWav(TempoChangeSong(), wav, [&] { return ++asked > 0; });
  ASSERT_TRUE(rendered.Ok()) << rendered.Message();
  EXPECT_EQ(rendered.Value(), "");  // the default soundfont loaded: no remark
  EXPECT_GT(asked, 1);

  const Bytes file = Read(wav);
  ASSERT_GE(file.size(), 44u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  EXPECT_EQ(Le32(file, 24), 44100u);           // sample rate
  EXPECT_EQ(file[22], 2);                      // channels
  EXPECT_EQ(Le32(file, 40), kSongFrames * 4);  // 16-bit stereo frames of 3 s
  EXPECT_EQ(Le32(file, 4), file.size() - 8);   // the RIFF size
  EXPECT_EQ(file.size(), 44 + size_t{kSongFrames} * 4);
  // The notes sound: some sample of the first note is far from silence.
  bool loud = false;
  for (size_t at = 44; at + 1 < 44 + 44100 / 8 * 4; at += 2)
    loud = loud || std::abs(static_cast<int16_t>(file[at] | file[at + 1] << 8)) > 1000;
  EXPECT_TRUE(loud);
  EXPECT_EQ(FilesIn(dir_.string()), 1u);  // no temporary file left
}

// A range of steps renders its own length through the tempo change, with the header's sizes
// filled in; a range reaching past the song's end stops at the end.
TEST_F(SongWavTest, ARangeRendersOnlyItsSteps) {
  struct Case {
    int32_t from, to;
    uint32_t frames;
  };
  const Case cases[] = {
      {2, 6, 44100 / 2},       // 4 steps at 0.125 s
      {6, 10, 44100 * 3 / 4},  // 2 steps at 0.125 s, 2 at 0.25 s
      {12, 1000, 44100},       // the last 4 steps at 0.25 s
      {0, 16, kSongFrames},    // the whole song
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    SynthEngine engine(SoundfontFromEnvironment());
    ASSERT_TRUE(engine.Open(TempoChangeSong()).Ok());
    const std::string wav = PathOf("range.wav");
    const Result<Done> rendered = RenderRangeToWav(engine, c.from, c.to, wav);
    ASSERT_TRUE(rendered.Ok()) << rendered.Message();
    const Bytes file = Read(wav);
    ASSERT_EQ(file.size(), 44 + size_t{c.frames} * 4);
    EXPECT_EQ(Le32(file, 40), c.frames * 4);
    EXPECT_EQ(Le32(file, 4), file.size() - 8);
    EXPECT_EQ(FilesIn(dir_.string()), 1u);
  }
}

// A WAV file's sizes are 32-bit: a song of almost seven hours is refused before any of it is
// rendered, the range saying how long it lasts, the export in its own words; nothing is written.
TEST_F(SongWavTest, ASongLongerThanAWavFileHoldsIsRefused) {
  // The slowest tempo (16.78 seconds a quarter) and 6000 steps.
  auto conductor = TrackBytes().Tempo(0, 0xFFFFFF).End(0);
  const Bytes slow = SmfBytes(96, {conductor, TrackBytes().Note(0, 6000 * 24, 60).End(6000 * 24)});
  const std::string wav = PathOf("long.wav");

  SynthEngine engine(SoundfontFromEnvironment());
  ASSERT_TRUE(engine.Open(slow).Ok());
  const Result<Done> range = RenderRangeToWav(engine, 0, 6000, wav);
  ASSERT_FALSE(range.Ok());
  EXPECT_EQ(range.Kind(), ErrorKind::Input);
  EXPECT_EQ(range.Message(), wav +
                                 ": the range lasts 6:59:25, longer than the 6:45:47 a WAV file "
                                 "can hold (4 GiB)");

  const Result<std::string> song = RenderSongBytesToWav(slow, wav, [] { return true; });
  ASSERT_FALSE(song.Ok());
  EXPECT_EQ(song.Message(), "cannot render " + wav +
                                ": the song is longer than a WAV file can hold (6:45:47 of "
                                "audio, 4 GiB)");
  EXPECT_EQ(FilesIn(dir_.string()), 0u);
}

// Unreadable bytes, a missing folder, a stop asked for and a full disk: a message naming the
// file, and the file that was there stays as it was.
TEST_F(SongWavTest, AFailedOrStoppedRenderLeavesTheOldFile) {
  const Bytes old = {'o', 'l', 'd'};
  const std::string wav = PathOf("old.wav");
  Write(wav, old);

  auto unreadable = RenderSongBytesToWav(Bytes{'M', 'T', 'h', 'd'}, wav, [] { return true; });
  ASSERT_FALSE(unreadable.Ok());
  EXPECT_NE(unreadable.Message().find(wav), std::string::npos) << unreadable.Message();

  const std::string missing = PathOf("missing/out.wav");
  auto nowhere = RenderSongBytesToWav(TempoChangeSong(), missing, [] { return true; });
  ASSERT_FALSE(nowhere.Ok());
  EXPECT_NE(nowhere.Message().find("No such file or directory"), std::string::npos)
      << nowhere.Message();

  int blocks = 0;
  auto stopped = RenderSongBytesToWav(TempoChangeSong(), wav, [&] { return ++blocks < 3; });
  ASSERT_FALSE(stopped.Ok());
  EXPECT_EQ(stopped.Message(), "the render of " + wav + " was stopped");
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(Read(wav), old);
  EXPECT_EQ(FilesIn(dir_.string()), 1u);

  testing::FullDisk disk;
  if (const std::string why = disk.Mount(); !why.empty())
    GTEST_SKIP() << why;
  const std::string full = disk.File("old.wav");
  Write(full, old);
  auto overflow = RenderSongBytesToWav(TempoChangeSong(), full, [] { return true; });
  ASSERT_FALSE(overflow.Ok());
  EXPECT_NE(overflow.Message().find(full), std::string::npos) << overflow.Message();
  EXPECT_NE(overflow.Message().find(std::strerror(ENOSPC)), std::string::npos)
      << overflow.Message();
  EXPECT_EQ(Read(full), old);
  EXPECT_EQ(FilesIn(disk.Folder()), 1u);
}

// Without its soundfont the WAV would be silence: nothing is written, and the message names the
// soundfont and the reason.
TEST_F(SongWavTest, ASoundfontThatCannotBeLoadedWritesNothing) {
  const char* before = std::getenv(kSoundfontVariable);
  const std::string saved = before != nullptr ? before : "";
  const std::string fifo = PathOf("pipe.sf2");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(PathOf("junk.sf2")) << "junk";
  const std::string wav = PathOf("quiet.wav");
  for (const std::string& soundfont : {PathOf("none.sf2"), fifo, PathOf("junk.sf2")}) {
    SCOPED_TRACE(soundfont);
    ::setenv(kSoundfontVariable, soundfont.c_str(), 1);
    auto rendered = RenderSongBytesToWav(TempoChangeSong(), wav, [] { return true; });
    EXPECT_FALSE(rendered.Ok());
    EXPECT_EQ(rendered.Message().rfind("cannot load the soundfont " + soundfont + ": ", 0), 0u)
        << rendered.Message();
    EXPECT_NE(rendered.Message().find("without it the WAV file would be silent"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(wav));
  }
  if (before != nullptr)
    ::setenv(kSoundfontVariable, saved.c_str(), 1);
  else
    ::unsetenv(kSoundfontVariable);
}

}  // namespace
}  // namespace cantorelle
