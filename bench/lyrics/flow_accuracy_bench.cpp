// How well the lyrics flow and the melody pick do on karaoke songs: each song's syllables are
// turned back into a lyrics text, flowed from the first syllable's step onto the track the
// lyrics were made on and onto the track the melody pick takes, and the syllables that land on
// their original step are counted; so are the songs whose pick is the lyrics' track. The songs:
// every .kar and .mid file in the folders that CANTORELLE_KARAOKE_DIR lists (separated by ":"),
// and the songs of sung_songs.h.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/lyrics/lyrics_of_song.h"
#include "bench/lyrics/sung_songs.h"
#include "lyrics/lyrics_flow.h"
#include "lyrics/melody_track.h"
#include "platform/file_store.h"
#include "songimport/song_import.h"

namespace cantorelle {
namespace {

constexpr double kSyllableGoal = 0.90;
constexpr double kPickGoal = 0.95;

bool HoldsAnything(std::string_view) {
  return true;
}

struct Tally {
  std::size_t Syllables = 0;
  std::size_t OnTrack = 0;   // on their step, flowed onto the lyrics' track
  std::size_t Picked = 0;    // on their step, flowed onto the picked track (end to end)
  std::size_t Strictly = 0;  // on their step, one a note onto the lyrics' track
  std::size_t Songs = 0;
  std::size_t PickedRight = 0;
};

std::size_t OnTheirSteps(const Song& song, int32_t track, const LyricsText& text,
                         const std::vector<int32_t>& steps, FlowRule rule) {
  const LyricsFlow flow =
      FlowLyrics(song.Lyrics, MelodyNotes(song, track), song.Division, steps.front(), text, rule);
  std::vector<std::string> grid = song.Lyrics.Text;
  for (const LyricChange& change : flow.Changes.Changes) {
    grid[static_cast<std::size_t>(change.Step)] = change.Text;
  }
  std::size_t hits = 0;
  std::size_t item = 0;
  for (std::size_t step = 0; step < grid.size() && item < steps.size(); ++step) {
    if (!grid[step].empty() && static_cast<int32_t>(step) >= steps.front()) {
      hits += static_cast<int32_t>(step) == steps[item];
      ++item;
    }
  }
  return hits;
}

void Measure(const std::string& name, const Song& song, Tally& tally) {
  const bench::LyricsOfSong lyrics = bench::LyricsTextOf(song.Lyrics);
  const int32_t track = bench::LyricsTrackOf(song);
  if (lyrics.Steps.empty() || track == 0) {
    std::printf("%-28s no lyrics on notes: left out\n", name.c_str());
    return;
  }
  const auto text = ParseLyricsText(lyrics.Text, FileTextEncoding{"UTF-8", &HoldsAnything});
  if (!text || static_cast<std::size_t>(text->SyllableCount) != lyrics.Steps.size()) {
    std::printf("%-28s its lyrics do not read back as a text: left out\n", name.c_str());
    return;
  }
  const MelodyPick pick = PickMelody(song);
  const std::size_t onTrack =
      OnTheirSteps(song, track, text.Value(), lyrics.Steps, FlowRule::Aligned);
  const std::size_t picked = pick.Track == 0 ? 0
                                             : OnTheirSteps(song, pick.Track, text.Value(),
                                                            lyrics.Steps, FlowRule::Aligned);
  const std::size_t strictly =
      OnTheirSteps(song, track, text.Value(), lyrics.Steps, FlowRule::OneSyllablePerNote);
  const std::size_t n = lyrics.Steps.size();
  std::printf(
      "%-28s %4zu syllables  lyrics' track %2d: %5.1f %%  picked %2d%s: %5.1f %%  "
      "one a note: %5.1f %%\n",
      name.c_str(), n, track, 100.0 * onTrack / n, pick.Track, pick.Guess ? "?" : " ",
      100.0 * picked / n, 100.0 * strictly / n);
  tally.Syllables += n;
  tally.OnTrack += onTrack;
  tally.Picked += picked;
  tally.Strictly += strictly;
  ++tally.Songs;
  tally.PickedRight += pick.Track == track;
}

void MeasureFolder(const std::filesystem::path& folder, Tally& tally) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".kar" || ext == ".KAR" || ext == ".mid" || ext == ".MID") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    auto bytes = ReadFileBytes(path.string(), kSongFileLimit);
    if (!bytes) {
      std::printf("%s: %s\n", path.string().c_str(), bytes.Message().c_str());
      continue;
    }
    auto imported = songimport::ImportSong(bytes.Value(), path.string());
    if (!imported) {
      std::printf("%s: %s\n", path.string().c_str(), imported.Message().c_str());
      continue;
    }
    Measure(path.filename().string(), imported->Loaded, tally);
  }
}

// The figures of a group of songs; false when a goal is missed.
bool Summarize(const char* group, const Tally& tally) {
  if (tally.Songs == 0) {
    return true;
  }
  const double endToEnd = static_cast<double>(tally.Picked) / tally.Syllables;
  const double pickRight = static_cast<double>(tally.PickedRight) / tally.Songs;
  std::printf(
      "%s, %zu songs, %zu syllables: on their step %.1f %% on the lyrics' track, "
      "%.1f %% end to end (goal >= 90 %%) %s, %.1f %% one a note\n",
      group, tally.Songs, tally.Syllables, 100.0 * tally.OnTrack / tally.Syllables,
      100.0 * endToEnd, endToEnd >= kSyllableGoal ? "met" : "MISSED",
      100.0 * tally.Strictly / tally.Syllables);
  std::printf("%s: melody pick right in %zu of %zu songs: %.1f %% (goal >= 95 %%) %s\n", group,
              tally.PickedRight, tally.Songs, 100.0 * pickRight,
              pickRight >= kPickGoal ? "met" : "MISSED");
  return endToEnd >= kSyllableGoal && pickRight >= kPickGoal;
}

int Run() {
  Tally files;
  if (const char* folders = std::getenv("CANTORELLE_KARAOKE_DIR")) {
    std::string list = folders;
    std::size_t begin = 0;
    while (begin <= list.size()) {
      const std::size_t end = std::min(list.find(':', begin), list.size());
      if (end > begin) {
        MeasureFolder(list.substr(begin, end - begin), files);
      }
      begin = end + 1;
    }
  } else {
    std::printf("CANTORELLE_KARAOKE_DIR names no folders of karaoke files: made songs only\n");
  }
  Tally made;
  for (const bench::SungSong& song : bench::MakeSungSongs()) {
    Measure(song.Name, song.Song, made);
  }
  const bool filesMet = Summarize("Karaoke files", files);
  const bool madeMet = Summarize("Made songs", made);
  return filesMet && madeMet ? 0 : 1;
}

}  // namespace
}  // namespace cantorelle

int main() {
  return cantorelle::Run();
}
