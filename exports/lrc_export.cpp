/*
 * Writes the song's lyrics as LRC text, from the timed lines that TimedLinesOf builds; its failure
 * message is passed on unchanged.
 */
#include "exports/lrc_export.h"

#include "exports/export_text.h"
#include "exports/timed_lines.h"

namespace cantorelle::exports {

Result<std::string> ExportLrc(const Song& song, const TempoMap& tempo) {
  Result<std::vector<TimedLine>> lines = TimedLinesOf(song, tempo);
  if (!lines) {
    return Result<std::string>::Failure(lines.Message());
  }
  std::string out;
  const std::string title = InfoLine(song, 0);
  const std::string artist = InfoLine(song, 1);
  if (!title.empty()) {
    AppendAll(out, {"[ti:", title, "]\n"});
  }
  if (!artist.empty()) {
    AppendAll(out, {"[ar:", artist, "]\n"});
  }
  for (const TimedLine& line : lines.Value()) {
    // front() relies on each line holding a syllable. The first syllable's time is written twice,
    // as in "[00:12.50]<00:12.50>La", once for the line and once for the syllable.
    AppendAll(out, {"[", MinutesClock(Centiseconds(line.Syllables.front().Seconds)), "]"});
    for (const TimedSyllable& syllable : line.Syllables) {
      AppendAll(out, {"<", MinutesClock(Centiseconds(syllable.Seconds)), ">", syllable.Text});
    }
    out += "\n";
  }
  return out;
}

}  // namespace cantorelle::exports
