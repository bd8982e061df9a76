#include "platform/file_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/temporary_files.h"

namespace cantorelle {
namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string MegabytesOf(uint64_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

// Why a file of this kind cannot be read or replaced as a whole file.
std::string NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "it is a folder, not a file";
  }
  if (S_ISFIFO(mode)) {
    return "it is a pipe, not a regular file";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "it is a device, not a regular file";
  }
  if (S_ISSOCK(mode)) {
    return "it is a socket, not a regular file";
  }
  return "it is not a regular file";
}

// One read(), retried when a signal interrupts it: the bytes read, 0 at the end, -1 on an error.
ssize_t ReadOnce(int fd, uint8_t* into, std::size_t room) {
  ssize_t n;
  do {
    n = ::read(fd, into, room);
  } while (n < 0 && errno == EINTR);
  return n;
}

// The hash of ContentHashOf, fed in pieces of any size: four lanes over 8-byte words, so that
// hashing keeps pace with reading.
class Hasher {
 public:
  void Add(const uint8_t* data, std::size_t size) {
    length_ += size;
    while (size > 0 && held_ > 0) {
      pending_[held_++] = *data++;
      --size;
      if (held_ == sizeof pending_) {
        Mix(pending_);
        held_ = 0;
      }
    }
    while (size >= sizeof pending_) {
      Mix(data);
      data += sizeof pending_;
      size -= sizeof pending_;
    }
    if (size > 0) {
      std::memcpy(pending_, data, size);
      held_ += size;
    }
  }

  uint64_t Finish() const {
    uint64_t h = length_ * kPrime;
    for (uint64_t lane : lanes_) {
      h = Rotate(h ^ lane, 27) * kPrime;
    }
    for (std::size_t i = 0; i < held_; ++i) {
      h = (h ^ pending_[i]) * kPrime;
    }
    return h ^ (h >> 29);
  }

 private:
  static constexpr uint64_t kPrime = 0x9E3779B185EBCA87ull;
  static uint64_t Rotate(uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }
  void Mix(const uint8_t* block) {
    for (int lane = 0; lane < 4; ++lane) {
      uint64_t word;
      std::memcpy(&word, block + 8 * lane, 8);
      lanes_[lane] = Rotate((lanes_[lane] ^ word) * kPrime, 31);
    }
  }

  uint64_t lanes_[4] = {1, 2, 3, 4};
  uint8_t pending_[32] = {};
  std::size_t held_ = 0;
  uint64_t length_ = 0;
};

FileStamp StampOf(const struct stat& st, uint64_t size, uint64_t hash) {
  return FileStamp{size, static_cast<int64_t>(st.st_mtim.tv_sec),
                   static_cast<int64_t>(st.st_mtim.tv_nsec), hash};
}

// The stamp of an open file, hashed in blocks from its start.
std::optional<FileStamp> StampOfOpenFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  Hasher hasher;
  uint64_t size = 0;
  uint8_t block[1 << 16];
  for (;;) {
    ssize_t n;
    do {
      n = ::pread(fd, block, sizeof block, static_cast<off_t>(size));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    hasher.Add(block, static_cast<std::size_t>(n));
    size += static_cast<uint64_t>(n);
  }
  return StampOf(st, size, hasher.Finish());
}

// Opens a regular file of at most limit bytes for reading. The kind of file is checked by name
// first, so that nothing else is ever opened (opening a device can have effects of its own), and
// again on the open descriptor, which is opened without blocking in case a pipe took the file's
// place meanwhile. Returns the descriptor and its stat, or a message.
Result<int> OpenRegularFile(const std::string& path, uint64_t limit, struct stat& st) {
  const auto fail = [&path](const std::string& reason) {
    return Result<int>::Failure(ErrorKind::Io, "cannot read " + path + ": " + reason);
  };
  if (::stat(path.c_str(), &st) != 0) {
    return fail(Reason(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    return fail(NotRegularReason(st.st_mode));
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return fail(Reason(errno));
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = errno;
    ::close(fd);
    return fail(S_ISREG(st.st_mode) ? Reason(error) : NotRegularReason(st.st_mode));
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return fail("the file holds " + std::to_string(st.st_size) + " bytes, more than the " +
                MegabytesOf(limit) + " this program reads");
  }
  return fd;
}

// Reads up to size bytes into buffer; the bytes read, or -1 with errno set.
ssize_t ReadInto(int fd, uint8_t* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ReadOnce(fd, buffer + filled, size - filled);
    if (n < 0) {
      return -1;
    }
    if (n == 0) {
      break;  // shortened since fstat
    }
    filled += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(filled);
}

// Large buffers are anonymous mappings aligned to the 2 MB huge page and marked for huge pages,
// which the kernel then supplies (where it offers them on request) one fault per 2 MB instead of
// one per 4 kB page.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A buffer of at least `size` bytes starting on a huge-page boundary, or nullptr; `length` is
// the length of the mapping to unmap.
uint8_t* MapHugeBuffer(std::size_t size, std::size_t& length) {
  length = (size + kHugePage - 1) / kHugePage * kHugePage;
  const std::size_t reserved = length + kHugePage;
  void* map = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) {
    length = 0;
    return nullptr;
  }
  // Unmap the slack before the first boundary and behind the buffer.
  const auto start = reinterpret_cast<uintptr_t>(map);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) {
    ::munmap(map, aligned - start);
  }
  const std::size_t tail = start + reserved - (aligned + length);
  if (tail > 0) {
    ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  }
  auto* buffer = reinterpret_cast<uint8_t*>(aligned);
  ::madvise(buffer, length, MADV_HUGEPAGE);  // a hint: without huge pages it still works
  return buffer;
}

// The file a write to path replaces: path itself, or the end of its chain of symbolic links
// (which need not exist yet). Fails with errno set.
std::optional<std::string> ResolveLinks(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        return at;
      }
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) {
      return at;
    }
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
    if (n < 0) {
      return std::nullopt;
    }
    if (static_cast<std::size_t>(n) >= link.size()) {
      continue;  // changed while being read: look again
    }
    link.resize(static_cast<std::size_t>(n));
    at = link.starts_with('/') ? link : FolderOf(at) + "/" + link;
  }
  errno = ELOOP;
  return std::nullopt;
}

// Creates a temporary file in folder, listed for the handler of a terminating signal from
// before it exists, and holds it under an exclusive lock for as long as it is open, so that no
// other run takes it for a leftover. Should another run's clean-up have removed it between its
// creation and the lock, it is made again. On a file system without locks the file goes
// unlocked (no clean-up there can lock it either, so none removes it). The descriptor, or -1
// with errno set.
int CreateHeldTemporaryFile(const std::string& folder, std::string& temp,
                            std::optional<ListedTemporaryFile>& listed) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = CreateListedFile(folder, kTemporaryFilePrefix, temp, listed);
    if (fd < 0) {
      return -1;
    }
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat st {};
    if (locked != 0 || (::fstat(fd, &st) == 0 && st.st_nlink > 0)) {
      return fd;
    }
    ::close(fd);  // removed by another run's clean-up before the lock: make another
    listed.reset();
  }
  errno = EEXIST;
  return -1;
}

ssize_t SystemWrite(int fd, const void* data, std::size_t size, uint64_t offset) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

}  // namespace

uint64_t ContentHashOf(std::span<const uint8_t> bytes) {
  Hasher hasher;
  hasher.Add(bytes.data(), bytes.size());
  return hasher.Finish();
}

std::optional<FileStamp> StampOfFile(const std::string& path, uint64_t limit) {
  struct stat st {};
  auto fd = OpenRegularFile(path, limit, st);
  if (!fd) {
    return std::nullopt;
  }
  auto stamp = StampOfOpenFile(fd.Value());
  ::close(fd.Value());
  return stamp;
}

Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path, uint64_t limit,
                                           FileStamp* stamp) {
  using R = Result<std::vector<uint8_t>>;
  struct stat st {};
  auto fd = OpenRegularFile(path, limit, st);
  if (!fd) {
    return R::Failure(fd.Error());
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  const ssize_t n = ReadInto(fd.Value(), bytes.data(), bytes.size());
  const int error = errno;
  ::close(fd.Value());
  if (n < 0) {
    return R::Failure(ErrorKind::Io, "cannot read " + path + ": " + Reason(error));
  }
  bytes.resize(static_cast<std::size_t>(n));
  if (stamp != nullptr) {
    *stamp = StampOf(st, bytes.size(), ContentHashOf(bytes));
  }
  return bytes;
}

Result<std::vector<uint8_t>> ReadFileStart(const std::string& path, std::size_t count) {
  using R = Result<std::vector<uint8_t>>;
  struct stat st {};
  auto fd = OpenRegularFile(path, UINT64_MAX, st);
  if (!fd) {
    return R::Failure(fd.Error());
  }
  std::vector<uint8_t> bytes(count);
  const ssize_t n = ReadInto(fd.Value(), bytes.data(), bytes.size());
  const int error = errno;
  ::close(fd.Value());
  if (n < 0) {
    return R::Failure(ErrorKind::Io, "cannot read " + path + ": " + Reason(error));
  }
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

Result<FileContent> FileContent::Open(const std::string& path, uint64_t limit) {
  using R = Result<FileContent>;
  struct stat st {};
  auto fd = OpenRegularFile(path, limit, st);
  if (!fd) {
    return R::Failure(fd.Error());
  }
  FileContent content;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size >= kHugePage) {
    content.data_ = MapHugeBuffer(size, content.mapLength_);
  }
  if (content.data_ == nullptr && size > 0) {
    content.data_ = new uint8_t[size];  // default-initialised: the read fills it
  }
  const ssize_t n = ReadInto(fd.Value(), content.data_, size);
  const int error = errno;
  ::close(fd.Value());
  if (n < 0) {
    return R::Failure(ErrorKind::Io, "cannot read " + path + ": " + Reason(error));
  }
  content.size_ = static_cast<std::size_t>(n);
  return content;
}

FileContent::FileContent(FileContent&& other) noexcept
    : data_(other.data_), size_(other.size_), mapLength_(other.mapLength_) {
  other.data_ = nullptr;
  other.size_ = 0;
  other.mapLength_ = 0;
}

FileContent& FileContent::operator=(FileContent&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    mapLength_ = other.mapLength_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.mapLength_ = 0;
  }
  return *this;
}

FileContent::~FileContent() {
  Release();
}

void FileContent::Release() noexcept {
  if (data_ == nullptr) {
    // empty
  } else if (mapLength_ != 0) {
    ::munmap(data_, mapLength_);
  } else {
    delete[] data_;
  }
  data_ = nullptr;
  size_ = 0;
  mapLength_ = 0;
}

Result<AtomicFile> AtomicFile::Create(const std::string& path, FileCalls calls) {
  using R = Result<AtomicFile>;
  const auto fail = [&path](const std::string& reason) {
    return R::Failure(ErrorKind::Io, "cannot write " + path + ": " + reason);
  };
  const auto target = ResolveLinks(path);
  if (!target) {
    return fail(Reason(errno));
  }
  struct stat st {};
  const bool exists = ::stat(target->c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    return fail(NotRegularReason(st.st_mode));
  }
  // The rename would replace a file that may not be written, its folder being writable: refuse
  // as writing into it would.
  if (exists && ::access(target->c_str(), W_OK) != 0) {
    return fail(Reason(errno));
  }
  // A short name of its own in the target's folder: the rename then stays on one file system,
  // and a target whose name is as long as a name can be still gets a temporary file. Those left
  // there by a run that was killed go first (looked for once a run in each folder).
  const std::string folder = FolderOf(*target);
  RemoveLeftoverTemporaryFilesOnce(folder);
  std::string temp;
  std::optional<ListedTemporaryFile> listed;
  const int fd = CreateHeldTemporaryFile(folder, temp, listed);
  if (fd < 0) {
    return fail("cannot create a temporary file in " + folder + ": " + Reason(errno));
  }
  // The new file gets the permission bits (and, where allowed, the owner) of the one it
  // replaces, or the usual 0666 less the umask.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only the owner's own files or root may change hands; the file stays the writer's.
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(Reason(error));
  }
  AtomicFile file;
  file.path_ = path;
  file.target_ = *target;
  if (listed) {
    file.listed_.emplace(std::move(*listed));
  }
  file.temp_ = std::move(temp);
  file.fd_ = fd;
  file.lockFd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  file.calls_ = std::move(calls);
  if (!file.calls_.Write) {
    file.calls_.Write = SystemWrite;
  }
  if (!file.calls_.Sync) {
    file.calls_.Sync = ::fsync;
  }
  if (!file.calls_.Close) {
    file.calls_.Close = ::close;
  }
  return file;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      listed_(std::move(other.listed_)),
      fd_(other.fd_),
      lockFd_(other.lockFd_),
      error_(other.error_),
      size_(other.size_),
      calls_(std::move(other.calls_)) {
  other.fd_ = -1;
  other.lockFd_ = -1;
  other.temp_.clear();
  other.listed_.reset();
}

AtomicFile::~AtomicFile() {
  Discard();
}

void AtomicFile::Discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  listed_.reset();
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

bool AtomicFile::Put(const uint8_t* data, std::size_t size, uint64_t offset) {
  if (error_ != 0 || fd_ < 0) {
    return false;
  }
  std::size_t done = 0;
  while (done < size) {
    errno = 0;
    const ssize_t n = calls_.Write(fd_, data + done, size - done, offset + done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      error_ = n < 0 && errno != 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFile::Append(std::span<const uint8_t> bytes) {
  if (!Put(bytes.data(), bytes.size(), size_)) {
    return false;
  }
  size_ += bytes.size();
  return true;
}

bool AtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  return Put(bytes.data(), bytes.size(), offset);
}

Result<Done> AtomicFile::Failed(const std::string& reason) const {
  return Result<Done>::Failure(ErrorKind::Io, "cannot write " + path_ + ": " + reason);
}

Result<Done> AtomicFile::Commit(FileStamp* stamp) {
  if (fd_ < 0) {
    return Failed("the file was already written");
  }
  if (error_ == 0 && calls_.Sync(fd_) != 0) {
    error_ = errno != 0 ? errno : EIO;
  }
  std::optional<FileStamp> written;
  if (error_ == 0 && stamp != nullptr) {
    written = StampOfOpenFile(fd_);
    if (!written) {
      error_ = errno != 0 ? errno : EIO;
    }
  }
  const int fd = fd_;
  fd_ = -1;
  // A failed close can be the first news of a failed write (on network file systems).
  if (calls_.Close(fd) != 0 && error_ == 0) {
    error_ = errno != 0 ? errno : EIO;
  }
  if (error_ == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
  }
  if (error_ != 0) {
    Discard();
    return Failed(Reason(error_));
  }
  temp_.clear();
  listed_.reset();
  ::close(lockFd_);
  lockFd_ = -1;
  // Make the rename itself durable. The file is complete and in place by now, so a folder that
  // cannot be synced is not reported as a failed write.
  const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  if (stamp != nullptr) {
    *stamp = *written;
  }
  return Done{};
}

Result<Done> WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                 FileStamp* stamp, FileCalls calls) {
  auto file = AtomicFile::Create(path, std::move(calls));
  if (!file) {
    return Result<Done>::Failure(file.Error());
  }
  file->Append(bytes);
  return file->Commit(stamp);
}

std::string WriteFailureReason(const std::string& message, const std::string& path) {
  const std::string prefix = "cannot write " + path + ": ";
  return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace cantorelle
