#pragma once

// Reading and writing whole files, for the window and the tool alike. Reads take regular files
// only, up to a stated size, so that a pipe, a device or a huge file cannot block or exhaust the
// program. Writes are atomic: the bytes go to a temporary file beside the target, are synced to
// disk and only then renamed over the target, so that a failure at any step leaves the target
// exactly as it was. A temporary file is removed however the program ends: see
// platform/temporary_files.h.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/result.h"
#include "platform/temporary_files.h"

namespace cantorelle {

// The largest files the readers take: a song, and a text such as a lyrics file.
inline constexpr uint64_t kSongFileLimit = uint64_t{512} << 20;
inline constexpr uint64_t kTextFileLimit = uint64_t{64} << 20;

// What a file held when it was read or written, to notice later that another program changed
// it: its size, its modification time to the nanosecond, and a hash of its content.
struct FileStamp {
  uint64_t Size = 0;
  int64_t ModifiedSeconds = 0;
  int64_t ModifiedNanoseconds = 0;
  uint64_t ContentHash = 0;
  bool operator==(const FileStamp&) const = default;
};

// A fast 64-bit hash of bytes, to tell changed content from unchanged (not for security).
uint64_t ContentHashOf(std::span<const uint8_t> bytes);

// The stamp of the file at path as it is now; nullopt when there is no regular file there that
// can be read within limit.
std::optional<FileStamp> StampOfFile(const std::string& path, uint64_t limit = kSongFileLimit);

// The whole content of a regular file of at most limit bytes, and its stamp when asked for. A
// failure carries a message naming the file and the reason.
Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path, uint64_t limit,
                                           FileStamp* stamp = nullptr);

// The first bytes of a regular file of any size: up to count bytes from its start (fewer when the
// file is shorter). A failure carries a message naming the file and the reason; nothing but a
// regular file is ever opened, so a pipe cannot block the caller.
Result<std::vector<uint8_t>> ReadFileStart(const std::string& path, std::size_t count);

// The content of a regular file for reading only, read whole into memory when opened: the bytes
// stay as they were at that moment whatever other programs do to the file afterwards. It is read
// with one read() into a buffer of the size fstat gives (left uninitialised before the read, and
// backed by huge pages when large, so that its memory is touched once); should the file be
// shorter by then, the content ends where the file ended.
class FileContent {
 public:
  // A failure carries a message naming the file and the reason.
  static Result<FileContent> Open(const std::string& path, uint64_t limit = kSongFileLimit);

  FileContent(FileContent&& other) noexcept;
  FileContent& operator=(FileContent&& other) noexcept;
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;
  ~FileContent();

  std::span<const uint8_t> Bytes() const { return {data_, size_}; }

 private:
  FileContent() = default;
  void Release() noexcept;

  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapLength_ = 0;  // the anonymous mapping holding data_, 0 when it came from new[]
};

// The system calls a write makes on its temporary file. Tests replace one to make it fail the
// way a full disk or a broken device does; each defaults to the system's own call.
struct FileCalls {
  std::function<ssize_t(int fd, const void* data, std::size_t size, uint64_t offset)> Write;
  std::function<int(int fd)> Sync;
  std::function<int(int fd)> Close;
};

// A file being replaced: bytes written to it go to a temporary file in the target's folder,
// which Commit renames over the target once every byte is written and synced. A file that is
// never committed is removed, and the target stays as it was.
//
// The target is the file a symbolic link names (the link stays a link); one that exists and is
// not a regular file (a folder, a pipe, a device) is refused. The new file keeps the permission
// bits of the one it replaces.
class AtomicFile {
 public:
  // Creates the temporary file. A failure (of the Io kind) carries a message "cannot write PATH:
  // reason".
  static Result<AtomicFile> Create(const std::string& path, FileCalls calls = {});

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Appends bytes; false after a failure, whose reason Commit reports.
  bool Append(std::span<const uint8_t> bytes);
  // Writes bytes at offset (a header completed at the end), leaving the end where it was.
  bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
  // Bytes appended so far.
  uint64_t Size() const { return size_; }
  // Syncs, closes and renames the temporary file over the target, then syncs the folder. A
  // failure (of the Io kind) carries a message "cannot write PATH: reason" with the system's
  // reason; on a failure the temporary file is removed and the target is untouched. The stamp of
  // the written file is stored when asked for.
  Result<Done> Commit(FileStamp* stamp = nullptr);
  // The file the bytes replace: the given path with its symbolic links followed.
  const std::string& Target() const { return target_; }
  // The temporary file, for a writer that opens it by name itself (a library writing the file
  // in passes); Commit then syncs and renames whatever it holds.
  const std::string& TemporaryPath() const { return temp_; }

 private:
  AtomicFile() = default;
  bool Put(const uint8_t* data, std::size_t size, uint64_t offset);
  void Discard() noexcept;
  Result<Done> Failed(const std::string& reason) const;

  std::string path_;    // as given, for messages
  std::string target_;  // with links resolved
  std::string temp_;
  std::optional<ListedTemporaryFile> listed_;  // for the handler of a terminating signal
  int fd_ = -1;
  // A second descriptor of the temporary file, which keeps its lock from the first close until
  // the rename (a lock belongs to the open file, shared by both descriptors).
  int lockFd_ = -1;
  int error_ = 0;  // errno of the first failed step
  uint64_t size_ = 0;
  FileCalls calls_;
};

// Replaces the file at path with bytes through an AtomicFile. A failure (of the Io kind) carries
// a message "cannot write PATH: reason".
Result<Done> WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                 FileStamp* stamp = nullptr, FileCalls calls = {});

// The reason in a write failure's message about path: the text after "cannot write PATH: ", for
// a caller that names the file in its own words; any other message whole.
std::string WriteFailureReason(const std::string& message, const std::string& path);

// True when something is at path: a file of any kind, or a symbolic link (even a dangling one,
// which a write would follow and create). A command asks before replacing what this finds.
bool PathExists(const std::string& path);

// True when both paths name the same existing file (the same inode on the same device, which
// also catches links and different spellings of one path).
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace cantorelle
