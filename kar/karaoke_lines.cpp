// Karaoke lines from the lyric grid, the way a player builds them from the file's lyric texts.
#include "kar/karaoke_lines.h"

namespace cantorelle {
namespace {

// Declared from weakest to strongest: MakeKaraokeLines compares the values with >.
enum class Break { None, Line, Paragraph };

Break BreakOf(const std::string& text) {
  if (text.empty()) {
    return Break::None;
  }
  if (text.front() == '\\') {
    return Break::Paragraph;
  }
  return text.front() == '/' ? Break::Line : Break::None;
}

}  // namespace

// The pointers lead into Paragraphs, so they dangle once this object is destroyed or its vectors
// reallocate.
std::vector<const KaraokeLine*> KaraokeLines::AllLines() const {
  std::vector<const KaraokeLine*> lines;
  for (const KaraokeParagraph& paragraph : Paragraphs) {
    for (const KaraokeLine& line : paragraph.Lines) {
      lines.push_back(&line);
    }
  }
  return lines;
}

std::size_t KaraokeLines::SyllableCount() const {
  std::size_t count = 0;
  for (const KaraokeLine* line : AllLines()) {
    count += line->Syllables.size();
  }
  return count;
}

KaraokeLines MakeKaraokeLines(const std::vector<std::string>& lyrics) {
  KaraokeLines out;
  Break pending = Break::Paragraph;  // the first syllable opens the first paragraph
  for (std::size_t step = 0; step < lyrics.size(); ++step) {
    const std::string& text = lyrics[step];
    const Break mark = BreakOf(text);
    // A step holding only a marker shows nothing but leaves its break pending, and a weaker one
    // cannot replace it: "\" followed by "/la" opens a paragraph, not just a line.
    if (mark > pending) {
      pending = mark;
    }
    std::string shown = mark == Break::None ? text : text.substr(1);
    if (shown.empty()) {
      continue;
    }
    if (pending == Break::Paragraph) {
      out.Paragraphs.emplace_back();
    }
    // Neither back() here meets an empty vector: the first shown syllable arrives with Paragraph
    // pending, and a new paragraph gets its first line at once.
    KaraokeParagraph& paragraph = out.Paragraphs.back();
    if (pending != Break::None) {
      paragraph.Lines.emplace_back();
    }
    paragraph.Lines.back().Syllables.push_back({static_cast<int32_t>(step), std::move(shown)});
    pending = Break::None;
  }
  return out;
}

}  // namespace cantorelle
