#include "exports/ass_export.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "exports/export_text.h"
#include "exports/syllable_ends.h"
#include "exports/timed_lines.h"
#include "model/singers.h"

namespace cantorelle::exports {
namespace {

// A line appears at most this long before its first syllable (the first line of the song, and
// any line whose place is free that early).
constexpr double kLeadSeconds = 1.0;
// The two places of the lines, bottom-aligned: MarginV of the upper and the lower line.
constexpr int kUpperMargin = 200;
constexpr int kLowerMargin = 80;

// Text of a Dialogue line as libass shows it typed: "{" and "}" would open and close an override
// block, so they are escaped as "\{" and "\}"; a backslash would start an escape ("\N" a line
// break), so a word joiner (U+2060, zero width) follows it.
std::string DialogueText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (c == '\\') {
      out += "\\\u2060";
    } else {
      out += c;
    }
  }
  return out;
}

// A colour 0xRRGGBB as ASS writes one, &HAABBGGRR with AA 00 (opaque).
std::string AssColour(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "&H00%02X%02X%02X", unsigned(rgb & 0xFF),
                unsigned((rgb >> 8) & 0xFF), unsigned((rgb >> 16) & 0xFF));
  return text;
}

// A field of a Style or Dialogue line before the text: commas separate the fields, so a name's
// commas are written as full-width ones.
std::string AssField(std::string_view text) {
  std::string out;
  for (char c : OneLine(text)) {
    if (c == ',') {
      out += "\uFF0C";
    } else {
      out += c;
    }
  }
  return out;
}

// A style of the singers' lines: the default style with its unsung text in the colour.
std::string SingerStyle(const std::string& name, uint32_t colour) {
  std::string out;
  AppendAll(out, {"Style: ", name, ",Sans,72,&H0000D7FF,", AssColour(colour),
                  ",&H00000000,&H80000000,-1,0,0,0,100,100,0,0,1,3,0,2,60,60,80,1\n"});
  return out;
}

std::string StyleNameOf(uint32_t singers) {
  if (SungTogether(singers)) {
    return "Together";
  }
  return "Singer " + std::to_string(FirstSinger(singers) + 1);
}

// The style and the name of a line: the default style and no name in a song of one singer.
std::pair<std::string, std::string> StyleAndName(const Song& song, uint32_t singers) {
  if (SingerCount(song) < 2) {
    return {"Default", ""};
  }
  std::string names;
  for (int32_t i = 0; i < SingerCount(song); ++i) {
    if ((singers >> i) & 1u) {
      AppendAll(names, {names.empty() ? "" : " & ", AssField(SingerOf(song, i).Name)});
    }
  }
  return {StyleNameOf(singers), names};
}

std::string Header(const std::string& title, const Song& song) {
  std::string out;
  out += "[Script Info]\n";
  if (!title.empty()) {
    AppendAll(out, {"Title: ", title, "\n"});
  }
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
      "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n";
  if (SingerCount(song) < 2) {
    // Sung text in yellow (PrimaryColour), the rest in white (SecondaryColour), black outline.
    out +=
        "Style: Default,Sans,72,&H0000D7FF,&H00FFFFFF,&H00000000,&H80000000,-1,0,0,0,100,100,0,"
        "0,1,3,0,2,60,60,80,1\n";
  } else {
    for (int32_t i = 0; i < SingerCount(song); ++i) {
      out += SingerStyle(StyleNameOf(uint32_t{1} << i), SingerOf(song, i).Colour);
    }
    out += SingerStyle("Together", kTogetherColour);
  }
  out +=
      "\n"
      "[Events]\n"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  return out;
}

}  // namespace

Result<std::string> ExportAss(const Song& song, const TempoMap& tempo,
                              const SingerMelodies& melodies) {
  Result<std::vector<TimedLine>> lines = TimedLinesOf(song, tempo);
  if (!lines) {
    return Result<std::string>::Failure(lines.Message());
  }
  std::string out = Header(InfoLine(song, 0), song);
  const std::vector<TimedLine>& all = lines.Value();
  const auto ends = SyllableEnds(all, song, tempo, melodies);
  // Two lines show at a time, in alternating places, as karaoke players show them: a line
  // appears once the line two before it (which held its place) has ended, at most 1 s before
  // its own first syllable unless the line before it appeared earlier, and disappears at the
  // end of its last syllable's note.
  std::vector<int64_t> shownFrom(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const int64_t first = Centiseconds(all[i].Syllables.front().Seconds);
    int64_t from = std::max<int64_t>(0, first - Centiseconds(kLeadSeconds));
    if (i > 0) {
      from = std::min(from, shownFrom[i - 1]);
    }
    if (i > 1) {
      from = std::max(from, Centiseconds(ends[i - 2].back()));
    }
    shownFrom[i] = std::min(from, first);
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::vector<TimedSyllable>& syllables = all[i].Syllables;
    const int64_t endCs = Centiseconds(ends[i].back());
    const auto [style, name] = StyleAndName(song, all[i].Singers);
    AppendAll(out,
              {"Dialogue: 0,", HoursClock(shownFrom[i]), ",", HoursClock(endCs), ",", style, ",",
               name, ",0,0,", std::to_string(i % 2 == 0 ? kUpperMargin : kLowerMargin), ",,"});
    // The wipe waits for the first syllable; each syllable fills from left to right (\kf) up to
    // its note's end, and the rest until the next syllable is an empty \k of its own, so no wipe
    // runs through a rest.
    int64_t at = shownFrom[i];
    for (std::size_t s = 0; s < syllables.size(); ++s) {
      const int64_t from = std::max(at, Centiseconds(syllables[s].Seconds));
      const int64_t to = std::max(from, Centiseconds(ends[i][s]));
      if (from > at) {
        AppendAll(out, {"{\\k", std::to_string(from - at), "}"});
      }
      AppendAll(out, {"{\\kf", std::to_string(to - from), "}", DialogueText(syllables[s].Text)});
      at = to;
    }
    out += "\n";
  }
  return out;
}

}  // namespace cantorelle::exports
