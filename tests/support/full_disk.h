#pragma once

// A really full file system for tests: a small tmpfs mounted on a fresh folder, which Fill()
// then fills to the last byte with one file written until ENOSPC. Mounting needs the right to
// mount (root, or a user namespace that grants it); where it is refused, Mount() says why and the
// test skips itself with that reason.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace cantorelle::testing {

class FullDisk {
 public:
  FullDisk() = default;
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  ~FullDisk() {
    if (mounted_)
      ::umount2(folder_.c_str(), MNT_DETACH);
    if (!folder_.empty())
      ::rmdir(folder_.c_str());
  }

  // Mounts a tmpfs of 64 kB; empty on success, otherwise the reason it cannot.
  std::string Mount() {
    std::string pattern = "/tmp/cantorelle-full-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      return std::string("cannot create a folder to mount on: ") + std::strerror(errno);
    folder_ = pattern;
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") != 0)
      return std::string("cannot mount a small tmpfs to fill (") + std::strerror(errno) +
             "); a full file system needs the right to mount";
    mounted_ = true;
    return {};
  }

  const std::string& Folder() const { return folder_; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  // Fills the file system with one file written until the disk is full; true when it is.
  bool Fill() {
    const int fd = ::open(File(".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
      return false;
    const std::vector<char> block(4096, 'f');
    int error = 0;
    for (;;) {
      if (::write(fd, block.data(), block.size()) < 0) {
        error = errno;
        break;
      }
    }
    // Fill any part of a block that is left.
    while (error == ENOSPC && ::write(fd, block.data(), 1) == 1) {
    }
    ::close(fd);
    return error == ENOSPC;
  }

  // Frees the room that Fill took.
  void Unfill() const { ::unlink(File(".filler").c_str()); }

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace cantorelle::testing
