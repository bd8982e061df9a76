/*
 * Runs a library check from the search for songs to the finished result. Cached results fill their
 * slots first, the other songs go to the thread pool, and Notify hands results to the listener in
 * batches. The threads share one RunState: every song has its own slot, and the mutex guards the
 * list of slots that are ready. The cache is updated after the pool ends, before unfilled slots
 * are dropped and duplicates marked.
 */
#include "library/batch_check.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <new>

#include "library/check_cache.h"
#include "library/work_pool.h"
#include "platform/file_store.h"

namespace cantorelle::library {
namespace {

// Raised by several pool threads at once, hence atomic; a file that then fails to open counts too.
std::atomic<uint64_t> songFilesOpened{0};

// A file that could not be opened or was too large: not cached, since the reason may pass.
SongCheck OpenFailure(const SongFile& file, const std::string& message) {
  SongCheck check;
  check.Path = file.Path;
  check.Size = file.Size;
  check.ModifiedNs = file.ModifiedNs;
  check.Problems.push_back({kUnreadable, message});
  return check;
}

// cacheable turns true only once the check has finished. Running out of memory becomes this song's
// own result, so the other songs go on.
SongCheck CheckFile(const SongFile& file, bool& cacheable) {
  songFilesOpened.fetch_add(1, std::memory_order_relaxed);
  cacheable = false;
  try {
    auto content = FileContent::Open(file.Path, kSongFileLimit);
    if (!content) {
      return OpenFailure(file, content.Message());
    }
    SongCheck check = CheckSong(file, content->Bytes());
    cacheable = true;
    return check;
  } catch (const std::bad_alloc&) {
    return OpenFailure(file, file.Path + ": out of memory while checking the song");
  }
}

// The work of one run, shared by the pool's threads: each writes only its own slots.
struct RunState {
  // Refers to the run's own results, which must not be resized while the pool works.
  std::vector<SongCheck>& checks;
  // Chars rather than bools: vector<bool> packs its elements into shared bits, so threads writing
  // neighbouring slots would race.
  std::vector<char> cacheable;
  std::mutex mutex;  // guards ready, current and done
  std::vector<std::size_t> ready;
  std::string current;
  std::size_t done = 0;
};

// Takes the ready list under the lock but calls the listener outside it, so a slow listener does
// not hold up the workers. The swap leaves the list empty, so each index is handed over once.
void Notify(RunState& state, const CheckListener& listener, CheckProgress& progress) {
  std::vector<std::size_t> ready;
  {
    const std::lock_guard lock(state.mutex);
    ready.swap(state.ready);
    progress.Done = state.done;
    progress.Current = state.current;
  }
  if (listener.Ready && !ready.empty()) {
    listener.Ready(ready, state.checks);
  }
  if (listener.Progress) {
    listener.Progress(progress);
  }
}

}  // namespace

uint64_t SongFilesOpened() {
  return songFilesOpened.load();
}

CheckRun RunChecks(const std::vector<std::string>& paths, const CheckOptions& options,
                   const CheckListener& listener) {
  CheckRun run;
  std::unique_ptr<CheckCache> cache;
  if (options.UseCache) {
    const std::string path = options.CachePath.empty() ? DefaultCachePath() : options.CachePath;
    if (path.empty()) {
      run.Notices.push_back(
          "no cache folder is known (neither XDG_CACHE_HOME nor HOME is set); "
          "every song is checked");
    } else {
      cache = CheckCache::Open(path, run.Notices);
    }
    if (cache) {
      cache->Load(paths);
    }
  }
  const CheckCache* loaded = cache.get();
  // Without a cache no song counts as known.
  const KnownSong known = [loaded](const std::string& path, uint64_t size, int64_t modified) {
    return loaded && loaded->Has(SongFile{path, {}, {}, size, modified});
  };
  const int jobs = options.Jobs > 0 ? options.Jobs : DefaultJobs();
  run.Found = FindSongFiles(paths, known, jobs);
  const std::vector<SongFile>& files = run.Found.Files;
  if (listener.Listed) {
    listener.Listed(files);
  }
  // Gives each song its slot before any thread starts; the slots stay in place until the pool is
  // done.
  run.Checks.resize(files.size());

  RunState state{run.Checks, std::vector<char>(files.size(), 0), {}, {}, {}, 0};
  std::vector<std::size_t> toCheck;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (auto cached = cache ? cache->Take(files[i]) : std::nullopt) {
      run.Checks[i] = std::move(*cached);
      state.ready.push_back(i);
      ++state.done;
    } else {
      toCheck.push_back(i);
    }
  }
  // Taken before the pool starts, while done counts cached songs alone.
  run.FromCache = state.done;
  CheckProgress progress{state.done, files.size(), run.FromCache, {}};
  Notify(state, listener, progress);

  // n counts within toCheck, i within files. The slot is filled before its index goes into ready
  // under the lock, so whoever takes the index from there sees the whole result.
  const auto work = [&](std::size_t n) {
    const std::size_t i = toCheck[n];
    {
      const std::lock_guard lock(state.mutex);
      state.current = files[i].Path;
    }
    bool cacheable = false;
    SongCheck check = CheckFile(files[i], cacheable);
    state.checks[i] = std::move(check);
    state.cacheable[i] = cacheable ? 1 : 0;
    const std::lock_guard lock(state.mutex);
    state.ready.push_back(i);
    ++state.done;
  };
  RunInPool(
      toCheck.size(), jobs, work, [&] { Notify(state, listener, progress); },
      std::chrono::milliseconds(100), options.Cancel);
  // A cancel that comes after the last song was checked leaves the run complete.
  run.Cancelled = options.Cancel && options.Cancel->load() && state.done < files.size();

  if (cache) {
    std::vector<SongCheck> fresh;
    // Songs never started still have 0 here, like those that failed to open, so neither is stored.
    // The results are copied because the run still needs them.
    for (const std::size_t i : toCheck) {
      if (state.cacheable[i]) {
        fresh.push_back(run.Checks[i]);
      }
    }
    cache->Store(fresh);
    run.Notices.insert(run.Notices.end(), cache->Notices().begin(), cache->Notices().end());
  }
  if (run.Cancelled) {
    std::vector<SongCheck> kept;
    std::vector<SongFile> keptFiles;
    for (std::size_t i = 0; i < files.size(); ++i) {
      // An empty path marks a slot that no check filled. Checks and files are thinned out together
      // so that their indices still match.
      if (!run.Checks[i].Path.empty()) {
        kept.push_back(std::move(run.Checks[i]));
        keptFiles.push_back(files[i]);
      }
    }
    run.Checks = std::move(kept);
    run.Found.Files = std::move(keptFiles);
  }
  // Comes after the store because a duplicate mark depends on the other songs of this run and does
  // not belong in the cache.
  MarkDuplicates(run.Checks);
  return run;
}

CheckSummary Summarize(const CheckRun& run) {
  CheckSummary summary;
  summary.Songs = run.Checks.size();
  summary.FromCache = run.FromCache;
  for (const SongCheck& check : run.Checks) {
    summary.WithLyrics += check.Lyrics > 0 ? 1 : 0;
    summary.Unreadable += check.Readable ? 0 : 1;
    // A song with both kinds of duplicate counts once.
    summary.Duplicates += HasProblem(check, kDuplicate) || HasProblem(check, kSameSong) ? 1 : 0;
    summary.WithProblems += check.Problems.empty() ? 0 : 1;
  }
  return summary;
}

std::string GroupedNumber(uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right so that the places still to come do not shift: 1234567 becomes 1234,567
  // at 4, then 1,234,567 at 1. For 999 the start is 0 and no comma is set.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

std::string SummaryLine(const CheckSummary& s) {
  return GroupedNumber(s.Songs) + (s.Songs == 1 ? " song" : " songs") +
         " checked: " + GroupedNumber(s.WithLyrics) + " with lyrics, " +
         GroupedNumber(s.Unreadable) + " unreadable, " + GroupedNumber(s.Duplicates) +
         (s.Duplicates == 1 ? " duplicate, " : " duplicates, ") + GroupedNumber(s.WithProblems) +
         " with problems (" + GroupedNumber(s.FromCache) + " from the cache)";
}

}  // namespace cantorelle::library
