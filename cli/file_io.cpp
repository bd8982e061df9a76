#include "cli/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    const ssize_t n = ::read(fd, into, room);
    if (n < 0 && errno == EINTR) {
      continue;
    }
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
  const bool mappable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  void* map = mappable ? ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                                MAP_PRIVATE, fd, 0)
                       : MAP_FAILED;
  ::close(fd);
  FileContent content;
  if (map != MAP_FAILED) {
    ::madvise(map, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
    content.map_ = map;
    content.mapSize_ = static_cast<std::size_t>(st.st_size);
    return content;
  }
  auto bytes = ReadFileBytes(path);
  if (!bytes) {
    return R::Failure(bytes.Message());
  }
  content.buffer_ = std::move(bytes.Value());
  return content;
}

FileContent::FileContent(FileContent&& other) noexcept
    : map_(other.map_), mapSize_(other.mapSize_), buffer_(std::move(other.buffer_)) {
  other.map_ = nullptr;
  other.mapSize_ = 0;
}

FileContent& FileContent::operator=(FileContent&& other) noexcept {
  if (this != &other) {
    if (map_ != nullptr) {
      ::munmap(map_, mapSize_);
    }
    map_ = other.map_;
    mapSize_ = other.mapSize_;
    buffer_ = std::move(other.buffer_);
    other.map_ = nullptr;
    other.mapSize_ = 0;
  }
  return *this;
}

FileContent::~FileContent() {
  if (map_ != nullptr) {
    ::munmap(map_, mapSize_);
  }
}

std::span<const uint8_t> FileContent::Bytes() const {
  if (map_ != nullptr) {
    return {static_cast<const uint8_t*>(map_), mapSize_};
  }
  return buffer_;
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
