#include "exports/lrc_export.h"

#include <string_view>

#include "exports/export_text.h"
#include "exports/syllable_ends.h"
#include "exports/timed_lines.h"
#include "model/singers.h"

namespace cantorelle::exports {
namespace {

// LRC has no escapes: readers take any "[...]" for a tag or a line stamp and any "<...>" for a
// word stamp. The brackets of lyrics are written as their full-width forms, which look alike and
// which no reader takes for a stamp.
std::string LrcText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '[':
        out += "\uFF3B";
        break;
      case ']':
        out += "\uFF3D";
        break;
      case '<':
        out += "\uFF1C";
        break;
      case '>':
        out += "\uFF1E";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// "Ann: " or "Ann, Bob: ", the names of a line's singers; empty in a song of one singer.
std::string SingersPrefix(const Song& song, uint32_t singers) {
  if (SingerCount(song) < 2) {
    return {};
  }
  std::string names;
  for (int32_t i = 0; i < SingerCount(song); ++i) {
    if ((singers >> i) & 1u) {
      AppendAll(names, {names.empty() ? "" : ", ", LrcText(OneLine(SingerOf(song, i).Name))});
    }
  }
  return names + ": ";
}

}  // namespace

Result<std::string> ExportLrc(const Song& song, const TempoMap& tempo,
                              const SingerMelodies& melodies) {
  Result<std::vector<TimedLine>> lines = TimedLinesOf(song, tempo);
  if (!lines) {
    return Result<std::string>::Failure(lines.Message());
  }
  std::string out;
  const std::string title = InfoLine(song, 0);
  const std::string artist = InfoLine(song, 1);
  if (!title.empty()) {
    AppendAll(out, {"[ti:", LrcText(title), "]\n"});
  }
  if (!artist.empty()) {
    AppendAll(out, {"[ar:", LrcText(artist), "]\n"});
  }
  const std::vector<TimedLine>& all = lines.Value();
  const auto ends = SyllableEnds(all, song, tempo, melodies);
  for (std::size_t l = 0; l < all.size(); ++l) {
    AppendAll(out, {"[", MinutesClock(Centiseconds(all[l].Syllables.front().Seconds)), "]",
                    SingersPrefix(song, all[l].Singers)});
    for (const TimedSyllable& syllable : all[l].Syllables) {
      AppendAll(out,
                {"<", MinutesClock(Centiseconds(syllable.Seconds)), ">", LrcText(syllable.Text)});
    }
    // The line's end: when its last syllable's note ends.
    AppendAll(out, {"<", MinutesClock(Centiseconds(ends[l].back())), ">\n"});
  }
  return out;
}

}  // namespace cantorelle::exports
