// Load benchmark: how long the MIDI reader takes on a large format-1 file, against the least a
// reader must do (a single-pass tokenizer) and against portSMF, how much memory the whole
// `cantorelle-kar inspect --summary` process needs, and whether the time grows linearly with
// the file. The reader and the tokenizer are each measured twice, like with like: in this
// process (the file read and the work), and as whole processes (cantorelle-kar against
// tokenize-midi, which starts, reads the file and exits the same way).
//
// bench_midi_load [--notes N] [--runs R]
//   N notes in each of the 15 note tracks (default 100000: 1.5 million notes, about 11 MB);
//   R runs of each measurement, of which the median is shown (default 7).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "bench/midi_load/big_midi_file.h"
#include "bench/midi_load/midi_tokenizer.h"
#include "cli/song_json.h"
#include "edit/song_load.h"
#include "platform/file_store.h"
#if CANTORELLE_HAVE_PORTSMF
#include "bench/midi_load/portsmf_read.h"
#endif

extern char** environ;

namespace cantorelle::bench {
namespace {

constexpr int kNoteTracks = 15;  // with the conductor, 16 track chunks

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double SecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#if CANTORELLE_HAVE_PORTSMF
// The comparison with portSMF is the only measurement made on its own, outside the size loop.
double MedianSeconds(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    times.push_back(SecondsOf(work));
  }
  return Median(times);
}
#endif

// Keeps a value alive so that the work producing it is not optimised away.
volatile uint64_t g_sink = 0;

// (a): read the file (the way inspect does) and tokenize it.
void Tokenize(const std::string& path, uint64_t expectedNotes) {
  const auto content = FileContent::Open(path);
  const TokenCounts counts = TokenizeMidi(content->Bytes());
  if (!counts.Complete || counts.NoteOns != expectedNotes) {
    std::fprintf(stderr, "tokenizer: %llu notes, expected %llu\n",
                 static_cast<unsigned long long>(counts.NoteOns),
                 static_cast<unsigned long long>(expectedNotes));
    std::exit(1);
  }
  g_sink = g_sink + counts.Events;
}

// (b), in-process: what `inspect --summary` does, without starting a process.
void LoadInProcess(const std::string& path, uint64_t expectedNotes) {
  const auto content = FileContent::Open(path);
  const auto song = ReadSongOnly(content->Bytes(), LoadRequest{path, false, 0});
  if (!song) {
    std::fprintf(stderr, "load failed: %s\n", song.Error().Messages.back().Message.c_str());
    std::exit(1);
  }
  uint64_t notes = 0;
  for (const TrackNotes& track : song->Tracks) {
    notes += track.Notes.size();
  }
  if (notes != expectedNotes) {
    std::fprintf(stderr, "reader: %llu notes, expected %llu\n",
                 static_cast<unsigned long long>(notes),
                 static_cast<unsigned long long>(expectedNotes));
    std::exit(1);
  }
  g_sink = g_sink + SongToJson(song.Value(), true).size();
}

struct ChildRun {
  double Seconds = 0;
  long PeakKilobytes = 0;
};

// The two programs measured as whole processes.
enum class Program : uint8_t {
  Tokenizer,  // (a): tokenize-midi FILE
  Tool,       // (b): cantorelle-kar inspect --summary FILE
};

// Runs the program on path, its output thrown away.
ChildRun RunProgram(Program program, const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args;
  if (program == Program::Tool) {
    args = {CANTORELLE_KAR_TOOL, "inspect", "--summary", path};
  } else {
    args = {CANTORELLE_TOKENIZE_TOOL, path};
  }
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  const std::string& tool = args.front();
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", tool.c_str());
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed (status %d)\n", tool.c_str(), path.c_str(), status);
    std::exit(1);
  }
  run.PeakKilobytes = usage.ru_maxrss;
  return run;
}

struct ChildFigures {
  double Seconds = 0;
  long PeakKilobytes = 0;
};

// Starts the measured processes from a small helper process forked before the benchmark grows.
// Linux counts the high-water memory of the process a child was spawned from into the child's
// own peak (ru_maxrss), so spawning straight from this process, which holds the loaded songs,
// would report its size rather than the tool's.
class ToolSpawner {
 public:
  ToolSpawner() {
    int requests[2];
    int replies[2];
    if (pipe(requests) != 0 || pipe(replies) != 0) {
      std::perror("pipe");
      std::exit(1);
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(requests[1]);
      close(replies[0]);
      Serve(requests[0], replies[1]);
      _exit(0);
    }
    close(requests[0]);
    close(replies[1]);
    requests_ = requests[1];
    replies_ = replies[0];
  }
  ~ToolSpawner() {
    close(requests_);
    close(replies_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  ToolSpawner(const ToolSpawner&) = delete;
  ToolSpawner& operator=(const ToolSpawner&) = delete;

  ChildRun Run(Program program, const std::string& path) {
    const auto length = static_cast<uint32_t>(path.size());
    ChildRun run;
    if (!WriteFull(requests_, &program, sizeof program) ||
        !WriteFull(requests_, &length, sizeof length) ||
        !WriteFull(requests_, path.data(), path.size()) || !ReadFull(replies_, &run, sizeof run)) {
      std::fprintf(stderr, "the tool spawner went away\n");
      std::exit(1);
    }
    return run;
  }

 private:
  static bool WriteFull(int fd, const void* data, std::size_t size) {
    return write(fd, data, size) == static_cast<ssize_t>(size);
  }
  static bool ReadFull(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t n = read(fd, p, size);
      if (n <= 0) {
        return false;
      }
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  static void Serve(int requests, int replies) {
    Program program{};
    uint32_t length = 0;
    while (ReadFull(requests, &program, sizeof program) &&
           ReadFull(requests, &length, sizeof length)) {
      std::string path(length, '\0');
      if (!ReadFull(requests, path.data(), length)) {
        return;
      }
      const ChildRun run = RunProgram(program, path);
      WriteFull(replies, &run, sizeof run);
    }
  }

  pid_t pid_ = 0;
  int requests_ = -1;
  int replies_ = -1;
};

struct SizeFigures {
  std::size_t Bytes = 0;
  uint64_t Notes = 0;
  double Tokenize = 0;
  double InProcess = 0;
  double TokenizeProcess = 0;
  ChildFigures Tool;
};

std::string WriteFile(const std::filesystem::path& folder, const std::string& name,
                      const std::vector<uint8_t>& bytes) {
  const std::string path = (folder / name).string();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Measures the files of every size in turn within each run, so that a change in the machine's
// load during the measurement touches all sizes alike and leaves their ratios intact.
std::vector<SizeFigures> MeasureSizes(ToolSpawner& spawner, const std::filesystem::path& folder,
                                      const std::vector<int>& notesPerTrack, int runs) {
  std::vector<SizeFigures> sizes(notesPerTrack.size());
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < notesPerTrack.size(); ++i) {
    const std::vector<uint8_t> bytes = MakeBigMidiFile(kNoteTracks, notesPerTrack[i]);
    paths.push_back(WriteFile(folder, "load-" + std::to_string(notesPerTrack[i]) + ".mid", bytes));
    sizes[i].Bytes = bytes.size();
    sizes[i].Notes = static_cast<uint64_t>(kNoteTracks) * static_cast<uint64_t>(notesPerTrack[i]);
    Tokenize(paths[i], sizes[i].Notes);  // checks the counts once and warms the page cache
    LoadInProcess(paths[i], sizes[i].Notes);
  }
  std::vector<std::vector<double>> tokenize(sizes.size()), inProcess(sizes.size()),
      tokenizeProcess(sizes.size()), tool(sizes.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      tokenize[i].push_back(SecondsOf([&] { Tokenize(paths[i], sizes[i].Notes); }));
      inProcess[i].push_back(SecondsOf([&] { LoadInProcess(paths[i], sizes[i].Notes); }));
      tokenizeProcess[i].push_back(spawner.Run(Program::Tokenizer, paths[i]).Seconds);
      const ChildRun child = spawner.Run(Program::Tool, paths[i]);
      tool[i].push_back(child.Seconds);
      sizes[i].Tool.PeakKilobytes = std::max(sizes[i].Tool.PeakKilobytes, child.PeakKilobytes);
    }
  }
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    sizes[i].Tokenize = Median(tokenize[i]);
    sizes[i].InProcess = Median(inProcess[i]);
    sizes[i].TokenizeProcess = Median(tokenizeProcess[i]);
    sizes[i].Tool.Seconds = Median(tool[i]);
  }
  return sizes;
}

const char* Verdict(bool holds) {
  return holds ? "holds" : "NOT MET";
}

int Run(ToolSpawner& spawner, int notesPerTrack, int runs) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_midi_load-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);

  std::printf("MIDI load benchmark: %d note tracks, median of %d runs\n\n", kNoteTracks, runs);
  const std::vector<SizeFigures> sizes =
      MeasureSizes(spawner, folder, {notesPerTrack / 4, notesPerTrack / 2, notesPerTrack}, runs);
  const SizeFigures& full = sizes.back();
  // (a) and (b) each twice: in this process (the file read and the work, fresh memory for
  // each run) and as a whole process (start, read, work, output, exit).
  std::printf("%-6s %7s %9s %14s %14s %14s %14s %8s\n", "file", "MB", "notes", "(a) in-process",
              "(b) in-process", "(a) process", "(b) process", "peak MB");
  const char* names[] = {"1/4", "1/2", "full"};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const SizeFigures& s = sizes[i];
    std::printf("%-6s %7.2f %9llu %11.2f ms %11.2f ms %11.2f ms %11.2f ms %8.1f\n", names[i],
                static_cast<double>(s.Bytes) / 1e6, static_cast<unsigned long long>(s.Notes),
                s.Tokenize * 1e3, s.InProcess * 1e3, s.TokenizeProcess * 1e3, s.Tool.Seconds * 1e3,
                static_cast<double>(s.Tool.PeakKilobytes) / 1024.0);
  }

  double portSmf = 0;
#if CANTORELLE_HAVE_PORTSMF
  const std::string fullPath =
      (folder / ("load-" + std::to_string(notesPerTrack) + ".mid")).string();
  const int64_t portSmfNotes = ReadWithPortSmf(fullPath);
  portSmf =
      MedianSeconds(std::max(1, runs / 2), [&] { g_sink = g_sink + ReadWithPortSmf(fullPath); });
  std::printf("\n(c) portSMF Alg_seq read of the full file: %.2f ms (%lld notes)\n", portSmf * 1e3,
              static_cast<long long>(portSmfNotes));
#else
  std::printf("\n(c) portSMF: not measured, built with CANTORELLE_PORTSMF=OFF\n");
#endif

  const double peakMb = static_cast<double>(full.Tool.PeakKilobytes) / 1024.0;
  // Linearity: the cost per byte of the full file against that of the quarter file.
  const auto perByte = [](const SizeFigures& s, double seconds) {
    return seconds / static_cast<double>(s.Bytes);
  };
  const double growthInProcess =
      perByte(full, full.InProcess) / perByte(sizes[0], sizes[0].InProcess);
  const double growthTool =
      perByte(full, full.Tool.Seconds) / perByte(sizes[0], sizes[0].Tool.Seconds);

  // (b) is judged like with like: in-process against in-process, and the whole process against
  // the tokenizer's whole process, which starts, reads the file and exits the same way.
  std::printf("\ngoals\n");
  std::printf("  (b) <= 2.5 x (a):   in-process %.2f x %s, process %.2f x %s\n",
              full.InProcess / full.Tokenize, Verdict(full.InProcess <= 2.5 * full.Tokenize),
              full.Tool.Seconds / full.TokenizeProcess,
              Verdict(full.Tool.Seconds <= 2.5 * full.TokenizeProcess));
  if (portSmf > 0) {
    std::printf(
        "  (b) <= (c) / 10:    portSMF takes %.1f x the in-process time %s, %.1f x the "
        "process time %s\n",
        portSmf / full.InProcess, Verdict(full.InProcess <= portSmf / 10),
        portSmf / full.Tool.Seconds, Verdict(full.Tool.Seconds <= portSmf / 10));
  }
  std::printf("  peak <= 80 MB:      %.1f MB   %s\n", peakMb, Verdict(peakMb <= 80));
  // The process time carries a fixed start-up cost, so its cost per byte falls with the size;
  // the in-process time has none and is the one judged.
  std::printf(
      "  linear time:        cost per byte, full / quarter: in-process %.2f, process %.2f"
      "   %s\n",
      growthInProcess, growthTool, Verdict(growthInProcess >= 0.67 && growthInProcess <= 1.5));

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}

}  // namespace
}  // namespace cantorelle::bench

int main(int argc, char** argv) {
  int notes = 100000;
  int runs = 7;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 == argc) {
      std::fprintf(stderr, "usage: bench_midi_load [--notes N] [--runs R]\n");
      return 2;
    }
    if (option == "--notes") {
      notes = std::max(4, std::atoi(argv[i + 1]));
    } else if (option == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else {
      std::fprintf(stderr, "usage: bench_midi_load [--notes N] [--runs R]\n");
      return 2;
    }
  }
  cantorelle::bench::ToolSpawner spawner;
  return cantorelle::bench::Run(spawner, notes, runs);
}
