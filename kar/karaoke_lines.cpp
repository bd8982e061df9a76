// Karaoke lines from the lyric grid, the way a player builds them from the file's lyric texts.
#include "kar/karaoke_lines.h"

#include <string_view>
#include <utility>

namespace cantorelle {
namespace {

enum class Break { None, Line, Paragraph };

Break BreakOf(std::string_view text) {
  if (text.empty()) {
    return Break::None;
  }
  if (text.front() == '\\') {
    return Break::Paragraph;
  }
  return text.front() == '/' ? Break::Line : Break::None;
}

}  // namespace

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

namespace {

// Adds one text of the song in order: its marker breaks the line or paragraph, the rest is a
// syllable when it shows anything.
class LineBuilder {
 public:
  void Add(int32_t step, std::string_view text, int64_t tick) {
    const Break mark = BreakOf(text);
    if (mark > pending_) {
      pending_ = mark;
    }
    std::string_view shown = mark == Break::None ? text : text.substr(1);
    if (shown.empty()) {
      return;
    }
    if (pending_ == Break::Paragraph) {
      out_.Paragraphs.emplace_back();
    }
    KaraokeParagraph& paragraph = out_.Paragraphs.back();
    if (pending_ != Break::None) {
      paragraph.Lines.emplace_back();
    }
    paragraph.Lines.back().Syllables.push_back({step, std::string(shown), tick});
    pending_ = Break::None;
  }
  KaraokeLines Take() { return std::move(out_); }

 private:
  KaraokeLines out_;
  Break pending_ = Break::Paragraph;  // the first syllable opens the first paragraph
};

}  // namespace

KaraokeLines MakeKaraokeLines(const std::vector<std::string>& lyrics) {
  LineBuilder lines;
  for (std::size_t step = 0; step < lyrics.size(); ++step) {
    lines.Add(static_cast<int32_t>(step), lyrics[step], -1);
  }
  return lines.Take();
}

KaraokeLines KaraokeLinesOf(std::span<const LyricEvent> events) {
  LineBuilder lines;
  for (const LyricEvent& event : events) {
    lines.Add(event.Step, event.Text, event.Tick);
  }
  return lines.Take();
}

}  // namespace cantorelle
