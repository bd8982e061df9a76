// Lyrics from a text on a large song: the flow of 2,000 syllables onto one track of the
// 1.5-million-note benchmark file (the text parsed and checked, the track's note starts found,
// the change set built), the melody pick over all its tracks, and the hyphenation of a text of
// 10,000 words. Each figure is the median of many runs, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/midi_load/big_midi_file.h"
#include "lyrics/hyphenation.h"
#include "lyrics/lyrics_flow.h"
#include "lyrics/melody_track.h"
#include "model/midi_reader.h"

namespace cantorelle {
namespace {

constexpr int kNoteTracks = 15;
constexpr int kNotesPerTrack = 100000;  // 1.5 million notes in all
constexpr int kSyllables = 2000;
constexpr int kWords = 10000;
constexpr int kRuns = 31;

template <class Work>
double MedianMs(Work&& work) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::nth_element(ms.begin(), ms.begin() + kRuns / 2, ms.end());
  return ms[kRuns / 2];
}

bool Report(const char* what, double ms, double goalMs) {
  const bool met = ms < goalMs;
  if (goalMs > 0) {
    std::printf("%-56s median %8.3f ms (goal < %.0f ms) %s\n", what, ms, goalMs,
                met ? "met" : "MISSED");
  } else {
    std::printf("%-56s median %8.3f ms\n", what, ms);
  }
  return met || goalMs <= 0;
}

Song BigSong() {
  const std::vector<uint8_t> bytes = bench::MakeBigMidiFile(kNoteTracks, kNotesPerTrack);
  auto layer = LoadMidiFile(bytes, "big.mid", false);
  Song song;
  if (!layer) {
    std::fprintf(stderr, "the benchmark file does not load: %s\n", layer.Message().c_str());
    return song;
  }
  song.TrackCount = layer->TrackCount;
  song.Division = layer->Division;
  song.Tracks = std::move(layer->Tracks);
  song.Length = layer->Length;
  song.Lyrics.Text.resize(static_cast<std::size_t>(song.Length) + 1);
  // Lyrics already on the song from step 16 on, which the flow replaces.
  for (std::size_t step = 16; step < song.Lyrics.Text.size(); step += 4) {
    song.Lyrics.Text[step] = "old";
  }
  return song;
}

// kSyllables syllables in words of one to three syllables, eight words a line, a blank line
// every four lines.
std::string FlowText() {
  std::string text;
  int words = 0;
  for (int syllables = 0; syllables < kSyllables; ++words) {
    const int count = std::min(1 + words % 3, kSyllables - syllables);
    for (int s = 0; s < count; ++s) {
      text += s == 0 ? "" : "-";
      text += "la";
    }
    syllables += count;
    text += words % 32 == 31 ? "\n\n" : words % 8 == 7 ? "\n" : " ";
  }
  return text;
}

std::string WordsText() {
  static const char* const kList[] = {
      "Beautiful", "twinkle",     "little",      "star,",      "wonderful", "together",
      "everybody", "remember",    "happiness",   "unknown",    "amazing",   "grace",
      "river",     "\"Morning\"", "singing",     "dreaming",   "forever",   "yesterday",
      "tomorrow",  "heart",       "melody",      "understand", "beginning", "everything",
      "butterfly", "December",    "celebration", "wondering",  "mountain",  "shadows",
      "dancing",   "hallelujah"};
  std::string text;
  for (int i = 0; i < kWords; ++i) {
    text += kList[i % (sizeof kList / sizeof kList[0])];
    text += i % 10 == 9 ? "\n" : " ";
  }
  return text;
}

int Run() {
  bool met = true;
  const Song song = BigSong();
  if (song.Tracks.empty()) {
    return 1;
  }
  const std::string text = FlowText();
  const int32_t track = 7;
  std::size_t changes = 0;
  const double flowMs = MedianMs([&] {
    const auto parsed = ParseLyricsText(text, Windows1252Text());
    const std::vector<int32_t> melody = MelodySteps(song, track);
    const LyricsFlow flow = FlowLyrics(song.Lyrics, melody, 16, parsed.Value());
    changes = flow.Changes.Changes.size();
  });
  std::printf("Flow: %d syllables onto track %d of %d notes (%zu lyric changes)\n", kSyllables,
              track, kNotesPerTrack, changes);
  met &= Report("parse + note starts + flow", flowMs, 20);
  int32_t picked = 0;
  const double pickMs = MedianMs([&] { picked = PickMelodyTrack(song); });
  std::printf("Melody pick: track %d\n", picked);
  met &= Report("melody pick over 1.5 million notes", pickMs, 0);

  const auto hyphenator = Hyphenator::Load("en_US");
  if (!hyphenator) {
    std::printf("Hyphenation: %s (skipped)\n", hyphenator.Message().c_str());
    return met ? 0 : 1;
  }
  const std::string words = WordsText();
  std::size_t size = 0;
  const double hyphenateMs = MedianMs([&] { size = hyphenator->HyphenateText(words).size(); });
  std::printf("Hyphenation: %d words, en_US (%zu bytes out of %zu)\n", kWords, size, words.size());
  met &= Report("hyphenate the text", hyphenateMs, 100);
  return met ? 0 : 1;
}

}  // namespace
}  // namespace cantorelle

int main() {
  return cantorelle::Run();
}
