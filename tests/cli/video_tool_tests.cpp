// export --mp4 and --cdg: the karaoke video and the MP3+G pair written by the built tool
// (through its video program), read back by ffprobe; the settings, an imported song, and what is
// refused before anything is rendered.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/tool_runner.h"
#include "tests/support/command_output.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {
namespace {

// Division 96: 120 quarter notes a minute, a note of one step on every other step; the song
// ends with the last note, on step 15 (1.875 s).
Bytes VideoSong() {
  Track notes;
  for (int i = 0; i < 8; ++i) {
    notes.NoteOn(i == 0 ? 0 : 24, 0, 60 + i);
    notes.NoteOff(24, 0, 60 + i);
  }
  return MidiFile({TrackChunk(Track().Tempo(0, 500000).End()), TrackChunk(notes.End())});
}
constexpr double kSongSeconds = 1.875;

class VideoToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(mid_, VideoSong());
    WriteString(folder_.File("lyrics.tsv"), "0\tKa\n4\tra\n8\to \n12\tke\n");
    const ToolRun run = RunTool(
        {"write", mid_, kar_, "--lyrics", folder_.File("lyrics.tsv"), "--song-info", "Video Song"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
  }
  TempFolder folder_;
  const std::string mid_ = folder_.File("song.mid");
  const std::string kar_ = folder_.File("song.kar");
};

TEST_F(VideoToolTest, TheVideoHasTheChosenSizeAndRateAndTheSongsLength) {
  struct Case {
    std::vector<std::string> Options;
    std::string Streams;
    double Frame;
  };
  const std::vector<Case> cases = {
      {{"--kar"}, "h264,1280,720,30/1\naac,0/0\n", 1.0 / 30},
      // The file of the first case is there: it is replaced as asked.
      {{"--import", "--size", "1920x1080", "--fps=60", "--force"},
       "h264,1920,1080,60/1\naac,0/0\n",
       1.0 / 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Streams);
    const std::string out = folder_.File("song.mp4");
    std::vector<std::string> args{"export", kar_, out, "--mp4"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");  // no progress line: standard error is not a terminal
    const std::string probe = ProbeStreamsAndDuration(out);
    const auto last = probe.rfind('\n', probe.size() - 2);
    ASSERT_NE(last, std::string::npos) << probe;
    EXPECT_EQ(probe.substr(0, last + 1), c.Streams);
    EXPECT_NEAR(std::stod(probe.substr(last + 1)), kSongSeconds, c.Frame) << probe;
  }
}

TEST_F(VideoToolTest, WhatCannotBeRenderedIsRefusedAndNothingWritten) {
  struct Case {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Message;
  };
  const std::string out = folder_.File("out.mp4");
  const std::vector<Case> cases = {
      {{"export", mid_, out, "--mp4"},
       1,
       "export: " + mid_ + ": The song has no lyrics to export."},
      {{"export", "--kar", kar_, kar_, "--mp4"}, 1, "is the song itself"},
      {{"export", "--kar", kar_, out, "--mp4", "--size", "640x480"}, 2, "--size is 1280x720"},
      {{"export", "--kar", kar_, out, "--mp4", "--background", folder_.File("none.png")},
       1,
       "cannot read the background image " + folder_.File("none.png")},
      {{"export", "--kar", kar_, folder_.File("no/such/out.mp4"), "--mp4"},
       1,
       "cannot write " + folder_.File("no/such/out.mp4")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    const ToolRun run = RunTool(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(FolderEntries(folder_.Path()),
              (std::vector<std::string>{"lyrics.tsv", "song.kar", "song.mid"}));
  }
  // An existing file is replaced only with --force, as every export of the tool replaces one.
  WriteString(out, "old");
  const ToolRun run = RunTool({"export", "--kar", kar_, out, "--mp4"});
  EXPECT_EQ(run.ExitCode, 1) << run.Err;
  EXPECT_NE(run.Err.find("export: " + out + " already exists; give --force to replace it"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(ReadBytes(out), (Bytes{'o', 'l', 'd'}));
}

TEST_F(VideoToolTest, TheDiscIsThePairOfTheSongsLengthAndReplacesFilesOnlyWhenTold) {
  const std::string cdg = folder_.File("song.cdg");
  const std::string mp3 = folder_.File("song.mp3");
  for (const std::vector<std::string>& load :
       {std::vector<std::string>{"--kar"}, std::vector<std::string>{"--import", "--force"}}) {
    std::vector<std::string> args{"export", kar_, cdg, "--cdg"};
    args.insert(args.end(), load.begin(), load.end());
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // 7,200 bytes a second of song, the MP3 as long as the song.
    EXPECT_EQ(ReadBytes(cdg).size(), std::size_t(std::llround(kSongSeconds * 300)) * 24);
    const std::string probe = ProbeStreamsAndDuration(mp3);
    EXPECT_EQ(probe.substr(0, probe.find('\n') + 1), "mp3,0/0\n") << probe;
    EXPECT_NEAR(std::stod(probe.substr(probe.find('\n') + 1)), kSongSeconds, 0.1) << probe;
  }
  // Either file already there is refused without --force, and neither is touched.
  WriteString(mp3, "old");
  const ToolRun refused = RunTool({"export", "--kar", kar_, cdg, "--cdg"});
  EXPECT_EQ(refused.ExitCode, 1) << refused.Err;
  EXPECT_NE(refused.Err.find("export: " + cdg + " already exists; give --force"), std::string::npos)
      << refused.Err;
  ::unlink(cdg.c_str());
  const ToolRun mp3Refused = RunTool({"export", "--kar", kar_, cdg, "--cdg"});
  EXPECT_EQ(mp3Refused.ExitCode, 1) << mp3Refused.Err;
  EXPECT_NE(mp3Refused.Err.find("export: " + mp3 + " already exists; give --force"),
            std::string::npos)
      << mp3Refused.Err;
  EXPECT_EQ(ReadBytes(mp3), (Bytes{'o', 'l', 'd'}));
  EXPECT_FALSE(std::filesystem::exists(cdg));
  // The graphics cannot take the MP3's name, nor the video's options.
  const std::vector<std::pair<std::vector<std::string>, std::string>> usage = {
      {{"export", "--kar", kar_, folder_.File("song.mp3"), "--cdg", "--force"},
       "is the name of the song's MP3 file beside the CD+G graphics"},
      {{"export", "--kar", kar_, cdg, "--cdg", "--fps", "60"}, "go with --mp4"},
      {{"export", "--kar", kar_, cdg, "--cdg", "--mp4"}, "expected one of"},
  };
  for (const auto& [args, message] : usage) {
    SCOPED_TRACE(message);
    const ToolRun run = RunTool(args);
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
  }
  EXPECT_EQ(ReadBytes(mp3), (Bytes{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace cantorelle::testing
