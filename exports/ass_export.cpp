/*
 * Writes the song as karaoke subtitles: a fixed header, then one Dialogue line for each timed
 * line, with a fill tag before each syllable. Times come from the tempo map in seconds and are
 * turned into centiseconds before they are subtracted, so a line's tags stay in step with its
 * start time.
 */
#include "exports/ass_export.h"

#include <algorithm>

#include "exports/export_text.h"
#include "exports/timed_lines.h"

namespace cantorelle::exports {
namespace {

constexpr double kLongestHoldSeconds = 10.0;

// Text of a Dialogue line: braces would open an override block, so they become parentheses.
std::string DialogueText(std::string text) {
  // Each brace is one ASCII byte replaced by another, so multibyte UTF-8 characters stay whole.
  std::replace(text.begin(), text.end(), '{', '(');
  std::replace(text.begin(), text.end(), '}', ')');
  return text;
}

std::string Header(const std::string& title) {
  std::string out;
  out += "[Script Info]\n";
  if (!title.empty()) {
    AppendAll(out, {"Title: ", title, "\n"});
  }
  // Values in the Style and Dialogue lines follow the order of their Format lines. Text stands
  // last, so commas in the lyrics do not split it.
  out +=
      "ScriptType: v4.00+\n"
      "PlayResX: 1920\n"
      "PlayResY: 1080\n"
      "WrapStyle: 0\n"
      "ScaledBorderAndShadow: yes\n"
      "\n"
      "[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
      "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
      "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
      // Sung text in yellow (PrimaryColour), the rest in white (SecondaryColour), black outline.
      "Style: Default,Sans,72,&H0000D7FF,&H00FFFFFF,&H00000000,&H80000000,-1,0,0,0,100,100,0,0,"
      "1,3,0,2,60,60,80,1\n"
      "\n"
      "[Events]\n"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  return out;
}

}  // namespace

Result<std::string> ExportAss(const Song& song, const TempoMap& tempo) {
  Result<std::vector<TimedLine>> lines = TimedLinesOf(song, tempo);
  if (!lines) {
    return Result<std::string>::Failure(lines.Message());
  }
  std::string out = Header(InfoLine(song, 0));
  const double songEnd = tempo.SecondsAtStep(song.Length);
  const std::vector<TimedLine>& all = lines.Value();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::vector<TimedSyllable>& syllables = all[i].Syllables;
    // Needs at least one syllable in the line, as do the calls of front() below.
    const double last = syllables.back().Seconds;
    // With the last syllable at 12 s, a next line at 15 s ends this one at 15, and one at 40 s is
    // capped to 22. For the final line, a song end of 14 s gives 14; a song end not after the
    // syllable gives 22.
    double end = i + 1 < all.size() ? all[i + 1].Syllables.front().Seconds
                 : songEnd > last   ? songEnd
                                    : last + kLongestHoldSeconds;
    end = std::min(end, last + kLongestHoldSeconds);
    const int64_t endCs = Centiseconds(end);
    AppendAll(out, {"Dialogue: 0,", HoursClock(Centiseconds(syllables.front().Seconds)), ",",
                    HoursClock(endCs), ",Default,,0,0,0,,"});
    for (std::size_t s = 0; s < syllables.size(); ++s) {
      const int64_t from = Centiseconds(syllables[s].Seconds);
      // Starts at 100 and 125 centiseconds give the first syllable a tag of 25. The line's last
      // syllable fills for four steps, but not beyond the end of the line.
      const int64_t to =
          s + 1 < syllables.size()
              ? Centiseconds(syllables[s + 1].Seconds)
              : std::min(endCs, Centiseconds(tempo.SecondsAtStep(syllables[s].Step + 4)));
      // The tag takes no negative duration, so an end before the syllable's start becomes 0.
      AppendAll(out, {"{\\k", std::to_string(std::max<int64_t>(0, to - from)), "}",
                      DialogueText(syllables[s].Text)});
    }
    out += "\n";
  }
  return out;
}

}  // namespace cantorelle::exports
