#include "kar/karaoke_preview_state.h"

#include <algorithm>

namespace cantorelle {
namespace {

// A syllable of the song by its place: paragraph, line and syllable index.
struct Place {
  std::size_t Paragraph = 0;
  std::size_t Line = 0;
  std::size_t Syllable = 0;
};

// The place of the last syllable at or before a step, or none before the first syllable.
bool LastAtOrBefore(const KaraokeLines& lines, double step, Place& place) {
  bool found = false;
  for (std::size_t p = 0; p < lines.Paragraphs.size(); ++p) {
    const auto& paragraph = lines.Paragraphs[p];
    if (double(paragraph.Lines.front().Syllables.front().Step) > step) {
      break;
    }
    for (std::size_t l = 0; l < paragraph.Lines.size(); ++l) {
      const auto& syllables = paragraph.Lines[l].Syllables;
      if (double(syllables.front().Step) > step) {
        break;
      }
      const auto after =
          std::upper_bound(syllables.begin(), syllables.end(), step,
                           [](double s, const KaraokeSyllable& syl) { return s < syl.Step; });
      place = {p, l, static_cast<std::size_t>(after - syllables.begin()) - 1};
      found = true;
    }
  }
  return found;
}

const KaraokeSyllable& SyllableAt(const KaraokeLines& lines, const Place& place) {
  return lines.Paragraphs[place.Paragraph].Lines[place.Line].Syllables[place.Syllable];
}

// The step of the syllable after a place, or none at the end of the song.
bool NextStep(const KaraokeLines& lines, const Place& place, int32_t& step) {
  const auto& paragraph = lines.Paragraphs[place.Paragraph];
  const auto& line = paragraph.Lines[place.Line];
  if (place.Syllable + 1 < line.Syllables.size()) {
    step = line.Syllables[place.Syllable + 1].Step;
  } else if (place.Line + 1 < paragraph.Lines.size()) {
    step = paragraph.Lines[place.Line + 1].Syllables.front().Step;
  } else if (place.Paragraph + 1 < lines.Paragraphs.size()) {
    step = lines.Paragraphs[place.Paragraph + 1].Lines.front().Syllables.front().Step;
  } else {
    return false;
  }
  return true;
}

PreviewLine Shown(const KaraokeLine& line, double sung = 0) {
  PreviewLine out;
  for (const KaraokeSyllable& syllable : line.Syllables) {
    out.Syllables.push_back({syllable.Text, sung, false});
  }
  return out;
}

KaraokePreviewState Stopped(const KaraokeLines& lines, const std::string& title, int32_t cursor) {
  KaraokePreviewState state;
  Place place;
  if (!LastAtOrBefore(lines, double(cursor), place)) {
    state.Title = title;
    state.Lines.push_back(Shown(lines.Paragraphs.front().Lines.front()));
    return state;
  }
  state.Paragraph = place.Paragraph;
  const KaraokeLine& line = lines.Paragraphs[place.Paragraph].Lines[place.Line];
  PreviewLine shown = Shown(line);
  if (line.Syllables[place.Syllable].Step == cursor) {
    shown.Syllables[place.Syllable].Marked = true;
  }
  state.Lines.push_back(std::move(shown));
  return state;
}

KaraokePreviewState Playing(const KaraokeLines& lines, const TempoMap& tempo,
                            const std::string& title, double step) {
  KaraokePreviewState state;
  Place place;
  if (!LastAtOrBefore(lines, step, place)) {
    state.Title = title;
    for (const KaraokeLine& line : lines.Paragraphs.front().Lines) {
      state.Lines.push_back(Shown(line));
    }
    return state;
  }
  const KaraokeSyllable& current = SyllableAt(lines, place);
  int32_t next = current.Step + kLastSyllableSteps;
  const bool hasNext = NextStep(lines, place, next);
  const double from = tempo.SecondsAtStep(current.Step);
  const double to = tempo.SecondsAtStep(next);
  const double now = tempo.SecondsAtPosition(step);
  const double fill = to > from ? std::clamp((now - from) / (to - from), 0.0, 1.0) : 1.0;

  const KaraokeParagraph& paragraph = lines.Paragraphs[place.Paragraph];
  state.Paragraph = place.Paragraph;
  for (std::size_t l = 0; l < paragraph.Lines.size(); ++l) {
    PreviewLine shown = Shown(paragraph.Lines[l], l < place.Line ? 1.0 : 0.0);
    if (l == place.Line) {
      for (std::size_t s = 0; s < place.Syllable; ++s) {
        shown.Syllables[s].Sung = 1.0;
      }
      shown.Syllables[place.Syllable].Sung = fill;
    }
    state.Lines.push_back(std::move(shown));
  }
  const bool lastOfParagraph = place.Line + 1 == paragraph.Lines.size() &&
                               place.Syllable + 1 == paragraph.Lines.back().Syllables.size();
  if (lastOfParagraph && hasNext) {
    PreviewLine ahead = Shown(lines.Paragraphs[place.Paragraph + 1].Lines.front());
    ahead.Dimmed = true;
    state.Lines.push_back(std::move(ahead));
  }
  return state;
}

}  // namespace

PreviewPosition PlayingPositionAt(const TempoMap& tempo, double seconds) {
  const double tick = tempo.TickAtSeconds(seconds) + 1e-9;
  // StepTick rounds a step's start to a whole tick: start from the step the tick lies in by the
  // division and move to the step whose first tick is the last at or before it.
  int32_t step = tempo.StepAtSeconds(seconds);
  while (step > 0 && double(tempo.StepTick(step)) > tick) {
    --step;
  }
  while (step < 2147483646 && double(tempo.StepTick(step + 1)) <= tick) {
    ++step;
  }
  const double from = double(tempo.StepTick(step));
  const double to = double(tempo.StepTick(step + 1));
  const double fraction = to > from ? std::clamp((tick - from) / (to - from), 0.0, 1.0) : 0.0;
  return PreviewPosition{true, double(step) + fraction, 0};
}

KaraokePreviewState MakePreviewState(const KaraokeLines& lines, const TempoMap& tempo,
                                     const std::string& title, const PreviewPosition& position) {
  if (lines.Empty()) {
    KaraokePreviewState state;
    state.Title = title;
    return state;
  }
  return position.Playing ? Playing(lines, tempo, title, position.Step)
                          : Stopped(lines, title, position.CursorStep);
}

}  // namespace cantorelle
