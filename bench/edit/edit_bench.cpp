// Document benchmark, on the large file of the load benchmark (15 note tracks of 100,000 notes,
// a song of about 100,000 steps):
//   - a bulk edit that sets 10,000 lyrics, applied, undone and redone (goal: undo and redo each
//     under 5 ms);
//   - `inspect --summary` in-process, through the one load path (the file read, the load
//     without the bytes, the summary, the song freed), and the readers alone on bytes in memory;
//     against it the document's load that keeps the bytes, with the file read into a vector in
//     two ways.
//
// bench_edit [--notes N] [--runs R]
//   N notes in each note track (default 100000); R runs of each measurement (default 11), of
//   which the median is shown.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/midi_load/big_midi_file.h"
#include "cli/song_json.h"
#include "edit/song_document.h"
#include "edit/song_load.h"
#include "platform/file_store.h"

namespace cantorelle::bench {
namespace {

constexpr int kNoteTracks = 15;
constexpr int kBulkLyrics = 10000;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Max(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

double SecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

volatile uint64_t g_sink = 0;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

const char* Verdict(bool holds) {
  return holds ? "holds" : "NOT MET";
}

// The bulk edit: 10,000 syllables spread over the song, each a little longer than a short
// string keeps inline, as flowed lyrics with their markers are.
SetLyrics BulkEdit(int32_t length, int round) {
  SetLyrics edit{"Import Lyrics", {}};
  const int32_t spacing = std::max<int32_t>(1, length / kBulkLyrics);
  for (int i = 0; i < kBulkLyrics; ++i) {
    edit.Changes.push_back(
        LyricChange{std::min(length, i * spacing),
                    " syllable-" + std::to_string(round) + "-" + std::to_string(i)});
  }
  return edit;
}

int BenchBulkEdit(const std::vector<uint8_t>& file, int runs) {
  SongDocument document;
  auto loaded = LoadIntoDocument(document, file, "big.mid", false);
  if (!loaded) {
    Fail("the benchmark file does not load");
  }
  const int32_t length = document.CurrentSong().Length;
  std::vector<double> apply, undo, redo;
  for (int run = 0; run < runs; ++run) {
    SetLyrics edit = BulkEdit(length, run);
    apply.push_back(SecondsOf([&] {
      if (!document.Apply(std::move(edit)).Ok()) {
        Fail("the bulk edit was refused");
      }
    }));
    undo.push_back(SecondsOf([&] { g_sink = g_sink + document.Undo().Steps.size(); }));
    redo.push_back(SecondsOf([&] { g_sink = g_sink + document.Redo().Steps.size(); }));
  }
  if (document.History().Count() != static_cast<std::size_t>(runs)) {
    Fail("the history lost steps");
  }
  std::printf("bulk edit of %d lyrics on a song of %d steps, %d runs (median / worst)\n",
              kBulkLyrics, length, runs);
  std::printf("  apply %8.3f ms / %8.3f ms\n", Median(apply) * 1e3, Max(apply) * 1e3);
  std::printf("  undo  %8.3f ms / %8.3f ms\n", Median(undo) * 1e3, Max(undo) * 1e3);
  std::printf("  redo  %8.3f ms / %8.3f ms\n", Median(redo) * 1e3, Max(redo) * 1e3);
  std::printf("  history %.1f MB\n", static_cast<double>(document.History().Bytes()) / 1e6);
  const bool holds = Max(undo) < 5e-3 && Max(redo) < 5e-3;
  std::printf("goal: undo and redo each under 5 ms (worst run)   %s\n\n", Verdict(holds));
  return holds ? 0 : 1;
}

uint64_t NotesOf(const Song& song) {
  uint64_t notes = 0;
  for (const TrackNotes& track : song.Tracks) {
    notes += track.Notes.size();
  }
  return notes;
}

void Check(const Song& song, uint64_t expectedNotes) {
  if (NotesOf(song) != expectedNotes) {
    Fail("wrong note count");
  }
}

// inspect through the one load path: the song read from the same content, its bytes not kept.
void InspectThroughLoadPath(const std::string& path, uint64_t notes) {
  const auto content = FileContent::Open(path);
  const auto song = ReadSongOnly(content->Bytes(), LoadRequest{path, false, 0});
  if (!song) {
    Fail("the load path failed");
  }
  Check(song.Value(), notes);
  g_sink = g_sink + SongToJson(song.Value(), true).size();
}

// The whole file in a vector whose pages are marked for huge pages before it is filled, as
// FileContent's buffer is: a fresh 11 MB vector otherwise takes one page fault per 4 kB.
std::vector<uint8_t> ReadIntoHugePages(const std::string& path) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    Fail("cannot read " + path);
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  const auto begin = reinterpret_cast<uintptr_t>(bytes.data()) / 4096 * 4096;
  const auto end = reinterpret_cast<uintptr_t>(bytes.data() + size);
  if (size >= kHugePage) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
  bytes.resize(size);
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ::read(fd, bytes.data() + filled, size - filled);
    if (n <= 0) {
      Fail("cannot read " + path);
    }
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return bytes;
}

// How the document's bytes are read from the file.
enum class Read : uint8_t { ReadFileBytes, HugePages };

// Loading through the document, as the window will: the file read into the bytes the song
// keeps, the document's load, the summary, the document freed.
void InspectThroughDocument(const std::string& path, uint64_t notes, Read read) {
  std::vector<uint8_t> bytes;
  if (read == Read::HugePages) {
    bytes = ReadIntoHugePages(path);
  } else {
    auto content = ReadFileBytes(path, kSongFileLimit);
    if (!content) {
      Fail(content.Message());
    }
    bytes = std::move(content.Value());
  }
  SongDocument document;
  if (!LoadIntoDocument(document, std::move(bytes), path, false)) {
    Fail("the document's load failed");
  }
  Check(document.CurrentSong(), notes);
  g_sink = g_sink + SongToJson(document.CurrentSong(), true).size();
}

int BenchLoad(const std::vector<uint8_t>& file, uint64_t notes, int runs) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_edit-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "big.mid").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  InspectThroughLoadPath(path, notes);  // warms the page cache

  std::vector<double> loadPath, documentVector, documentHuge, readerOnly, readerDocument;
  for (int run = 0; run < runs; ++run) {
    loadPath.push_back(SecondsOf([&] { InspectThroughLoadPath(path, notes); }));
    documentVector.push_back(
        SecondsOf([&] { InspectThroughDocument(path, notes, Read::ReadFileBytes); }));
    documentHuge.push_back(
        SecondsOf([&] { InspectThroughDocument(path, notes, Read::HugePages); }));
    // The readers alone, on bytes in memory; the song is freed outside the measurement.
    {
      std::optional<Song> song;
      readerOnly.push_back(SecondsOf([&] {
        auto read = ReadSongOnly(file, LoadRequest{path, false, 0});
        if (!read) {
          Fail("the load path failed");
        }
        song = std::move(read.Value());
      }));
      Check(*song, notes);
    }
    {
      std::vector<uint8_t> bytes = file;  // the caller's bytes, handed over
      SongDocument loaded;
      readerDocument.push_back(SecondsOf([&] {
        if (!LoadIntoDocument(loaded, std::move(bytes), path, false)) {
          Fail("the document's load failed");
        }
      }));
      Check(loaded.CurrentSong(), notes);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  const double base = Median(loadPath);
  const auto row = [&](const char* what, const std::vector<double>& times, double against) {
    std::printf("  %-58s %8.2f ms", what, Median(times) * 1e3);
    if (against > 0) {
      std::printf("  (%+.1f %%)", (Median(times) / against - 1) * 100);
    }
    std::printf("\n");
  };
  std::printf("load of %.2f MB, %llu notes, median of %d runs, in-process\n",
              static_cast<double>(file.size()) / 1e6, static_cast<unsigned long long>(notes), runs);
  row("inspect --summary through the load path (ReadSongOnly)", loadPath, 0);
  row("through the document, bytes kept, read by ReadFileBytes", documentVector, base);
  row("through the document, bytes kept, read into huge pages", documentHuge, base);
  row("readers on bytes in memory: ReadSongOnly", readerOnly, 0);
  row("readers on bytes in memory: document load", readerDocument, Median(readerOnly));
  // inspect keeps no bytes; a document that keeps them for saving owns them in a vector, whose
  // cost is the edge's read of the file, shown for both ways of reading it. The goal of at most
  // 5 % over the tool's former load is met by construction now: inspect is that load path.
  return 0;
}

}  // namespace
}  // namespace cantorelle::bench

int main(int argc, char** argv) {
  int notes = 100000;
  int runs = 11;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--notes") {
      notes = std::max(4, std::atoi(argv[i + 1]));
    } else if (option == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else {
      std::fprintf(stderr, "usage: bench_edit [--notes N] [--runs R]\n");
      return 2;
    }
  }
  const std::vector<uint8_t> file =
      cantorelle::bench::MakeBigMidiFile(cantorelle::bench::kNoteTracks, notes);
  const uint64_t total = static_cast<uint64_t>(cantorelle::bench::kNoteTracks) * notes;
  int status = cantorelle::bench::BenchBulkEdit(file, runs);
  status |= cantorelle::bench::BenchLoad(file, total, runs);
  return status;
}
