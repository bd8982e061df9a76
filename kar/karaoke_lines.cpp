// Karaoke lines from the lyric grid, the way a player builds them from the file's lyric texts.
#include "kar/karaoke_lines.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "model/singers.h"

namespace cantorelle {
namespace {

// Declared from weakest to strongest: MakeKaraokeLines compares the values with >.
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

namespace {

// A line of one lane on its way into the joined lines.
struct LaneLine {
  KaraokeLine Line;
  bool StartsParagraph = false;
  int32_t First = 0;
  int32_t Last = 0;
};

// Every lane's lines in time order (the first singer's first where two begin together), a line
// that several lanes hold once with all their singers.
std::vector<LaneLine> LinesInTime(std::vector<KaraokeLines>& lanes) {
  std::vector<LaneLine> all;
  for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
    for (KaraokeParagraph& paragraph : lanes[lane].Paragraphs) {
      // A lane's first line opens its first paragraph whatever its text: only the markers
      // after it begin paragraphs of the joined lines.
      bool first = &paragraph != &lanes[lane].Paragraphs.front();
      for (KaraokeLine& line : paragraph.Lines) {
        line.Singers = uint32_t{1} << lane;
        const int32_t firstStep = FirstStep(line);
        const int32_t lastStep = LastStep(line);
        all.push_back({std::move(line), first, firstStep, lastStep});
        first = false;
      }
    }
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const LaneLine& a, const LaneLine& b) { return a.First < b.First; });
  std::vector<LaneLine> joined;
  for (LaneLine& line : all) {
    // Only the lines that begin on the same step can be one sung together.
    LaneLine* same = nullptr;
    for (auto it = joined.rbegin(); it != joined.rend() && it->First == line.First; ++it) {
      if ((it->Line.Singers & line.Line.Singers) == 0 &&
          it->Line.Syllables == line.Line.Syllables) {
        same = &*it;
        break;
      }
    }
    if (same != nullptr) {
      same->Line.Singers |= line.Line.Singers;
      same->StartsParagraph = same->StartsParagraph || line.StartsParagraph;
      continue;
    }
    joined.push_back(std::move(line));
  }
  return joined;
}

}  // namespace

std::vector<KaraokeLane> SongLanes(const Song& song) {
  std::vector<KaraokeLane> lanes;
  for (int32_t i = 0; i < SingerCount(song); ++i) {
    lanes.push_back({&LaneOf(song, i).Text, SingerOf(song, i).Colour});
  }
  return lanes;
}

KaraokeLines MakeSingerLines(const std::vector<KaraokeLane>& lanes) {
  std::vector<KaraokeLines> lines;
  std::vector<uint32_t> colours;
  for (const KaraokeLane& lane : lanes) {
    lines.push_back(MakeKaraokeLines(*lane.Texts));
    colours.push_back(lane.Colour);
  }
  return JoinSingerLines(std::move(lines), std::move(colours));
}

int32_t FirstSinger(uint32_t singers) {
  for (int32_t i = 0; i < 32; ++i) {
    if ((singers >> i) & 1u) {
      return i;
    }
  }
  return 0;
}

bool SungTogether(uint32_t singers) {
  return (singers & (singers - 1)) != 0;
}

int32_t FirstStep(const KaraokeLine& line) {
  return line.Syllables.front().Step;
}

int32_t LastStep(const KaraokeLine& line) {
  return line.Syllables.back().Step;
}

std::optional<uint32_t> LineColour(const KaraokeLines& lines, const KaraokeLine& line) {
  if (lines.SingerColours.empty()) {
    return std::nullopt;
  }
  if (SungTogether(line.Singers)) {
    return kTogetherColour;
  }
  const auto singer = static_cast<std::size_t>(FirstSinger(line.Singers));
  return singer < lines.SingerColours.size() ? lines.SingerColours[singer] : kTogetherColour;
}

KaraokeLines JoinSingerLines(std::vector<KaraokeLines> lanes, std::vector<uint32_t> colours) {
  if (lanes.size() == 1) {
    return std::move(lanes.front());
  }
  KaraokeLines out;
  out.SingerColours = std::move(colours);
  std::vector<LaneLine> lines = LinesInTime(lanes);
  for (std::size_t from = 0; from < lines.size();) {
    // A group: lines each beginning before (or on) the last step of the ones before it.
    std::size_t to = from + 1;
    int32_t last = lines[from].Last;
    while (to < lines.size() && lines[to].First <= last) {
      last = std::max(last, lines[to].Last);
      ++to;
    }
    if (out.Paragraphs.empty() || lines[from].StartsParagraph) {
      out.Paragraphs.emplace_back();
    }
    std::stable_sort(lines.begin() + std::ptrdiff_t(from), lines.begin() + std::ptrdiff_t(to),
                     [](const LaneLine& a, const LaneLine& b) {
                       return FirstSinger(a.Line.Singers) < FirstSinger(b.Line.Singers);
                     });
    for (std::size_t i = from; i < to; ++i) {
      out.Paragraphs.back().Lines.push_back(std::move(lines[i].Line));
    }
    from = to;
  }
  return out;
}

}  // namespace cantorelle
