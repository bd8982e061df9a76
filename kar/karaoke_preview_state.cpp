#include "kar/karaoke_preview_state.h"

#include <algorithm>

namespace cantorelle {
namespace {

// A paragraph's lines are in time order, except that lines of different singers sung at once
// are in singer order: its first and last syllables may lie in any of them.
int32_t ParagraphFirst(const KaraokeParagraph& paragraph) {
  int32_t first = FirstStep(paragraph.Lines.front());
  for (const KaraokeLine& line : paragraph.Lines) {
    first = std::min(first, FirstStep(line));
  }
  return first;
}

int32_t ParagraphLast(const KaraokeParagraph& paragraph) {
  int32_t last = LastStep(paragraph.Lines.front());
  for (const KaraokeLine& line : paragraph.Lines) {
    last = std::max(last, LastStep(line));
  }
  return last;
}

// The paragraph showing at a step: the last one begun at or before it; false before the first.
bool ParagraphAt(const KaraokeLines& lines, double step, std::size_t& paragraph) {
  bool found = false;
  for (std::size_t p = 0; p < lines.Paragraphs.size(); ++p) {
    if (double(ParagraphFirst(lines.Paragraphs[p])) > step) {
      break;
    }
    paragraph = p;
    found = true;
  }
  return found;
}

// The step of the next syllable the singers of a line sing after its syllable s: the line's
// next one, or the first of the next line one of them sings (a singer's lines are in time
// order); false at the end of their song.
bool NextStep(const KaraokeLines& lines, std::size_t p, std::size_t l, std::size_t s,
              int32_t& step) {
  const KaraokeLine& line = lines.Paragraphs[p].Lines[l];
  if (s + 1 < line.Syllables.size()) {
    step = line.Syllables[s + 1].Step;
    return true;
  }
  for (std::size_t q = p, m = l + 1; q < lines.Paragraphs.size(); ++q, m = 0) {
    for (const auto& paragraph = lines.Paragraphs[q]; m < paragraph.Lines.size(); ++m) {
      if ((paragraph.Lines[m].Singers & line.Singers) != 0) {
        step = FirstStep(paragraph.Lines[m]);
        return true;
      }
    }
  }
  return false;
}

PreviewLine Shown(const KaraokeLines& lines, const KaraokeLine& line) {
  PreviewLine out;
  for (const KaraokeSyllable& syllable : line.Syllables) {
    out.Syllables.push_back({syllable.Text, 0.0, false});
  }
  out.Colour = LineColour(lines, line);
  return out;
}

bool Overlap(const KaraokeLine& a, const KaraokeLine& b) {
  return FirstStep(a) <= LastStep(b) && FirstStep(b) <= LastStep(a);
}

KaraokePreviewState Stopped(const KaraokeLines& lines, const std::string& title, int32_t cursor) {
  KaraokePreviewState state;
  std::size_t p = 0;
  if (!ParagraphAt(lines, double(cursor), p)) {
    state.Title = title;
    state.Lines.push_back(Shown(lines, lines.Paragraphs.front().Lines.front()));
    return state;
  }
  // The line of the last syllable at or before the cursor (the first singer's of those on one
  // step), with the lines sung at the same time.
  const KaraokeParagraph& paragraph = lines.Paragraphs[p];
  std::size_t at = 0;
  int32_t latest = -1;
  for (std::size_t l = 0; l < paragraph.Lines.size(); ++l) {
    for (const KaraokeSyllable& syllable : paragraph.Lines[l].Syllables) {
      if (syllable.Step <= cursor && syllable.Step > latest) {
        latest = syllable.Step;
        at = l;
      }
    }
  }
  state.Paragraph = p;
  for (std::size_t l = 0; l < paragraph.Lines.size(); ++l) {
    const KaraokeLine& line = paragraph.Lines[l];
    if (l != at && !Overlap(line, paragraph.Lines[at])) {
      continue;
    }
    PreviewLine shown = Shown(lines, line);
    for (std::size_t s = 0; s < line.Syllables.size(); ++s) {
      shown.Syllables[s].Marked = line.Syllables[s].Step == cursor;
    }
    state.Lines.push_back(std::move(shown));
  }
  return state;
}

KaraokePreviewState Playing(const KaraokeLines& lines, const TempoMap& tempo,
                            const std::string& title, double step) {
  KaraokePreviewState state;
  std::size_t p = 0;
  if (!ParagraphAt(lines, step, p)) {
    state.Title = title;
    for (const KaraokeLine& line : lines.Paragraphs.front().Lines) {
      state.Lines.push_back(Shown(lines, line));
    }
    return state;
  }
  // Each syllable begun fills from its start to the next one its singers sing (the song's last
  // over a quarter note); one whose next has begun is sung.
  const double now = tempo.SecondsAtPosition(step);
  const KaraokeParagraph& paragraph = lines.Paragraphs[p];
  state.Paragraph = p;
  for (std::size_t l = 0; l < paragraph.Lines.size(); ++l) {
    const KaraokeLine& line = paragraph.Lines[l];
    PreviewLine shown = Shown(lines, line);
    for (std::size_t s = 0; s < line.Syllables.size(); ++s) {
      const int32_t start = line.Syllables[s].Step;
      if (double(start) > step) {
        break;
      }
      int32_t next = start + kLastSyllableSteps;
      const bool hasNext = NextStep(lines, p, l, s, next);
      if (hasNext && double(next) <= step) {
        shown.Syllables[s].Sung = 1.0;
        continue;
      }
      const double from = tempo.SecondsAtStep(start);
      const double to = tempo.SecondsAtStep(next);
      shown.Syllables[s].Sung = to > from ? std::clamp((now - from) / (to - from), 0.0, 1.0) : 1.0;
    }
    state.Lines.push_back(std::move(shown));
  }
  if (double(ParagraphLast(paragraph)) <= step && p + 1 < lines.Paragraphs.size()) {
    PreviewLine ahead = Shown(lines, lines.Paragraphs[p + 1].Lines.front());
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
  // Stopped and Playing read the first paragraph unchecked, so an empty song must end here.
  if (lines.Empty()) {
    KaraokePreviewState state;
    state.Title = title;
    return state;
  }
  return position.Playing ? Playing(lines, tempo, title, position.Step)
                          : Stopped(lines, title, position.CursorStep);
}

}  // namespace cantorelle
