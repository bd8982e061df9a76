// Lyrics from a text on a large song: the flow of 2,000 syllables onto one track of the
// 1.5-million-note benchmark file (the text parsed and checked, the track's note starts found,
// the change set built), one syllable a note and aligned to the phrases; the alignment alone of
// 2,000 syllables onto 6,000 note starts; the melody pick over all the file's tracks; and the
// hyphenation of a text of 10,000 words in every installed language (each dictionary once when
// several languages install the same file). Each figure is the median of many runs, in
// milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bench/midi_load/big_midi_file.h"
#include "lyrics/hyphenation.h"
#include "lyrics/lyrics_flow.h"
#include "lyrics/melody_track.h"
#include "lyrics/syllable_alignment.h"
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

// 6,000 note starts of a sung line: phrases of eight notes of one or two steps, a rest after
// each, and a run of short notes now and then.
std::vector<MelodyNote> SungNotes() {
  std::vector<MelodyNote> notes;
  int32_t step = 0;
  for (int i = 0; notes.size() < 6000; ++i) {
    const int32_t length = i % 8 == 7 ? 4 : i % 5 == 0 ? 2 : 1;
    notes.push_back({step, int64_t{step} * 120, (int64_t{step} + length) * 120 - 10,
                     static_cast<uint8_t>(60 + (i * 7) % 12)});
    step += length + (i % 8 == 7 ? 2 : 0);
  }
  return notes;
}

bool MeasureAlignment() {
  const std::vector<MelodyNote> notes = SungNotes();
  const auto text = ParseLyricsText(FlowText(), Windows1252Text());
  std::size_t placed = 0;
  const double ms = MedianMs([&] { placed = AlignSyllables(text->Roles, notes, 480).size(); });
  std::printf("Alignment: %zu syllables onto %zu note starts (%zu placed)\n", text->Items.size(),
              notes.size(), placed);
  return Report("align 2,000 syllables onto 6,000 note starts", ms, 50);
}

// The dictionaries' files, one path for each distinct content, with a language naming it.
std::vector<std::string> DistinctDictionaries() {
  std::vector<std::string> languages;
  std::set<std::string> seen;
  for (const std::string& language : HyphenationLanguages()) {
    std::ifstream file(std::string(kHyphenationFolder) + "/hyph_" + language + ".dic",
                       std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (seen.insert(content).second) {
      languages.push_back(language);
    }
  }
  return languages;
}

bool MeasureHyphenation() {
  const std::string words = WordsText();
  bool met = true;
  double slowest = 0;
  std::string slowestLanguage;
  const std::vector<std::string> languages = DistinctDictionaries();
  for (const std::string& language : languages) {
    const auto hyphenator = Hyphenator::Load(language);
    if (!hyphenator) {
      std::printf("Hyphenation %s: %s\n", language.c_str(), hyphenator.Message().c_str());
      met = false;
      continue;
    }
    std::size_t size = 0;
    const double ms = MedianMs([&] { size = hyphenator->HyphenateText(words).size(); });
    if (ms > slowest) {
      slowest = ms;
      slowestLanguage = language;
    }
    const std::string what = "hyphenate 10,000 words, " + language;
    met &= Report(what.c_str(), ms, 100);
  }
  std::printf("Hyphenation: %zu distinct dictionaries, the slowest %s at %.3f ms\n",
              languages.size(), slowestLanguage.c_str(), slowest);
  return met && !languages.empty();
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
  met &= Report("parse + note starts + flow, one a note", flowMs, 20);
  const double alignedMs = MedianMs([&] {
    const auto parsed = ParseLyricsText(text, Windows1252Text());
    const std::vector<MelodyNote> melody = MelodyNotes(song, track);
    const LyricsFlow flow =
        FlowLyrics(song.Lyrics, melody, song.Division, 16, parsed.Value(), FlowRule::Aligned);
    changes = flow.Changes.Changes.size();
  });
  met &= Report("parse + note starts + flow, aligned", alignedMs, 0);
  met &= MeasureAlignment();
  int32_t picked = 0;
  const double pickMs = MedianMs([&] { picked = PickMelodyTrack(song); });
  std::printf("Melody pick: track %d\n", picked);
  met &= Report("melody pick over 1.5 million notes", pickMs, 100);

  met &= MeasureHyphenation();
  return met ? 0 : 1;
}

}  // namespace
}  // namespace cantorelle

int main() {
  return cantorelle::Run();
}
