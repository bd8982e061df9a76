#include "exports/timed_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cantorelle::exports {

Result<std::vector<TimedLine>> TimedLinesOf(const Song& song, const TempoMap& tempo) {
  const KaraokeLines lines = MakeKaraokeLines(song.Lyrics.Text);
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
        timed.Syllables.push_back(
            {syllable.Step, tempo.SecondsAtStep(syllable.Step), OneLine(syllable.Text)});
      }
      out.push_back(std::move(timed));
    }
  }
  return out;
}

std::string InfoLine(const Song& song, int index) {
  return OneLine(song.SongInfoLines[static_cast<std::size_t>(index)]);
}

void AppendAll(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    out.append(part);
  }
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n' || c == '\t') {
      c = ' ';
    }
  }
  return out;
}

int64_t Centiseconds(double seconds) {
  return std::llround(std::max(0.0, seconds) * 100.0);
}

std::string MinutesClock(int64_t centiseconds) {
  char text[32];
  std::snprintf(
      text, sizeof text, "%02lld:%02lld.%02lld", static_cast<long long>(centiseconds / 6000),
      static_cast<long long>(centiseconds / 100 % 60), static_cast<long long>(centiseconds % 100));
  return text;
}

std::string HoursClock(int64_t centiseconds) {
  char text[40];
  std::snprintf(
      text, sizeof text, "%lld:%02lld:%02lld.%02lld", static_cast<long long>(centiseconds / 360000),
      static_cast<long long>(centiseconds / 6000 % 60),
      static_cast<long long>(centiseconds / 100 % 60), static_cast<long long>(centiseconds % 100));
  return text;
}

}  // namespace cantorelle::exports
