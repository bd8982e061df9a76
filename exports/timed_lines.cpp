/*
 * Turns the lyric lanes of a song into lines whose syllables carry their time in seconds, and
 * finds the melody track of a singer. A lane becomes lyric events, then karaoke lines, and last
 * the tempo map gives each syllable's tick its time. For the whole song the lanes are joined
 * before they are timed; for one singer the join is left out and the singer's bit is set
 * afterwards.
 */
#include "exports/timed_lines.h"

#include <algorithm>

#include "exports/export_text.h"
#include "model/lyric_events.h"
#include "model/singers.h"

namespace cantorelle::exports {
namespace {

KaraokeLines LaneLines(const Song& song, int32_t singer) {
  return KaraokeLinesOf(LyricEventsOf(LaneOf(song, singer), song.Division));
}

Result<std::vector<TimedLine>> Timed(const KaraokeLines& lines, const TempoMap& tempo) {
  if (lines.Empty()) {
    return Result<std::vector<TimedLine>>::Failure("The song has no lyrics to export.");
  }
  std::vector<TimedLine> out;
  for (const KaraokeParagraph& paragraph : lines.Paragraphs) {
    bool first = true;
    for (const KaraokeLine& line : paragraph.Lines) {
      TimedLine timed;
      // Set on the line itself, so it moves with the line when a duet is sorted.
      timed.StartsParagraph = first;
      timed.Singers = line.Singers;
      first = false;
      for (const KaraokeSyllable& syllable : line.Syllables) {
        timed.Syllables.push_back({syllable.Step,
                                   tempo.SecondsAtTick(static_cast<double>(syllable.Tick)),
                                   OneLine(syllable.Text)});
      }
      out.push_back(std::move(timed));
    }
  }
  return out;
}

}  // namespace

Result<std::vector<TimedLine>> TimedLinesOf(const Song& song, const TempoMap& tempo) {
  std::vector<KaraokeLines> lanes;
  for (int32_t i = 0; i < SingerCount(song); ++i) {
    lanes.push_back(LaneLines(song, i));
  }
  const bool duet = lanes.size() > 1;
  Result<std::vector<TimedLine>> lines =
      Timed(JoinSingerLines(std::move(lanes), std::vector<uint32_t>{}), tempo);
  // A failure has no lines to sort, and a lone singer's lines keep their lane's order.
  if (lines && duet) {
    // The joined lines put lines sung at once in singer order; the files want them by time.
    std::stable_sort(lines->begin(), lines->end(), [](const TimedLine& a, const TimedLine& b) {
      const double x = a.Syllables.front().Seconds;
      const double y = b.Syllables.front().Seconds;
      return x != y ? x < y : FirstSinger(a.Singers) < FirstSinger(b.Singers);
    });
  }
  return lines;
}

Result<std::vector<TimedLine>> SingerTimedLinesOf(const Song& song, const TempoMap& tempo,
                                                  int32_t singer) {
  Result<std::vector<TimedLine>> lines = Timed(LaneLines(song, singer), tempo);
  if (!lines) {
    return Result<std::vector<TimedLine>>::Failure(SingerOf(song, singer).Name +
                                                   " has no lyrics to export.");
  }
  for (TimedLine& line : lines.Value()) {
    // LaneLines passes on no singer number, so the bit is set here: singer 2 gives binary 100.
    line.Singers = uint32_t{1} << singer;
  }
  return lines;
}

std::string InfoLine(const Song& song, int index) {
  return OneLine(song.SongInfoLines[static_cast<std::size_t>(index)]);
}

// A track given to the constructor is returned unchecked, so ExportUltraStar can refuse one the
// song lacks. A track named by the part is checked here: 5 in a song of four tracks gives 0.
int32_t SingerMelodies::Of(const Song& song, int32_t singer) const {
  if (singer >= 0 && static_cast<std::size_t>(singer) < tracks_.size()) {
    return tracks_[static_cast<std::size_t>(singer)];
  }
  if (singer < 0 || singer >= SingerCount(song)) {
    return 0;
  }
  const int32_t named = SingerOf(song, singer).MelodyTrack;
  return named >= 1 && named <= static_cast<int32_t>(song.Tracks.size()) ? named : 0;
}

}  // namespace cantorelle::exports
