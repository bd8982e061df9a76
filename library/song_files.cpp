#include "library/song_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "library/work_pool.h"

namespace cantorelle::library {
namespace {

namespace fs = std::filesystem;

int64_t ModifiedNs(const struct stat& info) {
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool SniffMidi(int fd) {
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
  return got == head.size() && std::memcmp(head.data(), "MThd", 4) == 0;
}

// Whether the regular file name in the open folder folderFd starts as a MIDI file.
bool StartsAsMidiFileIn(int folderFd, const char* name) {
  // O_NONBLOCK: a FIFO that looks like anything never blocks the listing.
  const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return false;
  }
  const bool midi = SniffMidi(fd);
  ::close(fd);
  return midi;
}

// A file found in a folder, to be looked at: whether it is a regular file and a song.
struct Candidate {
  std::string Path;
  const std::string* Root = nullptr;
  std::size_t RootLength = 0;  // of Root with its "/"
};

// The candidate as a song file, when it is a regular file (links followed) that is a song.
std::optional<SongFile> SongAt(const Candidate& candidate, const KnownSong& known) {
  struct stat info {};
  const std::string& path = candidate.Path;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  SongFile file{path, *candidate.Root, path.substr(std::min(candidate.RootLength, path.size())),
                static_cast<uint64_t>(info.st_size), ModifiedNs(info)};
  if (!HasSongExtension(path) && !(known && known(path, file.Size, file.ModifiedNs)) &&
      !StartsAsMidiFileIn(AT_FDCWD, path.c_str())) {
    return std::nullopt;
  }
  return file;
}

// Walks the folders below root, collecting the files to look at. Only the folders are opened
// here; the files are looked at on the pool (FindSongFiles), since a status call a file is
// most of a listing's time.
void ListFolder(const std::string& root, SongFiles& found, std::vector<Candidate>& candidates) {
  const std::size_t rootLength = root.ends_with('/') ? root.size() : root.size() + 1;
  std::vector<std::string> folders{root};
  bool first = true;
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
      found.Failures.push_back(folder + ": cannot list the folder: " + std::strerror(errno));
      if (fd >= 0) {
        ::close(fd);
      }
      first = false;
      continue;
    }
    if (first) {
      ++found.ReadablePaths;
      first = false;
    }
    const std::string base = folder.ends_with('/') ? folder : folder + "/";
    while (const dirent* entry = ::readdir(listing)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        continue;
      }
      std::string path = base + name;
      struct stat info {};
      // Some file systems give no type: a folder (not a link to one) is walked into.
      if (entry->d_type == DT_DIR ||
          (entry->d_type == DT_UNKNOWN && ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode))) {
        folders.push_back(std::move(path));
      } else if (entry->d_type == DT_REG || entry->d_type == DT_LNK ||
                 entry->d_type == DT_UNKNOWN) {
        // A link to a folder is not walked (a link back up the tree would never end): its
        // status is that of a folder, no regular file.
        candidates.push_back({std::move(path), &root, rootLength});
      }
    }
    ::closedir(listing);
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
  return StartsAsMidiFileIn(AT_FDCWD, path.c_str());
}

SongFiles FindSongFiles(const std::vector<std::string>& paths, const KnownSong& known, int jobs) {
  SongFiles found;
  std::vector<Candidate> candidates;
  for (const std::string& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      found.Failures.push_back(path + ": " + std::strerror(errno));
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      ListFolder(path, found, candidates);
      continue;
    }
    // A file given by name is taken whatever its name, when it starts as a MIDI file.
    if (S_ISREG(info.st_mode)) {
      ++found.ReadablePaths;
      const std::string name = fs::path(path).filename().string();
      if (auto file = SongAt({path, &path, path.size() - name.size()}, known)) {
        found.Files.push_back(std::move(*file));
      } else {
        found.Failures.push_back(path + ": not a MIDI or karaoke file");
      }
    } else {
      found.Failures.push_back(path + ": not a regular file or a folder");
    }
  }
  std::vector<std::optional<SongFile>> songs(candidates.size());
  RunInPool(
      candidates.size(), jobs, [&](std::size_t i) { songs[i] = SongAt(candidates[i], known); }, {},
      std::chrono::milliseconds(100));
  for (std::optional<SongFile>& song : songs) {
    if (song) {
      found.Files.push_back(std::move(*song));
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
