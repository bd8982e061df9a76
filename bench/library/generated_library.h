#pragma once

// A generated song library for the benchmarks: songs of 20 to 80 KB, lyrics in nine of ten, in
// folders of 100, the same for every run.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/smf_builder.h"

namespace cantorelle::bench {

using testing::Bytes;
using testing::Track;

// A song of about `size` bytes: a melody with one syllable a note (when withLyrics), and
// accompaniment tracks that make up the rest of the size.
inline Bytes GeneratedSong(std::mt19937& random, std::size_t size, bool withLyrics) {
  std::uniform_int_distribution<int> pitch(55, 79);
  std::uniform_int_distribution<int> syllable(0, 7);
  static const char* const kSyllables[] = {"la",    " la",  "lo",    " ve",
                                           "/when", " the", "night", "\\come"};
  Track melody;
  melody.MetaText(0, 0x03, "Melody");
  Track lyrics;
  lyrics.MetaText(0, 0x05, "@TGenerated song");
  lyrics.MetaText(0, 0x05, "@TThe Benchmark Band");
  const int melodyNotes = 400;
  for (int i = 0; i < melodyNotes; ++i) {
    const int p = pitch(random);
    melody.NoteOn(0, 0, p).NoteOff(96, 0, p);
    if (withLyrics) {
      lyrics.MetaText(i == 0 ? 0 : 96, 0x05, kSyllables[syllable(random)]);
    }
  }
  std::vector<Bytes> chunks{testing::Conductor(), testing::TrackChunk(melody.End()),
                            testing::TrackChunk(lyrics.End())};
  std::size_t total = 0;
  for (const Bytes& chunk : chunks) {
    total += chunk.size();
  }
  for (int channel = 1; total < size && channel < 9; ++channel) {
    Track accompaniment;
    std::size_t bytes = 0;
    while (bytes < (size - total) / static_cast<std::size_t>(9 - channel) + 1 && bytes < size) {
      const int p = pitch(random) - 12;
      accompaniment.NoteOn(0, channel, p).NoteOff(24, channel, p);
      bytes += 8;
    }
    chunks.push_back(testing::TrackChunk(accompaniment.End()));
    total += chunks.back().size();
  }
  return testing::MidiFile(chunks);
}

// songs of smallest to largest bytes (the melody alone is about 6 KB).
inline void GenerateLibrary(const std::filesystem::path& root, int songs,
                            std::size_t smallest = 20 << 10, std::size_t largest = 80 << 10) {
  std::mt19937 random(20240101);
  std::uniform_int_distribution<std::size_t> size(smallest, largest);
  std::uniform_int_distribution<int> lyrics(0, 9);
  for (int i = 0; i < songs; ++i) {
    const std::filesystem::path folder = root / ("folder " + std::to_string(i / 100));
    std::filesystem::create_directories(folder);
    const Bytes song = GeneratedSong(random, size(random), lyrics(random) != 0);
    std::ofstream out(folder / ("song " + std::to_string(i) + (i % 3 ? ".mid" : ".kar")),
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(song.data()),
              static_cast<std::streamsize>(song.size()));
  }
}

}  // namespace cantorelle::bench
