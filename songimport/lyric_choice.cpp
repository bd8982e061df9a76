#include "songimport/lyric_choice.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <string_view>

#include "kar/kar_texts.h"

namespace cantorelle::songimport {
namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr std::size_t kSongInfoLines = 3;
constexpr std::size_t kFileInfoLines = 2;
constexpr int64_t kMaxTick = std::numeric_limits<int32_t>::max();

std::string_view View(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The stronger of two markers: a new paragraph includes a new line.
char Stronger(char a, char b) {
  if (a == '\\' || b == '\\') {
    return '\\';
  }
  return a != 0 ? a : b;
}

char MarkerOf(uint8_t byte) {
  return byte == kLineFeed ? '\\' : '/';
}

bool IsBreak(char c) {
  return static_cast<uint8_t>(c) == kCarriageReturn || static_cast<uint8_t>(c) == kLineFeed;
}

// A record read as a syllable. In lyric events a carriage return is a new line and a line feed
// a new paragraph, at either end of the text or alone.
struct Piece {
  bool Information = false;  // begins with "@"
  char Before = 0;           // marker from breaks in front of the text
  char After = 0;            // marker from breaks behind it, for the next syllable
  std::string_view Text;     // the syllable without those breaks

  bool IsSyllable() const { return !Information && !Text.empty(); }
};

Piece Read(const TextRecord& record) {
  Piece piece;
  std::string_view text = View(record.Bytes);
  if (text.starts_with('@')) {
    piece.Information = true;
    piece.Text = text;
    return piece;
  }
  if (record.Type == kLyricEvent) {
    while (!text.empty() && IsBreak(text.front())) {
      piece.Before = Stronger(piece.Before, MarkerOf(static_cast<uint8_t>(text.front())));
      text.remove_prefix(1);
    }
    while (!text.empty() && IsBreak(text.back())) {
      piece.After = Stronger(piece.After, MarkerOf(static_cast<uint8_t>(text.back())));
      text.remove_suffix(1);
    }
  }
  piece.Text = text;
  return piece;
}

bool NamedWords(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\0')) {
    name.remove_prefix(1);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) {
    name.remove_suffix(1);
  }
  constexpr std::string_view kWords = "words";
  return name.size() == kWords.size() &&
         std::equal(name.begin(), name.end(), kWords.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// Takes the information lines of the records that `take` selects.
template <class Take>
void TakeInformation(std::span<const TextRecord> records, Take take, ImportedTexts& texts) {
  for (const TextRecord& record : records) {
    if (!take(record)) {
      continue;
    }
    const std::string_view text = View(record.Bytes);
    if (text.size() < 2 || text[0] != '@') {
      continue;
    }
    const std::string line(text.substr(2));
    const auto add = [&](std::vector<std::string>& lines, std::size_t limit) {
      if (lines.size() < limit && std::find(lines.begin(), lines.end(), line) == lines.end()) {
        lines.push_back(line);
      }
    };
    if (text[1] == 'T') {
      add(texts.SongInfo, kSongInfoLines);
    } else if (text[1] == 'I' && text.find(kar::kMarkerText) == std::string_view::npos) {
      add(texts.FileInfo, kFileInfoLines);
    }
  }
}

// The syllables of one track and event type.
struct SyllableGroup {
  int64_t Count = 0;
  int64_t Long = 0;  // longer than kShortSyllable bytes
  int64_t FirstTick = 0;
  bool SeveralTicks = false;
};

// Longer than this, a text reads as a sentence rather than a syllable or a word.
constexpr std::size_t kShortSyllable = 16;
// With this many texts spread over the song, they are lyrics even when most are long lines.
constexpr int64_t kManyTexts = 8;

bool LooksLikeSyllables(const SyllableGroup& group) {
  return group.SeveralTicks && (group.Count >= kManyTexts || group.Long * 2 <= group.Count);
}

// The syllables of the records that `chosen` selects on their steps; returns the number of
// steps that received two or more.
template <class Chosen>
int64_t PlaceSyllables(std::span<const TextRecord> records, Chosen chosen, int32_t division,
                       std::vector<RawStep>& steps) {
  int64_t joined = 0;
  char pending = 0;  // the marker that the breaks behind the last syllable left for the next
  for (const TextRecord& record : records) {
    if (!chosen(record)) {
      continue;
    }
    const Piece piece = Read(record);
    if (piece.Information) {
      continue;
    }
    pending = Stronger(pending, piece.Before);
    if (piece.Text.empty()) {
      pending = Stronger(pending, piece.After);
      continue;
    }
    RawSyllable syllable;
    std::string_view text = piece.Text;
    // A marker typed in the text is its first byte, which is never the second byte of a
    // double-byte character: it is taken from the raw bytes, before any decoding.
    if (text.front() == '/' || text.front() == '\\') {
      syllable.Marker = text.front();
      text.remove_prefix(1);
    } else {
      syllable.Marker = pending;
    }
    pending = piece.After;
    syllable.Bytes = std::string(text);
    syllable.Tick = static_cast<int32_t>(std::min<int64_t>(record.Tick, kMaxTick));
    const auto step = static_cast<int32_t>(record.Tick * 4 / division);
    if (!steps.empty() && steps.back().Step == step) {
      if (steps.back().Syllables.size() == 1) {
        ++joined;
      }
      steps.back().Syllables.push_back(std::move(syllable));
    } else {
      steps.push_back(RawStep{step, {}});
      steps.back().Syllables.push_back(std::move(syllable));
    }
  }
  return joined;
}

}  // namespace

LyricCounts CountLyrics(std::span<const TextRecord> records,
                        std::span<const std::string> trackNames, int64_t* comments) {
  std::map<std::pair<int32_t, uint8_t>, SyllableGroup> groups;
  for (const TextRecord& record : records) {
    const Piece piece = Read(record);
    if (!piece.IsSyllable()) {
      continue;
    }
    SyllableGroup& group = groups[{record.Track, record.Type}];
    if (group.Count == 0) {
      group.FirstTick = record.Tick;
    }
    group.SeveralTicks = group.SeveralTicks || record.Tick != group.FirstTick;
    group.Long += piece.Text.size() > kShortSyllable ? 1 : 0;
    ++group.Count;
  }
  LyricCounts counts;
  int64_t commentTexts = 0;
  for (const auto& [key, group] : groups) {
    const auto track = static_cast<std::size_t>(key.first);
    // The text events of a "Words" track, or of a singer's track this editor wrote, are lyrics
    // however few.
    const bool words = track < trackNames.size() &&
                       (NamedWords(trackNames[track]) || IsSingerTrackName(trackNames[track]));
    if (key.second == kTextEvent && !words && !LooksLikeSyllables(group)) {
      commentTexts += group.Count;
    } else {
      counts[key] = group.Count;
    }
  }
  if (comments != nullptr) {
    *comments = commentTexts;
  }
  return counts;
}

std::optional<LyricSource> ChooseLyrics(const LyricCounts& counts,
                                        std::span<const std::string> trackNames) {
  std::optional<LyricSource> best;
  const auto better = [](const LyricSource& a, const std::optional<LyricSource>& b) {
    if (!b || a.Syllables != b->Syllables) {
      return !b || a.Syllables > b->Syllables;
    }
    return a.Type == kTextEvent && b->Type != kTextEvent;  // a tie: text events win
  };
  for (const bool wordsOnly : {true, false}) {
    for (const auto& [key, count] : counts) {
      const auto track = static_cast<std::size_t>(key.first);
      const bool words = track < trackNames.size() && NamedWords(trackNames[track]);
      const LyricSource candidate{key.first, key.second, count};
      if ((words || !wordsOnly) && better(candidate, best)) {
        best = candidate;
      }
    }
    if (best) {
      return best;
    }
  }
  return std::nullopt;
}

PlacedTexts PlaceLyrics(std::span<const TextRecord> records, std::optional<LyricSource> source,
                        int32_t division) {
  PlacedTexts placed;
  ImportedTexts& texts = placed.Texts;
  const auto chosen = [&](const TextRecord& record) {
    return source && record.Track == source->Track && record.Type == source->Type;
  };
  TakeInformation(records, chosen, texts);
  TakeInformation(
      records, [&](const TextRecord& record) { return !chosen(record); }, texts);
  if (!source || division <= 0) {
    return placed;
  }
  placed.JoinedSteps = PlaceSyllables(records, chosen, division, texts.Steps);
  return placed;
}

namespace {

using GroupKey = std::pair<int32_t, uint8_t>;
using StepSet = std::vector<int64_t>;  // ascending, each once

// The share of a's steps that lie in b.
double Covered(const StepSet& a, const StepSet& b) {
  if (a.empty()) {
    return 1.0;
  }
  int64_t in = 0;
  for (const int64_t step : a) {
    in += std::binary_search(b.begin(), b.end(), step) ? 1 : 0;
  }
  return double(in) / double(a.size());
}

StepSet Union(const StepSet& a, const StepSet& b) {
  StepSet out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// Two sources hold the same syllables when nearly all of the steps of each are steps of the
// other: a few may differ where one tool joined what the other split.
constexpr double kSameSteps = 0.9;
// A singer of a duet sings at least this many syllables.
constexpr int64_t kSingerSyllables = 4;

}  // namespace

SingerSources ChooseSingers(std::span<const TextRecord> records,
                            std::span<const std::string> trackNames, const LyricCounts& counts,
                            int32_t division) {
  SingerSources sources;
  if (division <= 0) {
    return sources;
  }
  std::map<GroupKey, StepSet> steps;
  for (const TextRecord& record : records) {
    const GroupKey key{record.Track, record.Type};
    const auto count = counts.find(key);
    const auto track = static_cast<std::size_t>(record.Track);
    // A track this editor wrote for a singer is one however few syllables they sing.
    const bool singerTrack = track < trackNames.size() && IsSingerTrackName(trackNames[track]);
    if (count == counts.end() || (count->second < kSingerSyllables && !singerTrack) ||
        !Read(record).IsSyllable()) {
      continue;
    }
    // The records of one track come in the order of their ticks, which never go back: each
    // set grows ascending, a step once.
    StepSet& set = steps[key];
    const int64_t step = record.Tick * 4 / division;
    if (set.empty() || set.back() != step) {
      set.push_back(step);
    }
  }
  const auto stepsOf = [&](const GroupKey& key) -> const StepSet& { return steps.at(key); };
  const auto preferred = [&](const GroupKey& a, const GroupKey& b) {
    const auto words = [&](const GroupKey& k) {
      const auto track = static_cast<std::size_t>(k.first);
      return track < trackNames.size() && NamedWords(trackNames[track]);
    };
    if (words(a) != words(b)) {
      return words(a);
    }
    if (a.second != b.second) {
      return a.second == kTextEvent;
    }
    return a < b;
  };
  // Repeats: of two sources with the same steps, the one ChooseLyrics would rather take stays.
  std::vector<GroupKey> kept;
  std::vector<std::pair<GroupKey, GroupKey>> repeats;  // (repeat, the source it repeats)
  for (const auto& [key, set] : steps) {
    bool repeat = false;
    for (GroupKey& other : kept) {
      const StepSet& theirs = stepsOf(other);
      if (Covered(set, theirs) >= kSameSteps && Covered(theirs, set) >= kSameSteps) {
        if (preferred(key, other)) {
          repeats.emplace_back(other, key);
          other = key;
        } else {
          repeats.emplace_back(key, other);
        }
        repeat = true;
        break;
      }
    }
    if (!repeat) {
      kept.push_back(key);
    }
  }
  // Merges: a source whose steps are those of all the others together.
  std::vector<GroupKey> merges;
  if (kept.size() >= 3) {
    for (const GroupKey& key : kept) {
      const StepSet& mine = stepsOf(key);
      StepSet others;
      for (const GroupKey& other : kept) {
        if (other != key) {
          others = Union(others, stepsOf(other));
        }
      }
      if (Covered(mine, others) >= kSameSteps && Covered(others, mine) >= kSameSteps) {
        merges.push_back(key);
      }
    }
  }
  std::vector<GroupKey> singers;
  for (const GroupKey& key : kept) {
    if (std::find(merges.begin(), merges.end(), key) == merges.end()) {
      singers.push_back(key);
    }
  }
  // Each singer sings syllables of their own: a source lying within another is a part of it.
  // Each is judged against all of them as they were: erase_if moves the kept ones as it goes.
  const std::vector<GroupKey> candidates = singers;
  std::erase_if(singers, [&](const GroupKey& key) {
    const StepSet& mine = stepsOf(key);
    return std::any_of(candidates.begin(), candidates.end(), [&](const GroupKey& other) {
      const StepSet& theirs = stepsOf(other);
      return other != key && Covered(mine, theirs) >= kSameSteps && mine.size() <= theirs.size();
    });
  });
  if (singers.size() < 2) {
    return sources;
  }
  if (singers.size() > 4) {
    std::stable_sort(singers.begin(), singers.end(), [&](const GroupKey& a, const GroupKey& b) {
      return counts.at(a) > counts.at(b);
    });
    singers.resize(4);
  }
  std::sort(singers.begin(), singers.end());
  const auto source = [&](const GroupKey& key) {
    return LyricSource{key.first, key.second, counts.at(key)};
  };
  for (const GroupKey& key : singers) {
    sources.Singers.push_back(source(key));
    sources.Taken.push_back(source(key));
  }
  for (const GroupKey& key : merges) {
    sources.Taken.push_back(source(key));
  }
  for (const auto& entry : repeats) {
    const GroupKey& repeat = entry.first;
    const GroupKey& of = entry.second;
    const bool ofTaken = std::any_of(
        sources.Taken.begin(), sources.Taken.end(),
        [&](const LyricSource& s) { return s.Track == of.first && s.Type == of.second; });
    if (ofTaken) {
      sources.Taken.push_back(source(repeat));
    }
  }
  return sources;
}

namespace {

// Where the name begins in a name this editor gives a singer's track ("Singer N: NAME");
// nullopt for another name.
std::optional<std::size_t> SingerNameStart(std::string_view trackName) {
  constexpr std::string_view kPrefix = "Singer ";
  if (!trackName.starts_with(kPrefix)) {
    return std::nullopt;
  }
  const std::size_t colon = trackName.find(": ");
  if (colon == std::string_view::npos || colon <= kPrefix.size() ||
      !std::all_of(trackName.begin() + kPrefix.size(),
                   trackName.begin() + static_cast<std::ptrdiff_t>(colon),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return colon + 2;
}

}  // namespace

bool IsSingerTrackName(std::string_view trackName) {
  return SingerNameStart(trackName).has_value();
}

std::string SingerNameOf(std::string_view trackName) {
  while (!trackName.empty() && (trackName.back() == ' ' || trackName.back() == '\0')) {
    trackName.remove_suffix(1);
  }
  if (const auto start = SingerNameStart(trackName)) {
    trackName.remove_prefix(*start);
  }
  return std::string(trackName);
}

std::vector<RawStep> PlaceSinger(std::span<const TextRecord> records, const LyricSource& source,
                                 int32_t division) {
  std::vector<RawStep> steps;
  if (division > 0) {
    PlaceSyllables(
        records,
        [&](const TextRecord& record) {
          return record.Track == source.Track && record.Type == source.Type;
        },
        division, steps);
  }
  return steps;
}

}  // namespace cantorelle::songimport
