// The tool's files: what it refuses to read (pipes, devices, huge files), how it replaces the
// files it writes (through links, never a special file, never on a full disk), and the WAV
// files of play.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/tool_runner.h"
#include "tests/support/full_disk.h"
#include "tests/support/smf_builder.h"

extern char** environ;

namespace cantorelle::testing {
namespace {

namespace fs = std::filesystem;

// A conductor and one note track: 16 steps at 120 a minute, two seconds.
Bytes ShortSong() {
  return Concat({HeaderChunk(1, 2, 96), Conductor(),
                 TrackChunk(Track().Event(0, {0x90, 60, 100}).Event(384, {0x80, 60, 0}).End())});
}

std::string Generic(const std::string& path) {
  return "An error has occured while loading " + path + ".";
}

class FileToolTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const Bytes& bytes) {
    const std::string path = folder_.File(name);
    WriteBytes(path, bytes);
    return path;
  }
  std::string Fifo(const std::string& name) {
    const std::string path = folder_.File(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }
  TempFolder folder_;
};

// inspect, write and export read a song, write reads a lyrics file or text: none of them blocks on
// a pipe with no writer or runs away with an endless device, and a file over the limit is refused
// unread.
TEST_F(FileToolTest, ReadsRefusePipesDevicesAndHugeFiles) {
  const std::string song = Put("song.mid", ShortSong());
  const std::string fifo = Fifo("pipe.mid");
  const std::string huge = Put("huge.mid", {});
  fs::resize_file(huge, (uint64_t{512} << 20) + 1);
  const std::string hugeText = Put("huge.tsv", {});
  fs::resize_file(hugeText, (uint64_t{64} << 20) + 1);
  const std::string pipe = "it is a pipe, not a regular file";
  const std::string device = "it is a device, not a regular file";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string target = folder_.File("out.kar");
  const std::vector<Case> cases = {
      {{"inspect", fifo}, "cannot read " + fifo + ": " + pipe},
      {{"inspect", "/dev/urandom"}, "cannot read /dev/urandom: " + device},
      {{"inspect", huge},
       "cannot read " + huge +
           ": the file holds 536870913 bytes, more than the 512 MB this "
           "program reads"},
      {{"write", fifo, target}, "cannot read " + fifo + ": " + pipe},
      {{"write", "/dev/zero", target}, "cannot read /dev/zero: " + device},
      {{"write", song, target, "--lyrics", fifo}, "cannot read " + fifo + ": " + pipe},
      {{"write", song, target, "--lyrics", "/dev/zero"}, "cannot read /dev/zero: " + device},
      {{"write", song, target, "--lyrics", hugeText},
       "cannot read " + hugeText +
           ": the file holds 67108865 bytes, more than the 64 MB this "
           "program reads"},
      {{"write", song, target, "--flow", fifo}, "cannot read " + fifo + ": " + pipe},
      {{"write", song, target, "--flow", hugeText},
       "cannot read " + hugeText +
           ": the file holds 67108865 bytes, more than the 64 MB this "
           "program reads"},
      {{"export", fifo, target, "--lrc"}, "cannot read " + fifo + ": " + pipe},
      {{"export", "--kar", "/dev/zero", target, "--ass"}, "cannot read /dev/zero: " + device},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"cantorelle-kar: " + c.message});
    EXPECT_FALSE(fs::exists(target));
  }
}

// write through a symbolic link replaces the file the link names and keeps the link; a pipe or
// a device as the target is refused and stays what it was.
TEST_F(FileToolTest, WriteFollowsLinksAndRefusesSpecialFiles) {
  const std::string song = Put("song.mid", ShortSong());
  fs::create_directories(fs::path(folder_.Path()) / "elsewhere");
  const std::string named = Put("elsewhere/named.kar", {1, 2, 3});
  fs::create_symlink("elsewhere/named.kar", folder_.File("link.kar"));
  const ToolRun run = RunTool({"write", song, folder_.File("link.kar")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(fs::is_symlink(folder_.File("link.kar")));
  ASSERT_EQ(RunTool({"write", song, folder_.File("direct.kar")}).ExitCode, 0);
  EXPECT_EQ(ReadBytes(named), ReadBytes(folder_.File("direct.kar")));

  std::vector<std::pair<std::string, std::string>> special = {
      {Fifo("pipe.kar"), "it is a pipe, not a regular file"}};
  const std::string device = folder_.File("null.kar");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    special.emplace_back(device, "it is a device, not a regular file");
  for (const auto& [path, reason] : special) {
    SCOPED_TRACE(path);
    const ToolRun refused = RunTool({"write", song, path});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.ErrLines(),
              std::vector<std::string>{"cantorelle-kar: cannot write " + path + ": " + reason});
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
  }
}

// A name of 255 bytes, the longest a name can be, is written, and written over again.
TEST_F(FileToolTest, WriteTakesTheLongestNames) {
  const std::string song = Put("song.mid", ShortSong());
  const std::string target = folder_.File(std::string(251, 'k') + ".kar");
  for (int round = 0; round < 2; ++round) {
    const ToolRun run = RunTool({"write", song, target});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
  }
  EXPECT_EQ(FolderEntries(folder_.Path()).size(), 2u);
}

// On a really full file system write says why and the old file stays whole.
TEST_F(FileToolTest, WriteOnAFullDiskKeepsTheOldFile) {
  FullDisk disk;
  if (const std::string reason = disk.Mount(); !reason.empty())
    GTEST_SKIP() << reason;
  const std::string song = Put("song.mid", ShortSong());
  const std::string target = disk.File("song.kar");
  WriteBytes(target, {9, 9, 9});
  ASSERT_TRUE(disk.Fill());
  const ToolRun run = RunTool({"write", song, target});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"cantorelle-kar: cannot write " + target +
                                                     ": No space left on device"});
  EXPECT_EQ(ReadBytes(target), (Bytes{9, 9, 9}));
  EXPECT_EQ(FolderEntries(disk.Folder()), (std::vector<std::string>{".filler", "song.kar"}));
}

// play reads and checks the song as inspect does: the same messages, the same exit code, and
// no WAV file for a song that does not load.
TEST_F(FileToolTest, PlayRefusesWhatInspectRefusesWithTheSameMessages) {
  Bytes random(4096);
  uint32_t state = 12345;
  for (uint8_t& b : random) {
    state = state * 1103515245 + 12345;
    b = static_cast<uint8_t>(state >> 16);
  }
  Bytes endlessVlq = Concat({HeaderChunk(1, 2, 96), Conductor()});
  Append(endlessVlq, Str("MTrk"));
  AppendU32(endlessVlq, 4000);
  endlessVlq.insert(endlessVlq.end(), 4000, 0x81);
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"random.mid", random},
      {"header.mid", HeaderChunk(1, 2, 96)},
      {"vlq.mid", endlessVlq},
  };
  std::vector<std::string> paths;
  for (const auto& [name, bytes] : files)
    paths.push_back(Put(name, bytes));
  paths.push_back(Fifo("pipe.mid"));
  paths.push_back("/dev/zero");
  const std::string wav = folder_.File("out.wav");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const ToolRun inspect = RunTool({"inspect", path});
    const ToolRun play = RunTool({"play", path, "--wav", wav});
    EXPECT_EQ(inspect.ExitCode, 1);
    EXPECT_EQ(play.ExitCode, 1);
    EXPECT_FALSE(play.ErrLines().empty());
    EXPECT_EQ(play.ErrLines(), inspect.ErrLines());
    EXPECT_FALSE(fs::exists(wav));
  }
  EXPECT_EQ(RunTool({"play", paths[0], "--wav", wav}).ErrLines().back(), Generic(paths[0]));
}

// The WAV file never replaces the song it is made from, under its own name or through a link.
TEST_F(FileToolTest, PlayRefusesAWavThatIsTheSongItself) {
  const Bytes bytes = ShortSong();
  const std::string song = Put("song.mid", bytes);
  fs::create_symlink("song.mid", folder_.File("link.wav"));
  for (const std::string& wav : {song, folder_.File("link.wav"), folder_.File("./song.mid")}) {
    SCOPED_TRACE(wav);
    const ToolRun run = RunTool({"play", song, "--wav", wav});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.ErrLines(),
              std::vector<std::string>{"cantorelle-kar: play: " + wav +
                                       " is the song itself; give the WAV file another name"});
    EXPECT_EQ(ReadBytes(song), bytes);
  }
}

// On a full disk the WAV is not written: the old one stays as it was, and the message says why.
TEST_F(FileToolTest, PlayOnAFullDiskKeepsTheOldWav) {
  FullDisk disk;
  if (const std::string reason = disk.Mount(); !reason.empty())
    GTEST_SKIP() << reason;
  const std::string song = Put("song.mid", ShortSong());
  const std::string wav = disk.File("out.wav");
  WriteBytes(wav, {'o', 'l', 'd'});
  ASSERT_TRUE(disk.Fill());
  const ToolRun run = RunTool({"play", song, "--wav", wav, "--force"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"cantorelle-kar: play: cannot write " + wav +
                                                     ": No space left on device"});
  EXPECT_EQ(ReadBytes(wav), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(FolderEntries(disk.Folder()), (std::vector<std::string>{".filler", "out.wav"}));
}

// A WAV file's sizes are 32-bit: a range longer than 4 GiB of audio is refused before any of it
// is rendered, saying how long a range fits; a shorter range of the same song is rendered.
TEST_F(FileToolTest, PlayRefusesAWavOverTheFormatsLimit) {
  // The slowest tempo (16.78 seconds a quarter) and 6000 steps: almost seven hours.
  const Bytes slow =
      Concat({HeaderChunk(1, 2, 96), TrackChunk(Track().Tempo(0, 0xFFFFFF).End()),
              TrackChunk(Track().Event(0, {0x90, 60, 100}).Event(6000 * 24, {0x80, 60, 0}).End())});
  const std::string song = Put("slow.mid", slow);
  const std::string wav = folder_.File("out.wav");
  const ToolRun run = RunTool({"play", song, "--wav", wav});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.ErrLines(),
            std::vector<std::string>{"cantorelle-kar: play: " + wav +
                                     ": the range lasts 6:59:25, longer than the 6:45:47 a WAV "
                                     "file can hold (4 GiB); choose a shorter range with --from "
                                     "and --to"});
  EXPECT_FALSE(fs::exists(wav));

  const ToolRun part = RunTool({"play", song, "--wav", wav, "--from", "5998"});
  ASSERT_EQ(part.ExitCode, 0) << part.Err;
  const Bytes written = ReadBytes(wav);
  ASSERT_GE(written.size(), 44u);
  const uint64_t frames = (written.size() - 44) / 4;
  EXPECT_NEAR(static_cast<double>(frames), 2 * 0xFFFFFF / 4 / 1e6 * 44100, 2.0);
  EXPECT_EQ(written[40] | written[41] << 8 | written[42] << 16 | uint64_t{written[43]} << 24,
            written.size() - 44);
}

// The audio streams into the file as it is rendered: a range ten times as long needs no more
// memory, where holding the song's audio would take 176 kB more for every second.
TEST_F(FileToolTest, PlayStreamsTheWavInsteadOfHoldingIt) {
  // One note held for 600 quarters at 120 a minute: five minutes.
  const Bytes song =
      Concat({HeaderChunk(1, 2, 96), Conductor(),
              TrackChunk(Track().Event(0, {0x90, 60, 100}).Event(600 * 96, {0x80, 60, 0}).End())});
  const std::string path = Put("long.mid", song);
  const std::string wav = folder_.File("out.wav");
  const ToolRun half = RunTool({"play", path, "--wav", wav, "--to", "120"});  // 30 seconds
  ASSERT_EQ(half.ExitCode, 0) << half.Err;
  const ToolRun whole = RunTool({"play", path, "--wav", wav, "--force"});
  ASSERT_EQ(whole.ExitCode, 0) << whole.Err;
  ASSERT_EQ(fs::file_size(wav), 44u + 300u * 44100u * 4u);
  EXPECT_LT(whole.PeakKilobytes - half.PeakKilobytes, 16 * 1024)
      << half.PeakKilobytes << " kB for 30 seconds, " << whole.PeakKilobytes << " kB for 300";
}

// The tool started without waiting for it, its output thrown away.
pid_t StartTool(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  std::vector<std::string> argv{CANTORELLE_KAR_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) {
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The names in folder that begin with ".cantorelle-": the temporary files of any write.
std::vector<std::string> HiddenFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".cantorelle-")) {
      names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

// Waits until the condition holds, checking every few milliseconds for at most a minute.
bool WaitFor(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A render ended by SIGTERM, SIGINT or SIGHUP (a closed terminal) leaves no temporary file and
// no WAV: play --wav itself, and the UltraStar export, which stops its render too.
TEST_F(FileToolTest, ASignalDuringARenderLeavesNoTemporaryFile) {
  // One note held for 3600 quarters at 120 a minute: half an hour, seconds of rendering.
  const Bytes song = Concat({HeaderChunk(1, 2, 96), Conductor(),
                             TrackChunk(Track()
                                            .MetaText(0, 0x01, "@KMIDI KARAOKE FILE")
                                            .Event(0, {0x90, 60, 100})
                                            .Event(3600 * 96, {0x80, 60, 0})
                                            .End())});
  const std::string path = Put("long.mid", song);
  const std::string kar = folder_.File("long.kar");
  WriteString(folder_.File("lyrics.tsv"), "0\tLong\n");
  ASSERT_EQ(RunTool({"write", path, kar, "--lyrics", folder_.File("lyrics.tsv")}).ExitCode, 0);
  struct Case {
    std::vector<std::string> Args;
    int Signal;
  };
  const std::vector<Case> cases = {
      {{"play", path, "--wav", folder_.File("long.wav")}, SIGTERM},
      {{"play", path, "--wav", folder_.File("long.wav")}, SIGINT},
      {{"play", path, "--wav", folder_.File("long.wav")}, SIGHUP},
      {{"export", "--kar", kar, folder_.File("long.txt"), "--ultrastar"}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + std::to_string(c.Signal));
    const pid_t tool = StartTool(c.Args);
    ASSERT_GT(tool, 0);
    int status = 0;
    bool ended = false;  // before any temporary file showed: a failure
    const bool writing = WaitFor([&] {
      ended = ::waitpid(tool, &status, WNOHANG) == tool;
      return ended || !HiddenFiles(folder_.Path()).empty();
    });
    ASSERT_TRUE(writing && !ended) << "the render never began: " << status;
    ASSERT_EQ(::kill(tool, c.Signal), 0);
    ASSERT_EQ(::waitpid(tool, &status, 0), tool);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << status;
    // The export's render, in a process of its own, is stopped and cleans up too.
    EXPECT_TRUE(WaitFor([&] { return HiddenFiles(folder_.Path()).empty(); }))
        << HiddenFiles(folder_.Path()).front();
    EXPECT_FALSE(fs::exists(folder_.File("long.wav")));
    EXPECT_FALSE(fs::exists(folder_.File("long.txt")));
  }
}

// A batch conversion to videos renders two songs at once; ended by a signal, it stops both
// renders, and neither leaves its temporary file or a video behind.
TEST_F(FileToolTest, ASignalDuringBatchVideoRendersStopsEachRender) {
  const Bytes song = Concat({HeaderChunk(1, 2, 96), Conductor(),
                             TrackChunk(Track()
                                            .MetaText(0, 0x01, "@KMIDI KARAOKE FILE")
                                            .Event(0, {0x90, 60, 100})
                                            .Event(3600 * 96, {0x80, 60, 0})
                                            .End())});
  const std::string path = Put("long.mid", song);
  const std::string songs = folder_.File("songs");
  fs::create_directories(songs);
  WriteString(folder_.File("lyrics.tsv"), "0\tLong\n");
  for (const char* name : {"a.kar", "b.kar"}) {
    ASSERT_EQ(RunTool({"write", path, songs + "/" + name, "--lyrics", folder_.File("lyrics.tsv")})
                  .ExitCode,
              0);
  }
  const pid_t tool = StartTool({"batch", "convert", songs, "--to", "mp4", "--jobs", "4"});
  ASSERT_GT(tool, 0);
  int status = 0;
  bool ended = false;
  const bool writing = WaitFor([&] {
    ended = ::waitpid(tool, &status, WNOHANG) == tool;
    return ended || HiddenFiles(songs).size() == 2;
  });
  ASSERT_TRUE(writing && !ended) << "the renders never began: " << status;
  ASSERT_EQ(::kill(tool, SIGTERM), 0);
  ASSERT_EQ(::waitpid(tool, &status, 0), tool);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(WaitFor([&] { return HiddenFiles(songs).empty(); })) << HiddenFiles(songs).front();
  EXPECT_EQ(FolderEntries(songs), (std::vector<std::string>{"a.kar", "b.kar"}));
}

}  // namespace
}  // namespace cantorelle::testing
