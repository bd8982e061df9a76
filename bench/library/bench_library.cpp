// Library benchmark (the fastest of three runs each): `cantorelle-kar batch check` over a generated
// library of songs of 20 to 80 KB (lyrics in nine of ten, in folders of 100), run as a child
// process.
//   - all cores at least 8 times faster than --jobs 1 (with 15 cores or more; the cores used and
//     the machine's load are printed, since a shared machine slows the parallel run most);
//   - the second run from the cache at least 20 times faster than the first, which fills it;
//   - the peak memory of every run under 300 MB.
//
// bench_library [--songs N] [--keep DIR]
//   N songs (default 5000); with DIR, the library is generated there and kept.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/library/generated_library.h"
#include "library/work_pool.h"

namespace cantorelle::bench {
namespace {

namespace fs = std::filesystem;

struct Run {
  double Seconds = 0;
  double CpuSeconds = 0;  // user and system time of the tool's threads
  long PeakKilobytes = 0;
  int Status = -1;
};

// Runs the tool with args, its output thrown away, and measures it.
Run RunTool(const std::vector<std::string>& args, const std::string& cacheHome) {
  std::vector<std::string> argv{CANTORELLE_KAR_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> raw;
    for (std::string& arg : argv) {
      raw.push_back(arg.data());
    }
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.PeakKilobytes = usage.ru_maxrss;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  run.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return run;
}

// One line a run: its time, the processor time it took and the cores that gives on average
// (the cores the machine let it have), and its peak memory.
bool Report(const char* what, const Run& run) {
  std::printf("%-32s %7.3f s  cpu %6.3f s = %4.1f cores  %6.1f MB peak%s\n", what, run.Seconds,
              run.CpuSeconds, run.CpuSeconds / run.Seconds,
              static_cast<double>(run.PeakKilobytes) / 1024.0,
              run.Status == 0 ? "" : "  (the tool failed)");
  return run.Status == 0 && run.PeakKilobytes < 300 * 1024;
}

bool Goal(const char* what, double got, double wanted) {
  std::printf("%-40s %8.1fx  (goal %.0fx) %s\n", what, got, wanted,
              got >= wanted ? "ok" : "MISSED");
  return got >= wanted;
}

}  // namespace
}  // namespace cantorelle::bench

int main(int argc, char** argv) {
  using namespace cantorelle::bench;
  int songs = 5000;
  const char* keep = nullptr;  // --keep DIR: the library is generated there and kept
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--songs") == 0) {
      songs = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--keep") == 0) {
      keep = argv[i + 1];
    }
  }
  std::string pattern = (fs::temp_directory_path() / "cantorelle-bench-library-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path base = pattern;
  const fs::path library = keep ? fs::path(keep) : base / "library";
  const std::string cache = (base / "cache").string();
  GenerateLibrary(library, songs);
  const int cores = cantorelle::library::DefaultJobs();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "%d songs of 20-80 KB; %d cores; load average %.1f (other work on the machine "
      "slows the parallel runs)\n",
      songs, cores, load[0]);
  const std::string path = library.string();
  bool ok = true;
  // Each run is made three times and the fastest kept: other work on a shared machine only ever
  // slows a run down. The cache is emptied before each filling run.
  const auto best = [&](const std::vector<std::string>& args, bool emptyCache) {
    Run fastest;
    for (int i = 0; i < 3; ++i) {
      if (emptyCache) {
        fs::remove_all(cache);
      }
      const Run run = RunTool(args, cache);
      if (i == 0 || run.Seconds < fastest.Seconds) {
        fastest = run;
      }
    }
    return fastest;
  };
  const Run one = best({"batch", "check", path, "--no-cache", "--jobs", "1"}, false);
  ok &= Report("check, --jobs 1, no cache", one);
  const Run all = best({"batch", "check", path, "--no-cache"}, false);
  ok &= Report(("check, " + std::to_string(cores) + " threads, no cache").c_str(), all);
  const Run fill = best({"batch", "check", path}, true);
  ok &= Report("check, filling the cache", fill);
  const Run cached = best({"batch", "check", path}, false);
  ok &= Report("check, from the cache", cached);
  const double speedUp = one.Seconds / all.Seconds;
  if (cores >= 15) {
    ok &= Goal("all cores against one thread", speedUp, 8);
  } else {
    std::printf("%-40s %8.1fx  (goal of 8x needs 15 cores; %d here)\n",
                "all cores against one thread", speedUp, cores);
  }
  ok &= Goal("second run from the cache", fill.Seconds / cached.Seconds, 20);
  fs::remove_all(base);
  return ok ? 0 : 1;
}
