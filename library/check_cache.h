#pragma once

// The cache of check results, an SQLite database in the user's cache folder. A result stands
// for a file while the file's path, size and modification time (to the nanosecond) are those it
// was checked at; it holds the content hash of the bytes checked then, for the duplicates. The
// cache is an optimisation only: a database that cannot be opened or read is rebuilt, and one
// that cannot be rebuilt or written is left aside, each time with a notice and never a failure.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/song_check.h"
#include "library/song_files.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cantorelle::library {

// The version of the checks the cached results were made by: a database of another version is
// emptied, since its results may lack a check or judge by an older rule.
inline constexpr int kCheckVersion = 3;

// $XDG_CACHE_HOME/cantorelle/song-checks.sqlite, or ~/.cache/... when that is not set; empty
// when neither is known.
std::string DefaultCachePath();

class CheckCache {
 public:
  // Opens (creating when missing, rebuilding when damaged) the database at path. nullptr when it
  // cannot be used; each thing that went wrong is a notice, naming the file and the reason.
  static std::unique_ptr<CheckCache> Open(const std::string& path,
                                          std::vector<std::string>& notices);
  ~CheckCache();
  CheckCache(const CheckCache&) = delete;
  CheckCache& operator=(const CheckCache&) = delete;

  // Reads the results of the files below the paths (a path's own result when it is a file),
  // for Has and Take. The cache is keyed by the absolute path, so that a relative path given from
  // another folder names another file. A failing read is a notice, and nothing is found.
  void Load(const std::vector<std::string>& paths);
  // Whether a result is loaded for the file as the listing saw it: one was, at the file's size
  // and modification time. Safe to call from several threads at once.
  bool Has(const SongFile& file) const;
  // The loaded result for the file, moved out of the cache; nullopt when Has is false.
  std::optional<SongCheck> Take(const SongFile& file);
  // Stores the results in one transaction; false after a notice when they could not be.
  bool Store(const std::vector<SongCheck>& checks);

  const std::vector<std::string>& Notices() const { return notices_; }

 private:
  CheckCache(sqlite3* db, std::string path);
  bool Prepare();
  // Builds the database again after a failing read; without one (db_ null) the run goes on
  // without the cache.
  void Rebuild(const std::string& reason);
  void Notice(const std::string& what);
  std::string Key(const std::string& path) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* load_ = nullptr;
  sqlite3_stmt* store_ = nullptr;
  std::string path_;
  std::string folder_;  // the current folder, for relative paths
  std::vector<std::string> notices_;
  std::unordered_map<std::string, SongCheck> loaded_;  // by Key
};

}  // namespace cantorelle::library
