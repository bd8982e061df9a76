#pragma once

// Finding the songs of a library: every file under the given paths, recursively, that is a song
// by its name (.mid, .midi or .kar in any case) or by its content (it starts with "MThd").

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cantorelle::library {

// One song file as the folder listing saw it.
struct SongFile {
  std::string Path;      // as found: the given path, or the folder's path joined with the names
  std::string Root;      // the given path it was found under (the file itself when given as one)
  std::string Relative;  // Path below Root ("" is never used: a file given itself has its name)
  uint64_t Size = 0;
  int64_t ModifiedNs = 0;  // modification time in nanoseconds since the epoch
};

struct SongFiles {
  std::vector<SongFile> Files;        // sorted by Path, each file once
  std::vector<std::string> Failures;  // one message a path that could not be read, in order
  std::size_t ReadablePaths = 0;      // the given paths that could be listed or read
};

// Whether a file whose name does not say it is a song is already known as one (the cache of
// checks knows it at that size and time): it is then taken without opening it.
using KnownSong = std::function<bool(const std::string& path, uint64_t size, int64_t modifiedNs)>;

// Lists the songs under paths. Symbolic links to files are followed, those to folders are not
// (a link back up the tree would never end). A folder that cannot be listed below a given path
// is reported and the rest goes on.
// The files' status is looked at on `jobs` threads; known is called from them.
SongFiles FindSongFiles(const std::vector<std::string>& paths, const KnownSong& known = {},
                        int jobs = 1);

// Whether a name says "song": .mid, .midi or .kar, in any case.
bool HasSongExtension(const std::string& path);

// Whether the file begins with the four bytes "MThd" (reads at most four bytes).
bool StartsAsMidiFile(const std::string& path);

}  // namespace cantorelle::library
