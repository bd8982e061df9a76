// batch convert --to mp4 and --to cdg: a folder of short songs rendered as karaoke videos and
// CD+G discs by the built tool (through its video program), read back by ffprobe; the dry run,
// the song without lyrics, and the targets that exist.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/tool_runner.h"
#include "tests/support/command_output.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {
namespace {

namespace fs = std::filesystem;

// Division 96 at 120 quarter notes a minute: notes of one step on every other step, the song
// ending with the last note's end, (notes - 1) * 0.25 + 0.125 seconds in.
Bytes ShortSong(int notes) {
  Track track;
  for (int i = 0; i < notes; ++i) {
    track.NoteOn(i == 0 ? 0 : 24, 0, 60 + i);
    track.NoteOff(24, 0, 60 + i);
  }
  return MidiFile({TrackChunk(Track().Tempo(0, 500000).End()), TrackChunk(track.End())});
}

// Every file and folder below path, relative to it, sorted.
std::vector<std::string> AllEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    names.push_back(fs::relative(entry.path(), path).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

int64_t ModifiedNs(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

class BatchVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.File("songs/nested"));
    // Two songs with lyrics, of different lengths (each video must have its own song's), and
    // one without.
    struct Made {
      std::string Kar;
      int Notes;
      std::string Lyrics;
    };
    const std::vector<Made> made = {
        {long_, 8, "0\tKa\n4\tra\n8\to \n12\tke\n"},
        {short_, 4, "0\tLa \n4\tla\n"},
    };
    for (const Made& m : made) {
      WriteBytes(folder_.File("plain.mid"), ShortSong(m.Notes));
      WriteString(folder_.File("lyrics.tsv"), m.Lyrics);
      const ToolRun run = RunTool({"write", folder_.File("plain.mid"), m.Kar, "--lyrics",
                                   folder_.File("lyrics.tsv"), "--song-info", "Song"});
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
    }
    fs::remove(folder_.File("plain.mid"));
    fs::remove(folder_.File("lyrics.tsv"));
    WriteBytes(silent_, ShortSong(3));
  }

  ToolRun Convert(std::vector<std::string> options, const std::string& format = "mp4") {
    std::vector<std::string> args{"batch", "convert", folder_.File("songs"), "--to",
                                  format,  "--out",   folder_.File("out")};
    args.insert(args.end(), options.begin(), options.end());
    return RunTool(args);
  }

  TempFolder folder_;
  const std::string long_ = folder_.File("songs/long.kar");
  const std::string short_ = folder_.File("songs/nested/short.kar");
  const std::string silent_ = folder_.File("songs/silent.mid");
  const std::string longOut_ = folder_.File("out/long.mp4");
  const std::string shortOut_ = folder_.File("out/nested/short.mp4");
};

TEST_F(BatchVideoTest, DryRunListsTheVideosAndTheSongWithoutLyricsAndWritesNothing) {
  const std::vector<std::string> before = FolderEntries(folder_.Path());
  const ToolRun run = Convert({"--dry-run", "--jobs", "8"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(FolderEntries(folder_.Path()), before);
  // In the order of the songs' paths, whatever the jobs.
  const std::string expected = "would write " + longOut_ + " from " + long_ + "\nwould write " +
                               shortOut_ + " from " + short_ + "\nfailed " + silent_ + ": ";
  EXPECT_EQ(run.Out.substr(0, expected.size()), expected) << run.Out;
  // The song without lyrics is reported as the conversion to subtitles reports it.
  const ToolRun lrc = RunTool({"batch", "convert", folder_.File("songs"), "--to", "lrc", "--out",
                               folder_.File("out"), "--dry-run"});
  const auto silentLine = [this](const std::string& out) {
    const std::size_t at = out.find(silent_);
    const std::size_t start = out.rfind('\n', at);
    return out.substr(start + 1, out.find('\n', at) - start - 1);
  };
  EXPECT_EQ(silentLine(run.Out), silentLine(lrc.Out));
  EXPECT_NE(run.Out.find("3 songs: 2 would be written, 0 would be skipped, 1 failed"),
            std::string::npos)
      << run.Out;
}

TEST_F(BatchVideoTest, EachSongBecomesAVideoOfItsLengthAndExistingVideosNeedForce) {
  const ToolRun run = Convert({"--size", "1920x1080", "--fps", "60", "--jobs", "8"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("wrote " + longOut_ + "\nwrote " + shortOut_ + "\nfailed " + silent_),
            std::string::npos)
      << run.Out;
  struct Case {
    std::string Out;
    double Seconds;
  };
  for (const Case& c : {Case{longOut_, 1.875}, Case{shortOut_, 0.875}}) {
    SCOPED_TRACE(c.Out);
    const std::string probe = ProbeStreamsAndDuration(c.Out);
    const auto last = probe.rfind('\n', probe.size() - 2);
    ASSERT_NE(last, std::string::npos) << probe;
    EXPECT_EQ(probe.substr(0, last + 1), "h264,1920,1080,60/1\naac,0/0\n");
    EXPECT_NEAR(std::stod(probe.substr(last + 1)), c.Seconds, 1.0 / 60) << probe;
  }
  EXPECT_FALSE(fs::exists(folder_.File("out/silent.mp4")));
  // Nothing but the videos: no temporary file is left beside them.
  EXPECT_EQ(AllEntries(folder_.File("out")),
            (std::vector<std::string>{"long.mp4", "nested", "nested/short.mp4"}));

  const int64_t written = ModifiedNs(longOut_);
  const ToolRun again = Convert({});
  ASSERT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_NE(again.Out.find("skipped " + long_ + ": the target " + longOut_ +
                           " exists (--force replaces it)"),
            std::string::npos)
      << again.Out;
  EXPECT_EQ(ModifiedNs(longOut_), written);
}

// Each song's disc: the graphics at 7,200 bytes a second of song, decoded by ffmpeg's CD+G
// reader, and the MP3 beside them of the song's length; an existing MP3 needs --force.
TEST_F(BatchVideoTest, EachSongBecomesACdgDiscWithItsMp3) {
  const ToolRun run = Convert({"--jobs", "8"}, "cdg");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string longCdg = folder_.File("out/long.cdg");
  const std::string shortCdg = folder_.File("out/nested/short.cdg");
  EXPECT_NE(run.Out.find("wrote " + longCdg + "\nwrote " + shortCdg + "\nfailed " + silent_),
            std::string::npos)
      << run.Out;
  EXPECT_EQ(AllEntries(folder_.File("out")),
            (std::vector<std::string>{"long.cdg", "long.mp3", "nested", "nested/short.cdg",
                                      "nested/short.mp3"}));
  struct Case {
    std::string Cdg;
    double Seconds;
  };
  for (const Case& c : {Case{longCdg, 1.875}, Case{shortCdg, 0.875}}) {
    SCOPED_TRACE(c.Cdg);
    EXPECT_NEAR(double(fs::file_size(c.Cdg)), c.Seconds * 7200, 24);
    EXPECT_EQ(ProbeStreamsAndDuration(c.Cdg).substr(0, 20), "cdgraphics,300,216,3");
    const std::string mp3 = fs::path(c.Cdg).replace_extension(".mp3").string();
    const std::string probe = ProbeStreamsAndDuration(mp3);
    ASSERT_EQ(probe.substr(0, 8), "mp3,0/0\n") << probe;
    EXPECT_NEAR(std::stod(probe.substr(8)), c.Seconds, 0.1) << probe;
  }

  fs::remove(longCdg);
  const ToolRun again = Convert({}, "cdg");
  ASSERT_EQ(again.ExitCode, 0) << again.Err;
  EXPECT_NE(again.Out.find("skipped " + long_ + ": the audio " + folder_.File("out/long.mp3") +
                           " exists (--force replaces it)"),
            std::string::npos)
      << again.Out;
  EXPECT_FALSE(fs::exists(longCdg));
}

TEST_F(BatchVideoTest, ARenderThatFailsIsReportedWithTheVideoProgramsReason) {
  // A file, so accepted at the start, that the render cannot read as an image.
  const std::string background = folder_.File("background.png");
  WriteString(background, "not an image");
  const ToolRun run = Convert({"--background", background});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("failed " + long_ + ": " + longOut_ +
                         " could not be rendered: cannot read the background image " + background),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("3 songs: 0 written, 0 skipped, 3 failed"), std::string::npos);
  EXPECT_FALSE(fs::exists(longOut_));
  EXPECT_FALSE(fs::exists(shortOut_));
}

}  // namespace
}  // namespace cantorelle::testing
