#include "library/song_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace cantorelle::library {
namespace {

namespace fs = std::filesystem;

int64_t ModifiedNs(const struct stat& info) {
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The file at path when it is a regular file (links followed) that is a song; false otherwise.
bool AddIfSong(const std::string& path, const std::string& root, const std::string& relative,
               const KnownSong& known, std::vector<SongFile>& out) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  SongFile file{path, root, relative, static_cast<uint64_t>(info.st_size), ModifiedNs(info)};
  if (!HasSongExtension(path) && !(known && known(path, file.Size, file.ModifiedNs)) &&
      !StartsAsMidiFile(path)) {
    return false;
  }
  out.push_back(std::move(file));
  return true;
}

void ListFolder(const std::string& root, const KnownSong& known, SongFiles& found) {
  std::error_code error;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
  if (error) {
    found.Failures.push_back(root + ": cannot list the folder: " + error.message());
    return;
  }
  ++found.ReadablePaths;
  const std::string prefix = root.ends_with('/') ? root : root + "/";
  for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
    if (error) {
      found.Failures.push_back(root + ": cannot list a folder below it: " + error.message());
      error.clear();
      continue;
    }
    std::error_code typeError;
    if (it->is_symlink(typeError) && it->is_directory(typeError)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(typeError)) {
      continue;
    }
    const std::string path = it->path().string();
    AddIfSong(path, root, path.substr(std::min(prefix.size(), path.size())), known, found.Files);
  }
}

}  // namespace

bool HasSongExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') {
    return false;
  }
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return ext == "mid" || ext == "midi" || ext == "kar";
}

bool StartsAsMidiFile(const std::string& path) {
  // O_NONBLOCK: a FIFO renamed to look like anything never blocks the listing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return false;
  }
  std::array<char, 4> head{};
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == head.size() && std::memcmp(head.data(), "MThd", 4) == 0;
}

SongFiles FindSongFiles(const std::vector<std::string>& paths, const KnownSong& known) {
  SongFiles found;
  for (const std::string& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      found.Failures.push_back(path + ": " + std::strerror(errno));
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      ListFolder(path, known, found);
      continue;
    }
    const std::string name = fs::path(path).filename().string();
    // A file given by name is taken whatever its name, when it starts as a MIDI file.
    if (S_ISREG(info.st_mode)) {
      ++found.ReadablePaths;
      if (!AddIfSong(path, path, name, known, found.Files)) {
        found.Failures.push_back(path + ": not a MIDI or karaoke file");
      }
    } else {
      found.Failures.push_back(path + ": not a regular file or a folder");
    }
  }
  std::sort(found.Files.begin(), found.Files.end(),
            [](const SongFile& a, const SongFile& b) { return a.Path < b.Path; });
  found.Files.erase(
      std::unique(found.Files.begin(), found.Files.end(),
                  [](const SongFile& a, const SongFile& b) { return a.Path == b.Path; }),
      found.Files.end());
  return found;
}

}  // namespace cantorelle::library
