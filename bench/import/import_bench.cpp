// Import benchmark: importing the large load-benchmark file (15 note tracks, 1.5 million notes
// by default) costs at most twice what `inspect --summary` does in-process on it (read the file,
// load it, print the summary), and so does importing a format-0 version of it (all events in
// one track, channel events under running status), which the import splits by channel. Then the
// same as whole processes, as a user meets them: `cantorelle-kar inspect --import --summary` of
// the format-0 file against `cantorelle-kar inspect --summary` of the format-1 file, in
// interleaved pairs, at the default size (about 11 MB) and at about 100 MB.
//
// bench_import [--notes N] [--runs R] [--pairs P] [--large-notes M]
//   N notes in each of the 15 note tracks (default 100000); R runs, the median shown (default 11);
//   P pairs of whole processes (default 21); M notes a track for the large file (default 940000).
// bench_import --write DIR [--notes N]
//   only writes the format-1 and format-0 files into DIR, for a profiler.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/midi_load/big_midi_file.h"
#include "cli/song_json.h"
#include "edit/song_load.h"
#include "model/byte_writer.h"
#include "model/smf_events.h"
#include "platform/file_store.h"
#include "songimport/song_import.h"

namespace cantorelle::bench {
namespace {

constexpr int kNoteTracks = 15;

volatile uint64_t g_sink = 0;

// The wall-clock time and the processor time of this thread (the page faults included) that
// the work takes. The goals are judged on processor time, which other work on a busy machine
// disturbs less.
struct Cost {
  double Wall = 0;
  double Cpu = 0;
};

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Cost CostOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ThreadCpuSeconds();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          ThreadCpuSeconds() - cpu};
}

Cost Median(const std::vector<Cost>& costs) {
  std::vector<double> wall;
  std::vector<double> cpu;
  for (const Cost& cost : costs) {
    wall.push_back(cost.Wall);
    cpu.push_back(cost.Cpu);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

uint64_t NoteCount(const Song& song) {
  uint64_t notes = 0;
  for (const TrackNotes& track : song.Tracks) {
    notes += track.Notes.size();
  }
  return notes;
}

void Check(uint64_t notes, uint64_t expected, const char* what) {
  if (notes != expected) {
    std::fprintf(stderr, "%s: %llu notes, expected %llu\n", what,
                 static_cast<unsigned long long>(notes), static_cast<unsigned long long>(expected));
    std::exit(1);
  }
}

// What `inspect --summary FILE` does, in this process.
void Inspect(const std::string& path, uint64_t expected) {
  const auto content = FileContent::Open(path);
  const auto load = ReadSongOnly(content->Bytes(), LoadRequest{path, false, 0});
  if (!load) {
    std::fprintf(stderr, "load failed: %s\n", load.Error().Messages.back().Message.c_str());
    std::exit(1);
  }
  Check(NoteCount(load.Value()), expected, "load");
  g_sink = g_sink + SongToJson(load.Value(), true).size();
}

// What `inspect --import --summary FILE` does, in this process.
void Import(const std::string& path, uint64_t expected) {
  const auto content = FileContent::Open(path);
  const auto imported = songimport::ImportSong(content->Bytes(), path);
  if (!imported) {
    std::fprintf(stderr, "import failed: %s\n", imported.Message().c_str());
    std::exit(1);
  }
  Check(NoteCount(imported->Loaded), expected, "import");
  g_sink = g_sink + SongToJson(imported->Loaded, true).size();
}

// The format-1 file as one format-0 track: every event in tick order (a stable merge, so that
// events of one tick keep their track order), channel events under running status.
std::vector<uint8_t> AsFormat0(const std::vector<uint8_t>& format1) {
  const auto parsed = ParseSmfEvents(format1);
  if (!parsed) {
    std::fprintf(stderr, "cannot read the benchmark file: %s\n", parsed.Message().c_str());
    std::exit(1);
  }
  std::vector<const SmfEvent*> events;
  int32_t end = 0;
  for (const SmfTrack& track : parsed->Tracks) {
    for (const SmfEvent& event : track.Events) {
      if (!(event.Status == 0xFF && event.MetaType == 0x2F)) {
        events.push_back(&event);
      }
    }
    end = std::max(end, track.EndTick);
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const SmfEvent* a, const SmfEvent* b) { return a->Tick < b->Tick; });
  std::vector<uint8_t> body;
  body.reserve(format1.size());
  int32_t tick = 0;
  uint8_t running = 0;
  for (const SmfEvent* event : events) {
    smf::AppendVlq(body, static_cast<uint64_t>(event->Tick - tick));
    tick = event->Tick;
    if (event->Status < 0xF0) {
      if (event->Status != running) {
        body.push_back(event->Status);
        running = event->Status;
      }
      body.push_back(event->Data1);
      if ((event->Status & 0xE0) != 0xC0) {
        body.push_back(event->Data2);
      }
      continue;
    }
    running = 0;
    body.push_back(event->Status);
    if (event->Status == 0xFF) {
      body.push_back(event->MetaType);
    }
    smf::AppendVlq(body, event->Payload.size());
    body.insert(body.end(), event->Payload.begin(), event->Payload.end());
  }
  smf::AppendVlq(body, static_cast<uint64_t>(end - tick));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> file;
  file.reserve(22 + body.size());
  smf::AppendText(file, "MThd");
  smf::AppendU32(file, 6);
  smf::AppendU16(file, 0);  // format 0
  smf::AppendU16(file, 1);  // one track
  file.push_back(format1[12]);
  file.push_back(format1[13]);
  smf::AppendText(file, "MTrk");
  smf::AppendU32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

const char* Verdict(bool holds) {
  return holds ? "holds" : "NOT MET";
}

// One whole process of the tool, its output thrown away: its wall time and processor time.
Cost RunTool(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  args.insert(args.begin(), CANTORELLE_KAR_TOOL);
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[1].c_str(), status);
    std::exit(1);
  }
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// The import of the format-0 file against inspect of the format-1 file, as whole processes in
// interleaved pairs, so that a machine busy for a while slows both alike.
void CompareProcesses(const std::filesystem::path& folder, int notesPerTrack, int pairs) {
  const std::vector<uint8_t> format1 = MakeBigMidiFile(kNoteTracks, notesPerTrack);
  const std::string path1 = (folder / "process-format1.mid").string();
  const std::string path0 = (folder / "process-format0.mid").string();
  Write(path1, format1);
  Write(path0, AsFormat0(format1));
  std::vector<Cost> inspects;
  std::vector<Cost> imports;
  for (int pair = 0; pair < pairs; ++pair) {
    inspects.push_back(RunTool({"inspect", "--summary", path1}));
    imports.push_back(RunTool({"inspect", "--import", "--summary", path0}));
  }
  const Cost inspect = Median(inspects);
  const Cost import = Median(imports);
  std::printf(
      "  %5.1f MB: inspect %8.2f ms, import of format 0 %8.2f ms (wall): %.2f x %s;"
      " processor %.2f x\n",
      static_cast<double>(format1.size()) / 1e6, inspect.Wall * 1e3, import.Wall * 1e3,
      import.Wall / inspect.Wall, Verdict(import.Wall <= 2 * inspect.Wall),
      import.Cpu / inspect.Cpu);
  std::error_code ignored;
  std::filesystem::remove(path1, ignored);
  std::filesystem::remove(path0, ignored);
}

void WriteFiles(const std::filesystem::path& folder, int notesPerTrack) {
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> format1 = MakeBigMidiFile(kNoteTracks, notesPerTrack);
  Write(folder / "big-format1.mid", format1);
  Write(folder / "big-format0.mid", AsFormat0(format1));
}

int Run(int notesPerTrack, int runs, int pairs, int largeNotes) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_import-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> format1 = MakeBigMidiFile(kNoteTracks, notesPerTrack);
  const std::vector<uint8_t> format0 = AsFormat0(format1);
  const std::string path1 = (folder / "big-format1.mid").string();
  const std::string path0 = (folder / "big-format0.mid").string();
  Write(path1, format1);
  Write(path0, format0);
  const auto expected = static_cast<uint64_t>(kNoteTracks) * static_cast<uint64_t>(notesPerTrack);

  // The three are measured in turn within each run, so that a machine busy with other work
  // for a while slows all three alike.
  std::vector<Cost> inspects;
  std::vector<Cost> imports1;
  std::vector<Cost> imports0;
  for (int run = 0; run < runs; ++run) {
    inspects.push_back(CostOf([&] { Inspect(path1, expected); }));
    imports1.push_back(CostOf([&] { Import(path1, expected); }));
    imports0.push_back(CostOf([&] { Import(path0, expected); }));
  }
  const Cost inspect = Median(inspects);
  const Cost import1 = Median(imports1);
  const Cost import0 = Median(imports0);

  std::printf("Import benchmark: %d note tracks, %llu notes, median of %d runs\n\n", kNoteTracks,
              static_cast<unsigned long long>(expected), runs);
  std::printf("  %-40s %10s %10s %8s\n", "", "wall", "processor", "ratio");
  const auto row = [&](const std::string& what, const Cost& cost) {
    std::printf("  %-40s %7.2f ms %7.2f ms %7.2f x\n", what.c_str(), cost.Wall * 1e3,
                cost.Cpu * 1e3, cost.Cpu / inspect.Cpu);
  };
  char size1[32];
  char size0[32];
  std::snprintf(size1, sizeof size1, "%.2f MB", static_cast<double>(format1.size()) / 1e6);
  std::snprintf(size0, sizeof size0, "%.2f MB", static_cast<double>(format0.size()) / 1e6);
  row(std::string("inspect --summary, format 1 (") + size1 + ")", inspect);
  row("import, format 1", import1);
  row(std::string("import, format 0 (") + size0 + ")", import0);
  std::printf("\ngoals (processor time)\n");
  std::printf("  import format 1 <= 2 x inspect:   %.2f x %s\n", import1.Cpu / inspect.Cpu,
              Verdict(import1.Cpu <= 2 * inspect.Cpu));
  std::printf("  import format 0 <= 2 x inspect:   %.2f x %s\n", import0.Cpu / inspect.Cpu,
              Verdict(import0.Cpu <= 2 * inspect.Cpu));

  std::printf("\nwhole processes, median of %d interleaved pairs (goal: import <= 2 x inspect)\n",
              pairs);
  CompareProcesses(folder, notesPerTrack, pairs);
  CompareProcesses(folder, largeNotes, pairs);

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}

}  // namespace
}  // namespace cantorelle::bench

int main(int argc, char** argv) {
  int notes = 100000;
  int runs = 11;
  int pairs = 21;
  int largeNotes = 940000;
  std::string writeTo;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--write" && i + 1 < argc) {
      writeTo = argv[i + 1];
      continue;
    }
    int* value = option == "--notes"         ? &notes
                 : option == "--runs"        ? &runs
                 : option == "--pairs"       ? &pairs
                 : option == "--large-notes" ? &largeNotes
                                             : nullptr;
    if (i + 1 == argc || value == nullptr) {
      std::fprintf(stderr,
                   "usage: bench_import [--notes N] [--runs R] [--pairs P] [--large-notes M]\n");
      return 2;
    }
    *value = std::max(1, std::atoi(argv[i + 1]));
  }
  if (!writeTo.empty()) {
    cantorelle::bench::WriteFiles(writeTo, notes);
    return 0;
  }
  return cantorelle::bench::Run(notes, runs, pairs, largeNotes);
}
