// How well the lyrics flow and the melody pick do on karaoke songs: each song's syllables are
// turned back into a lyrics text, flowed from the first syllable's step onto the track the
// lyrics were made on and onto the track the melody pick takes, and the syllables that land on
// their original step are counted; so are the songs whose pick is the lyrics' track. The songs:
// every .kar and .mid file in the folders that CANTORELLE_KARAOKE_DIR lists (separated by ":"),
// and the songs of sung_songs.h. CANTORELLE_FLOW_DETAIL=NAME prints the songs whose name holds
// NAME note by note, with the syllables the song has and those the flow laid.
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
#include "model/song_meter.h"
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

// The step each syllable of the text lands on, in order (-1 for one that waits).
std::vector<int32_t> FlowedSteps(const Song& song, const std::vector<MelodyNote>& melody,
                                 const LyricsText& text, int32_t from, FlowRule rule) {
  const LyricsFlow flow = FlowLyrics(song.Lyrics, melody, song.Division, from, text, rule);
  std::vector<std::string> grid = song.Lyrics.Text;
  for (const LyricChange& change : flow.Changes.Changes) {
    grid[static_cast<std::size_t>(change.Step)] = change.Text;
  }
  std::vector<int32_t> steps;
  for (std::size_t step = static_cast<std::size_t>(from); step < grid.size(); ++step) {
    if (!grid[step].empty()) {
      steps.push_back(static_cast<int32_t>(step));
    }
  }
  steps.resize(static_cast<std::size_t>(text.SyllableCount), -1);
  return steps;
}

std::size_t Hits(const std::vector<int32_t>& flowed, const std::vector<int32_t>& steps) {
  std::size_t hits = 0;
  for (std::size_t i = 0; i < steps.size() && i < flowed.size(); ++i) {
    hits += flowed[i] == steps[i];
  }
  return hits;
}

std::size_t OnTheirSteps(const Song& song, int32_t track, const LyricsText& text,
                         const std::vector<int32_t>& steps, FlowRule rule) {
  return Hits(FlowedSteps(song, MelodyNotes(song, track), text, steps.front(), rule), steps);
}

// The song line by line as a singer reads it, for CANTORELLE_FLOW_DETAIL: each note start of the
// melody with its place in the song's bars (bar.beat+sixteenths), its
// length and the rest before it (in sixteenths), its pitch, the syllable the song has there and
// the one the flow put there ("*" where they differ).
void PrintDetail(const Song& song, const BarMap& bars, int32_t track, const LyricsText& text,
                 const std::vector<int32_t>& steps) {
  const std::vector<MelodyNote> melody = MelodyNotes(song, track);
  const std::vector<int32_t> flowed =
      FlowedSteps(song, melody, text, steps.front(), FlowRule::Aligned);
  std::vector<std::string> syllables;
  for (std::size_t i = 0; i < text.Items.size(); ++i) {
    if (!text.Items[i].empty()) {
      syllables.push_back(text.Items[i]);
    }
  }
  const auto syllableAt = [&](const std::vector<int32_t>& at, int32_t step) -> std::string {
    const auto it = std::find(at.begin(), at.end(), step);
    return it == at.end() ? "" : syllables[static_cast<std::size_t>(it - at.begin())];
  };
  int64_t soundingUntil = 0;
  for (std::size_t j = 0; j < melody.size(); ++j) {
    const MelodyNote& note = melody[j];
    if (note.Step < steps.front()) {
      soundingUntil = std::max(soundingUntil, note.EndTick);
      continue;
    }
    const double sixteenth = song.Division / 4.0;
    const BarBeat at = bars.AtTick(note.StartTick);
    TimeSignature meter;
    for (const TimeSignature& change : bars.Changes()) {
      if (change.Tick <= note.StartTick) {
        meter = change;
      }
    }
    const int64_t beat = int64_t{song.Division} * 4 / meter.Denominator;
    const int64_t beatStart = meter.Tick + (note.StartTick - meter.Tick) / beat * beat;
    const std::string original = syllableAt(steps, note.Step);
    const std::string aligned = syllableAt(flowed, note.Step);
    if (!original.empty() && (original[0] == '/' || original[0] == '\\')) {
      std::printf("\n");
    }
    std::printf(
        "  %5d  %3lld.%d+%-4.1f len %4.1f rest %4.1f pitch %3d  %-12s %-12s%s\n", note.Step,
        static_cast<long long>(at.Bar), static_cast<int>(at.Beat),
        static_cast<double>(note.StartTick - beatStart) / sixteenth,
        static_cast<double>(note.EndTick - note.StartTick) / sixteenth,
        static_cast<double>(std::max<int64_t>(0, note.StartTick - soundingUntil)) / sixteenth,
        note.Pitch, original.c_str(), aligned.c_str(), original != aligned ? " *" : "");
    soundingUntil = std::max(soundingUntil, note.EndTick);
  }
}

void Measure(const std::string& name, const Song& song, const BarMap& bars, Tally& tally) {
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
  const char* detail = std::getenv("CANTORELLE_FLOW_DETAIL");
  if (detail != nullptr && *detail != 0 && name.find(detail) != std::string::npos) {
    PrintDetail(song, bars, pick.Track == 0 ? track : pick.Track, text.Value(), lyrics.Steps);
  }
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
    Measure(path.filename().string(), imported->Loaded, ReadSongMeter(bytes.Value()).Bars, tally);
  }
}

// The figures of a group of songs; false when a goal is missed. The goals are those of real
// karaoke files; the songs made here guard the rules against regressions, and their figures
// are shown without a goal (they are made by rules of song writing, not by karaoke makers).
bool Summarize(const char* group, const Tally& tally, bool goals) {
  if (tally.Songs == 0) {
    return true;
  }
  const double endToEnd = static_cast<double>(tally.Picked) / tally.Syllables;
  const double pickRight = static_cast<double>(tally.PickedRight) / tally.Songs;
  std::printf(
      "%s, %zu songs, %zu syllables: on their step %.1f %% on the lyrics' track, "
      "%.1f %% end to end%s, %.1f %% one a note\n",
      group, tally.Songs, tally.Syllables, 100.0 * tally.OnTrack / tally.Syllables,
      100.0 * endToEnd,
      !goals                      ? ""
      : endToEnd >= kSyllableGoal ? " (goal >= 90 %) met"
                                  : " (goal >= 90 %) MISSED",
      100.0 * tally.Strictly / tally.Syllables);
  std::printf("%s: melody pick right in %zu of %zu songs: %.1f %%%s\n", group, tally.PickedRight,
              tally.Songs, 100.0 * pickRight,
              !goals                   ? ""
              : pickRight >= kPickGoal ? " (goal >= 95 %) met"
                                       : " (goal >= 95 %) MISSED");
  return !goals || (endToEnd >= kSyllableGoal && pickRight >= kPickGoal);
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
  Tally metred;
  for (const bench::SungSong& song : bench::MakeSungSongs()) {
    Measure(song.Name, song.Song, BarMap(song.Song.Division),
            song.Name.starts_with("metred") ? metred : made);
  }
  const bool filesMet = Summarize("Karaoke files", files, true);
  Summarize("Made songs", made, false);
  Summarize("Metred made songs", metred, false);
  return filesMet ? 0 : 1;
}

}  // namespace
}  // namespace cantorelle

int main() {
  return cantorelle::Run();
}
