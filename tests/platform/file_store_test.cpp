// Reading and writing whole files: reads that take regular files only and up to a limit, and
// atomic writes that replace a file only when every byte reached the disk.
#include "platform/file_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/temporary_files.h"
#include "tests/support/full_disk.h"

namespace cantorelle {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Pattern(std::size_t size, int seed) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + static_cast<std::size_t>(seed));
  return bytes;
}

// What a write says: nothing for a success, otherwise its message, which is of the Io kind.
std::string Said(const Result<Done>& written) {
  if (written)
    return "";
  EXPECT_EQ(written.Kind(), ErrorKind::Io) << written.Message();
  EXPECT_FALSE(written.Message().empty());
  return written.Message();
}

class FileStore : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("cantorelle-files-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string File(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> Entries(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Entries() const { return Entries(folder_); }
  fs::path folder_;
};

TEST_F(FileStore, AnAtomicWriteReplacesTheWholeFileAndKeepsItsMode) {
  const std::string target = File("song.kar");
  std::ofstream(target) << "a much longer former content";
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::vector<uint8_t> bytes = {'n', 'e', 'w', 0, 0xFF};
  EXPECT_EQ(Said(WriteFileAtomically(target, bytes)), "");
  const auto read = ReadFileBytes(target, kSongFileLimit);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(read.Value(), bytes);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"song.kar"});  // no temporary file left behind
}

TEST_F(FileStore, AFailedAtomicWriteSaysWhyAndLeavesNothingBehind) {
  const std::string missing = File("no/such.kar");
  EXPECT_EQ(Said(WriteFileAtomically(missing, std::vector<uint8_t>{1})),
            "cannot write " + missing + ": cannot create a temporary file in " + File("no") +
                ": No such file or directory");
  EXPECT_TRUE(Entries().empty());
  const auto read = ReadFileBytes(missing, kSongFileLimit);
  EXPECT_FALSE(read.Ok());
  EXPECT_EQ(read.Message(), "cannot read " + missing + ": No such file or directory");
}

// A caller that names the file in its own words keeps the reason of a write's message about that
// file; a message about another file, or of another kind, stays whole.
TEST_F(FileStore, AWriteFailuresReasonIsTheTextAfterItsFile) {
  const std::string missing = File("no/such.kar");
  const std::string message = Said(WriteFileAtomically(missing, std::vector<uint8_t>{1}));
  struct Case {
    std::string message, path, reason;
  };
  const Case cases[] = {
      {message, missing,
       "cannot create a temporary file in " + File("no") + ": No such file or directory"},
      {message, File("no/such"), message},  // a shorter path is not the file named
      {message, File("no/such.kar.bak"), message},
      {"cannot read " + missing + ": No such file or directory", missing,
       "cannot read " + missing + ": No such file or directory"},
      {"cannot write " + missing + ": ", missing, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WriteFailureReason(c.message, c.path), c.reason) << c.message << " / " << c.path;
}

// Content of every size the reading takes apart: a small file into a plain buffer, a large one
// into a huge-page buffer (one byte over a 2 MB boundary), nothing for an empty file.
TEST_F(FileStore, ContentReadBackIsTheWholeFile) {
  for (const std::size_t size : {std::size_t{70000}, (std::size_t{4} << 20) + 1, std::size_t{0}}) {
    SCOPED_TRACE(size);
    const std::string file = File("bytes-" + std::to_string(size) + ".mid");
    const std::vector<uint8_t> bytes = Pattern(size, 0);
    ASSERT_EQ(Said(WriteFileAtomically(file, bytes)), "");
    const auto content = FileContent::Open(file);
    ASSERT_TRUE(content.Ok()) << content.Message();
    EXPECT_TRUE(
        std::equal(bytes.begin(), bytes.end(), content->Bytes().begin(), content->Bytes().end()));
    const auto read = ReadFileBytes(file, kSongFileLimit);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.Value(), bytes);
  }
}

// The content is a copy taken when the file is opened: another program shortening or rewriting
// the file afterwards changes nothing (a mapping of the file would fault on the lost pages).
TEST_F(FileStore, ContentOutlivesChangesToTheFile) {
  const std::string file = File("changing.mid");
  const std::vector<uint8_t> bytes((std::size_t{3} << 20) + 12345, 0x5A);
  ASSERT_EQ(Said(WriteFileAtomically(file, bytes)), "");
  auto content = FileContent::Open(file);
  ASSERT_TRUE(content.Ok()) << content.Message();
  fs::resize_file(file, 10);
  std::ofstream(file, std::ios::binary | std::ios::in) << "changed";
  FileContent moved = std::move(content.Value());  // moving hands over the same bytes
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), moved.Bytes().begin(), moved.Bytes().end()));
}

// A pipe with no writer would block the reader forever, a device can be endless: every reader
// refuses what is not a regular file at once, naming it.
TEST_F(FileStore, ReadsRefuseWhatIsNotARegularFile) {
  const std::string fifo = File("pipe.mid");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {fifo, "it is a pipe, not a regular file"},
      {"/dev/zero", "it is a device, not a regular file"},
      {"/dev/urandom", "it is a device, not a regular file"},
      {folder_.string(), "it is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string expected = "cannot read " + c.path + ": " + c.reason;
    EXPECT_EQ(ReadFileBytes(c.path, kSongFileLimit).Message(), expected);
    EXPECT_EQ(ReadFileBytes(c.path, kTextFileLimit).Message(), expected);
    EXPECT_EQ(FileContent::Open(c.path).Message(), expected);
    EXPECT_FALSE(StampOfFile(c.path).has_value());
  }
}

// A file over the limit is refused before any of it is read: a sparse file of 512 MB and one
// byte costs no disk and would take seconds to read.
TEST_F(FileStore, ReadsRefuseAFileOverTheLimit) {
  const std::string big = File("big.mid");
  Put(big, {});
  fs::resize_file(big, kSongFileLimit + 1);
  const std::string songMessage = "cannot read " + big + ": the file holds " +
                                  std::to_string(kSongFileLimit + 1) +
                                  " bytes, more than the 512 MB this program reads";
  EXPECT_EQ(FileContent::Open(big).Message(), songMessage);
  EXPECT_EQ(ReadFileBytes(big, kSongFileLimit).Message(), songMessage);
  fs::resize_file(big, kTextFileLimit + 1);
  EXPECT_EQ(ReadFileBytes(big, kTextFileLimit).Message(),
            "cannot read " + big + ": the file holds " + std::to_string(kTextFileLimit + 1) +
                " bytes, more than the 64 MB this program reads");
  // At the limit itself the file is read.
  const auto atLimit = FileContent::Open(big, kTextFileLimit + 1);
  ASSERT_TRUE(atLimit.Ok()) << atLimit.Message();
  EXPECT_EQ(atLimit->Bytes().size(), kTextFileLimit + 1);
}

// The write of the temporary file fails the way a full disk makes it fail, at every step in
// turn: the target keeps its bytes, no temporary file stays, and the message gives the reason.
TEST_F(FileStore, AWriteThatFailsAtAnyStepLeavesTheTargetAsItWas) {
  const std::string target = File("song.kar");
  const std::vector<uint8_t> old = Pattern(3000, 1);
  const std::vector<uint8_t> fresh = Pattern(200000, 2);
  struct Case {
    const char* name;
    int failingCall;  // the how-manieth write fails (0: none)
    int error;
    bool syncFails;
    bool closeFails;
  };
  const std::vector<Case> cases = {
      {"first write", 1, ENOSPC, false, false},    {"a later write", 3, ENOSPC, false, false},
      {"a write of no bytes", 2, 0, false, false}, {"the sync", 0, EIO, true, false},
      {"the close", 0, ENOSPC, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(target, old);
    int calls = 0;
    FileCalls faults;
    // Short writes of at most 64 kB, so that the bytes take several calls.
    faults.Write = [&](int fd, const void* data, std::size_t size, uint64_t offset) -> ssize_t {
      if (++calls == c.failingCall) {
        errno = c.error;
        return c.error == 0 ? 0 : -1;
      }
      return ::pwrite(fd, data, std::min<std::size_t>(size, 65536), static_cast<off_t>(offset));
    };
    if (c.syncFails)
      faults.Sync = [&](int) {
        errno = c.error;
        return -1;
      };
    if (c.closeFails)
      faults.Close = [&](int fd) {
        ::close(fd);
        errno = c.error;
        return -1;
      };
    const std::string reason = c.error == 0 ? "Input/output error" : std::strerror(c.error);
    EXPECT_EQ(Said(WriteFileAtomically(target, fresh, nullptr, faults)),
              "cannot write " + target + ": " + reason);
    EXPECT_EQ(Contents(target), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"song.kar"});
  }
}

// Short writes and interrupted calls are carried on until every byte is written.
TEST_F(FileStore, ShortAndInterruptedWritesAreCarriedOn) {
  const std::string target = File("song.kar");
  const std::vector<uint8_t> fresh = Pattern(5000, 3);
  int calls = 0;
  FileCalls faults;
  faults.Write = [&](int fd, const void* data, std::size_t size, uint64_t offset) -> ssize_t {
    if (++calls % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::pwrite(fd, data, std::min<std::size_t>(size, 777), static_cast<off_t>(offset));
  };
  EXPECT_EQ(Said(WriteFileAtomically(target, fresh, nullptr, faults)), "");
  EXPECT_EQ(Contents(target), fresh);
  EXPECT_GT(calls, 9);
}

// On a really full file system the save fails with the system's reason and the old file stays
// whole; once there is room again the same save succeeds.
TEST_F(FileStore, AWriteOnAFullDiskKeepsTheOldFile) {
  testing::FullDisk disk;
  if (const std::string reason = disk.Mount(); !reason.empty())
    GTEST_SKIP() << reason;
  const std::string target = disk.File("song.kar");
  const std::vector<uint8_t> old = Pattern(9000, 4);
  const std::vector<uint8_t> fresh = Pattern(12000, 5);
  Put(target, old);
  ASSERT_TRUE(disk.Fill());
  EXPECT_EQ(Said(WriteFileAtomically(target, fresh)),
            "cannot write " + target + ": No space left on device");
  EXPECT_EQ(Contents(target), old);
  EXPECT_EQ(Entries(disk.Folder()), (std::vector<std::string>{".filler", "song.kar"}));

  // Streamed in blocks, the write fails the same way.
  auto streamed = AtomicFile::Create(target);
  ASSERT_TRUE(streamed.Ok()) << streamed.Message();
  for (int i = 0; i < 4; ++i)
    streamed->Append(fresh);
  EXPECT_EQ(Said(streamed->Commit()), "cannot write " + target + ": No space left on device");
  EXPECT_EQ(Contents(target), old);

  disk.Unfill();
  EXPECT_EQ(Said(WriteFileAtomically(target, fresh)), "");
  EXPECT_EQ(Contents(target), fresh);
  EXPECT_EQ(Entries(disk.Folder()), std::vector<std::string>{"song.kar"});
}

// A write through a symbolic link replaces the file the link names, beside that file, and the
// link stays a link; a chain of links and a link to a file not yet there are followed too.
TEST_F(FileStore, AWriteThroughALinkReplacesTheFileItNames) {
  fs::create_directories(folder_ / "songs");
  fs::create_directories(folder_ / "links");
  const std::string real = File("songs/real.kar");
  Put(real, {1, 2, 3});
  fs::create_symlink("../songs/real.kar", folder_ / "links" / "first");
  fs::create_symlink("first", folder_ / "links" / "second");
  fs::create_symlink(folder_ / "songs" / "new.kar", folder_ / "links" / "dangling");
  struct Case {
    std::string link;
    std::string named;
  };
  for (const Case& c : {Case{File("links/first"), real}, Case{File("links/second"), real},
                        Case{File("links/dangling"), File("songs/new.kar")}}) {
    SCOPED_TRACE(c.link);
    const std::vector<uint8_t> fresh = Pattern(100, static_cast<int>(c.link.size()));
    auto file = AtomicFile::Create(c.link);
    ASSERT_TRUE(file.Ok()) << file.Message();
    EXPECT_EQ(file->Target(), c.named == real ? File("links/../songs/real.kar") : c.named);
    file->Append(fresh);
    EXPECT_EQ(Said(file->Commit()), "");
    EXPECT_TRUE(fs::is_symlink(c.link));
    EXPECT_EQ(Contents(c.named), fresh);
  }
  EXPECT_EQ(Entries(folder_ / "links"), (std::vector<std::string>{"dangling", "first", "second"}));
  EXPECT_EQ(Entries(folder_ / "songs"), (std::vector<std::string>{"new.kar", "real.kar"}));

  fs::create_symlink("loop", folder_ / "loop");
  EXPECT_EQ(Said(WriteFileAtomically(File("loop"), std::vector<uint8_t>{1})),
            "cannot write " + File("loop") + ": Too many levels of symbolic links");
}

// A pipe, a device or a folder in the target's place is never replaced by a file.
TEST_F(FileStore, AWriteRefusesATargetThatIsNotARegularFile) {
  const std::string fifo = File("pipe.kar");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder_ / "folder.kar");
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {fifo, "it is a pipe, not a regular file"},
      {File("folder.kar"), "it is a folder, not a file"},
  };
  // A device node of its own (the null device's numbers), where the test may make one.
  const std::string device = File("null.kar");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    cases.push_back({device, "it is a device, not a regular file"});
  fs::create_symlink("pipe.kar", folder_ / "link-to-pipe");
  cases.push_back({File("link-to-pipe"), "it is a pipe, not a regular file"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Said(WriteFileAtomically(c.path, std::vector<uint8_t>{1, 2})),
              "cannot write " + c.path + ": " + c.reason);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  if (fs::exists(device)) {
    EXPECT_TRUE(fs::is_character_file(device));
  }
  EXPECT_EQ(Entries().size(), cases.size());  // nothing added beside them
}

// A file that may not be written is not replaced either, though its folder may be written.
TEST_F(FileStore, AWriteRefusesAFileThatMayNotBeWritten) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root may write every file";
  const std::string target = File("locked.kar");
  Put(target, {1, 2, 3});
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_EQ(Said(WriteFileAtomically(target, std::vector<uint8_t>{4})),
            "cannot write " + target + ": Permission denied");
  EXPECT_EQ(Contents(target), (std::vector<uint8_t>{1, 2, 3}));
}

// The temporary file's name is short: a name as long as a name can be still saves, again and
// again.
TEST_F(FileStore, ANameOfTheLongestLengthSaves) {
  const std::string name = std::string(251, 'n') + ".kar";
  ASSERT_EQ(name.size(), 255u);
  const std::string target = File(name);
  for (int seed = 0; seed < 2; ++seed) {
    EXPECT_EQ(Said(WriteFileAtomically(target, Pattern(40, seed))), "");
    EXPECT_EQ(Contents(target), Pattern(40, seed));
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{name});
}

// A streamed write: blocks appended, then a header completed at the start. Not committed, it
// leaves the target alone.
TEST_F(FileStore, AStreamedWriteIsCompletedOrDiscarded) {
  const std::string target = File("out.wav");
  {
    auto file = AtomicFile::Create(target);
    ASSERT_TRUE(file.Ok());
    file->Append(std::vector<uint8_t>{0, 0, 0, 0});
    file->Append(Pattern(70000, 6));
    EXPECT_EQ(file->Size(), 70004u);
    file->WriteAt(0, std::vector<uint8_t>{'R', 'I', 'F', 'F'});
    EXPECT_EQ(Said(file->Commit()), "");
  }
  std::vector<uint8_t> expected = {'R', 'I', 'F', 'F'};
  const std::vector<uint8_t> body = Pattern(70000, 6);
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(Contents(target), expected);
  {
    auto file = AtomicFile::Create(target);
    ASSERT_TRUE(file.Ok());
    file->Append(std::vector<uint8_t>{9, 9});
  }
  EXPECT_EQ(Contents(target), expected);
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.wav"});
}

// The stamp of a read, of a write and of the file as it is now agree; a change of the content
// that keeps size and time, and a change of time alone, both show.
TEST_F(FileStore, StampsTellAChangedFile) {
  const std::string target = File("song.kar");
  FileStamp written;
  ASSERT_EQ(Said(WriteFileAtomically(target, Pattern(100000, 7), &written)), "");
  FileStamp read;
  ASSERT_TRUE(ReadFileBytes(target, kSongFileLimit, &read).Ok());
  EXPECT_EQ(read, written);
  EXPECT_EQ(StampOfFile(target), written);
  EXPECT_EQ(written.Size, 100000u);
  EXPECT_EQ(written.ContentHash, ContentHashOf(Pattern(100000, 7)));

  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  std::vector<uint8_t> changed = Pattern(100000, 7);
  changed[54321] ^= 1;
  Put(target, changed);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
  const auto sameTime = StampOfFile(target);
  ASSERT_TRUE(sameTime.has_value());
  EXPECT_EQ(sameTime->ModifiedNanoseconds, written.ModifiedNanoseconds);
  EXPECT_NE(*sameTime, written);

  const std::string empty = File("empty.kar");
  FileStamp emptyWritten;
  ASSERT_EQ(Said(WriteFileAtomically(empty, {}, &emptyWritten)), "");
  FileStamp emptyRead;
  ASSERT_TRUE(ReadFileBytes(empty, kSongFileLimit, &emptyRead).Ok());
  EXPECT_EQ(emptyRead, emptyWritten);
  EXPECT_EQ(emptyRead.Size, 0u);

  Put(target, Pattern(100000, 7));
  const struct timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), later, 0), 0);
  EXPECT_NE(StampOfFile(target), written);
}

TEST_F(FileStore, SameFileSeesLinksAndOtherSpellings) {
  const std::string song = File("song.mid");
  Put(song, {1});
  Put(File("other.mid"), {1});
  fs::create_symlink("song.mid", folder_ / "link.mid");
  fs::create_hard_link(song, folder_ / "hard.mid");
  EXPECT_TRUE(IsSameFile(song, File("link.mid")));
  EXPECT_TRUE(IsSameFile(song, File("hard.mid")));
  EXPECT_TRUE(IsSameFile(song, File("./song.mid")));
  EXPECT_FALSE(IsSameFile(song, File("other.mid")));
  EXPECT_FALSE(IsSameFile(song, File("missing.wav")));
}

// The temporary files of the folder, by the file store's own name pattern.
std::vector<std::string> TemporaryFilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (IsTemporaryFileName(entry.path().filename().string()))
      names.push_back(entry.path().filename().string());
  }
  return names;
}

// A save interrupted by SIGTERM, SIGINT or SIGHUP leaves no temporary file, and the target as it
// was. The save runs in a child process that installs the handler as the programs do; its write
// tells the test through a pipe that it has begun and then blocks, as a slow disk would, until
// the signal ends the child.
TEST_F(FileStore, ASignalDuringASlowSaveLeavesNoTemporaryFile) {
  const std::string target = File("song.kar");
  Put(target, {'o', 'l', 'd'});
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(started[0]);
      RemoveTemporaryFilesOnTermination();
      FileCalls slow;
      slow.Write = [&](int fd, const void* data, std::size_t size, uint64_t offset) -> ssize_t {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        const char begun = 1;
        if (::write(started[1], &begun, 1) != 1)
          ::_exit(3);
        for (;;)
          ::pause();  // the signal's handler ends the process
        return n;
      };
      auto file = AtomicFile::Create(target, slow);
      if (!file)
        ::_exit(2);
      file->Append(Pattern(1 << 20, 1));
      ::_exit(4);  // not reached
    }
    ::close(started[1]);
    char begun = 0;
    ASSERT_EQ(::read(started[0], &begun, 1), 1);  // the write has begun
    ::close(started[0]);
    EXPECT_EQ(TemporaryFilesIn(folder_).size(), 1u);  // its temporary file is there
    ASSERT_EQ(::kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;  // ended by the signal, as without a handler
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Entries(), std::vector<std::string>{"song.kar"});
    EXPECT_EQ(Contents(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

// The first write to a folder removes the temporary files a killed run left there, recognised by
// the file store's own name pattern and by no process holding them: one that another run's write
// holds (locked, as the file store locks its own), and every other name, stay.
TEST_F(FileStore, TheNextWriteRemovesLeftoverTemporaryFilesOnly) {
  const std::vector<std::string> others = {".cantorelle-export-Ab12Cd", ".cantorelle-Ab12C",
                                           "x.cantorelle-Ab12Cd", ".cantorelle-Ab12Cd.kar",
                                           "song.kar"};
  for (const std::string& name : others)
    Put(File(name), {'k'});
  Put(File(".cantorelle-Zz09aB"), Pattern(4096, 2));                 // left by a killed run
  ASSERT_EQ(::mkfifo(File(".cantorelle-pipe00").c_str(), 0600), 0);  // not a file: stays
  Put(File(".cantorelle-Live01"), Pattern(100, 3));                  // another run's write
  const int held = ::open(File(".cantorelle-Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const std::vector<uint8_t> fresh = {'n'};
  EXPECT_EQ(Said(WriteFileAtomically(File("song.kar"), fresh)), "");
  std::vector<std::string> left = TemporaryFilesIn(folder_);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".cantorelle-Live01", ".cantorelle-pipe00"}));
  for (const std::string& name : others)
    EXPECT_TRUE(fs::exists(File(name))) << name;
  EXPECT_EQ(Contents(File("song.kar")), fresh);
  ::close(held);

  // A write of this run holds its own temporary file: a second write into the folder meanwhile
  // leaves it, and both complete.
  auto live = AtomicFile::Create(File("other.kar"));
  ASSERT_TRUE(live) << live.Message();
  ASSERT_TRUE(live->Append(Pattern(100, 4)));
  EXPECT_EQ(Said(WriteFileAtomically(File("third.kar"), fresh)), "");
  EXPECT_EQ(TemporaryFilesIn(folder_).size(), 3u);
  EXPECT_EQ(Said(live->Commit()), "");
  EXPECT_EQ(Contents(File("other.kar")), Pattern(100, 4));
}

TEST(TemporaryFileName, IsTheFileStoresOwnPatternOnly) {
  EXPECT_TRUE(IsTemporaryFileName(".cantorelle-a1B2c3"));
  for (const char* name : {".cantorelle-a1B2c", ".cantorelle-a1B2c34", "cantorelle-a1B2c3",
                           ".cantorelle-a1B2c.", ".cantorelle-export-a1B2c3", ".cantorelle-"})
    EXPECT_FALSE(IsTemporaryFileName(name)) << name;
}

}  // namespace
}  // namespace cantorelle
