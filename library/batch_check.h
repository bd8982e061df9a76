#pragma once

// The check of a whole library: the songs found under the paths, each result taken from the
// cache when the file is unchanged and otherwise checked on the pool (each file read once, one
// file a thread in memory at a time), the duplicates found, and the cache brought up to date.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/song_check.h"
#include "library/song_files.h"

namespace cantorelle::library {

struct CheckOptions {
  int Jobs = 0;  // threads; 0: one a core
  bool UseCache = true;
  std::string CachePath;  // empty: DefaultCachePath()
  const std::atomic<bool>* Cancel = nullptr;
};

// Where a run stands, for a progress line.
struct CheckProgress {
  std::size_t Done = 0;
  std::size_t Total = 0;
  std::size_t FromCache = 0;
  std::string Current;  // a file being checked now
};

// Called on the thread that runs the checks, a few times a second and once at the end. ready
// holds the indices (into the run's sorted files) whose results came in since the last call;
// checks are those results, readable at those indices only (duplicates not yet marked).
struct CheckListener {
  // The songs found, in the order of the run's indices, before any is checked.
  std::function<void(const std::vector<SongFile>& files)> Listed;
  std::function<void(const CheckProgress&)> Progress;
  std::function<void(const std::vector<std::size_t>& ready, const std::vector<SongCheck>& checks)>
      Ready;
};

struct CheckRun {
  SongFiles Found;
  std::vector<SongCheck> Checks;  // one a file of Found.Files, in its order, duplicates marked
  std::vector<std::string> Notices;
  std::size_t FromCache = 0;
  bool Cancelled = false;
};

CheckRun RunChecks(const std::vector<std::string>& paths, const CheckOptions& options,
                   const CheckListener& listener = {});

// The number of song files that checks have opened in this process, for the tests of the cache.
uint64_t SongFilesOpened();

// The counts of the summary line.
struct CheckSummary {
  std::size_t Songs = 0;
  std::size_t WithLyrics = 0;
  std::size_t Unreadable = 0;
  std::size_t Duplicates = 0;  // exact and same-song
  std::size_t WithProblems = 0;
  std::size_t FromCache = 0;
};
CheckSummary Summarize(const CheckRun& run);

// "12,431 songs checked: 11,902 with lyrics, 96 unreadable, 211 duplicates, 1,020 with
// problems (12,000 from the cache)".
std::string SummaryLine(const CheckSummary& summary);

// 12431 as "12,431".
std::string GroupedNumber(uint64_t n);

}  // namespace cantorelle::library
