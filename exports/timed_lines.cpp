#include "exports/timed_lines.h"

#include "exports/export_text.h"
#include "model/lyric_events.h"

namespace cantorelle::exports {

Result<std::vector<TimedLine>> TimedLinesOf(const Song& song, const TempoMap& tempo) {
  const KaraokeLines lines = KaraokeLinesOf(LyricEventsOf(song.Lyrics, song.Division));
  if (lines.Empty()) {
    return Result<std::vector<TimedLine>>::Failure("The song has no lyrics to export.");
  }
  std::vector<TimedLine> out;
  for (const KaraokeParagraph& paragraph : lines.Paragraphs) {
    bool first = true;
    for (const KaraokeLine& line : paragraph.Lines) {
      TimedLine timed;
      timed.StartsParagraph = first;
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

std::string InfoLine(const Song& song, int index) {
  return OneLine(song.SongInfoLines[static_cast<std::size_t>(index)]);
}

}  // namespace cantorelle::exports
