#include "cli/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One read(), retried when a signal interrupts it: the bytes read, 0 at the end, -1 on an error.
ssize_t ReadOnce(int fd, uint8_t* into, std::size_t room) {
  ssize_t n;
  do {
    n = ::read(fd, into, room);
  } while (n < 0 && errno == EINTR);
  return n;
}

// Writes every byte, retrying short writes and interrupted calls.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  errno = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (errno == 0) {
        errno = EIO;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The mode the new file gets: that of the file it replaces, or the usual 0666 less the umask.
mode_t ModeForTarget(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    return st.st_mode & 07777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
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

}  // namespace

Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
  using R = Result<std::vector<uint8_t>>;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return R::Failure("cannot read " + path + ": " + Reason(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return R::Failure("cannot read " + path + ": " + Reason(error));
  }
  // A regular file is read straight into a buffer of its size; whatever comes beyond that (a
  // pipe, a file that grows meanwhile) is read in blocks and appended, up to the end.
  std::vector<uint8_t> bytes(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0);
  std::size_t filled = 0;
  uint8_t block[1 << 16];
  for (;;) {
    const bool intoBuffer = filled < bytes.size();
    uint8_t* into = intoBuffer ? bytes.data() + filled : block;
    const std::size_t room = intoBuffer ? bytes.size() - filled : sizeof block;
    const ssize_t n = ReadOnce(fd, into, room);
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return R::Failure("cannot read " + path + ": " + Reason(error));
    }
    if (n == 0) {
      break;
    }
    if (!intoBuffer) {
      bytes.insert(bytes.end(), block, block + n);
    }
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  ::close(fd);
  return bytes;
}

Result<FileContent> FileContent::Open(const std::string& path) {
  using R = Result<FileContent>;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return R::Failure("cannot read " + path + ": " + Reason(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    auto bytes = ReadFileBytes(path);  // a folder, a pipe or a device: its own messages
    if (!bytes) {
      return R::Failure(bytes.Message());
    }
    FileContent content;
    content.stream_ = std::move(bytes.Value());
    content.data_ = content.stream_.data();
    content.size_ = content.stream_.size();
    return content;
  }
  FileContent content;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size >= kHugePage) {
    content.data_ = MapHugeBuffer(size, content.mapLength_);
  }
  if (content.data_ == nullptr && size > 0) {
    content.data_ = new uint8_t[size];  // default-initialised: the read fills it
  }
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ReadOnce(fd, content.data_ + filled, size - filled);
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return R::Failure("cannot read " + path + ": " + Reason(error));
    }
    if (n == 0) {
      break;  // shortened since fstat
    }
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  content.size_ = filled;
  return content;
}

FileContent::FileContent(FileContent&& other) noexcept
    : data_(other.data_),
      size_(other.size_),
      mapLength_(other.mapLength_),
      stream_(std::move(other.stream_)) {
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
    stream_ = std::move(other.stream_);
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
  if (data_ == nullptr || data_ == stream_.data()) {
    // empty, or the vector's own storage
  } else if (mapLength_ != 0) {
    ::munmap(data_, mapLength_);
  } else {
    delete[] data_;
  }
  data_ = nullptr;
  size_ = 0;
  mapLength_ = 0;
}

std::string WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string folder = FolderOf(path);
  std::string temp = folder + "/." + BaseNameOf(path) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return "cannot write " + path + ": cannot create a temporary file in " + folder + ": " +
           Reason(errno);
  }
  int error = 0;
  if (::fchmod(fd, ModeForTarget(path)) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temp.c_str());
    return "cannot write " + path + ": " + Reason(error);
  }
  // Make the rename itself durable; a failure here leaves a complete file, so it is not fatal.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace cantorelle
