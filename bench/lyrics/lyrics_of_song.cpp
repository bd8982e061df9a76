/*
 * Reads a song's lyric grid in two independent ways. One walks the steps in order, cleans each
 * entry and joins it to the text with a separator chosen from its markers and the entry before.
 * The other counts, track by track, how many note starts fall on filled steps, then picks a track
 * in a second pass.
 */
#include "bench/lyrics/lyrics_of_song.h"

#include <algorithm>

#include "lyrics/melody_track.h"

namespace cantorelle::bench {
namespace {

std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return {};
  }
  // Outer spaces go before the rest become "~", so " a b " gives "a~b".
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::replace(text.begin(), text.end(), ' ', '~');
  return text;
}

}  // namespace

LyricsOfSong LyricsTextOf(const LyricGrid& lyrics) {
  LyricsOfSong out;
  bool wordEnded = true;
  for (std::size_t step = 0; step < lyrics.Text.size(); ++step) {
    std::string lyric = lyrics.Text[step];
    if (lyric.empty()) {
      continue;
    }
    const bool paragraph = lyric[0] == '\\';
    const bool line = lyric[0] == '/';
    if (paragraph || line) {
      lyric.erase(0, 1);
    }
    const bool newWord = wordEnded || paragraph || line || lyric[0] == ' ';
    wordEnded = lyric.back() == ' ';
    std::string syllable = Trimmed(lyric);
    // wordEnded is already updated here, so a step holding only a space writes nothing yet still
    // parts the words around it.
    if (syllable.empty() || syllable[0] == '@' || syllable == "_") {
      continue;
    }
    if (syllable.back() == '-') {
      syllable += '-';
    }
    // The first syllable written gets no separator, whatever its marker.
    if (!out.Steps.empty()) {
      out.Text += paragraph ? "\n\n" : line ? "\n" : newWord ? " " : "-";
    }
    out.Text += syllable;
    out.Steps.push_back(static_cast<int32_t>(step));
  }
  return out;
}

int32_t LyricsTrackOf(const Song& song) {
  // The hits of each track; of the tracks that hold nearly as many as the most, the one with
  // the fewest note starts (a drum or chord track on every beat holds them all too).
  std::vector<std::size_t> hits(song.Tracks.size());
  std::vector<std::size_t> starts(song.Tracks.size());
  std::size_t most = 0;
  for (std::size_t t = 0; t < song.Tracks.size(); ++t) {
    const std::vector<int32_t> steps = MelodySteps(song, static_cast<int32_t>(t + 1));
    starts[t] = steps.size();
    for (const int32_t step : steps) {
      // The cast turns a negative step into a huge one, so this one test bounds both ends.
      hits[t] += static_cast<std::size_t>(step) < song.Lyrics.Text.size() &&
                 !song.Lyrics.Text[static_cast<std::size_t>(step)].empty();
    }
    most = std::max(most, hits[t]);
  }
  int32_t best = 0;
  for (std::size_t t = 0; t < song.Tracks.size(); ++t) {
    // With most = 50, 45 hits qualify (450 >= 450) and 44 do not. Without most > 0, tracks with no
    // hits would pass as 0 >= 0. On equal starts the earlier track stays.
    if (most > 0 && hits[t] * 10 >= most * 9 &&
        (best == 0 || starts[t] < starts[static_cast<std::size_t>(best - 1)])) {
      best = static_cast<int32_t>(t + 1);
    }
  }
  return best;
}

}  // namespace cantorelle::bench
