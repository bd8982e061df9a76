/*
 * Reads an UltraStar text file into notes for one or two parts and lays their syllables on the
 * steps of a song. ReadUltraStar drops the byte order mark, brings the text to UTF-8 and lets
 * Reader go through it line by line; headers, part lines and breaks set state that the notes
 * behind them take up, so line order matters. PlaceUltraStar then turns beats into seconds, ticks
 * and steps for every part before it touches the song, so that a failure leaves the song as it
 * was. After that it replaces the song's lyrics and singers.
 */
#include "songimport/ultrastar_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "model/lyric_events.h"
#include "model/singers.h"
#include "model/text_codec.h"

namespace cantorelle::songimport {
namespace {

using R = Result<UltraStarFile>;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Beats, lengths and pitches beyond these are no song's: a line holding them is damaged.
constexpr int64_t kMaxBeat = 100'000'000;
constexpr int32_t kMaxPitch = 128;
// Channels count from 0 in the low four bits of a status byte, so this is channel 10.
constexpr uint8_t kDrumChannel = 9;

std::string_view View(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The result is a view into the same characters and lives no longer than they do. Line feeds are
// not trimmed.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Changes ASCII letters only, so the bytes of other characters stay whole and every offset stays
// the same.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

// The encoding the text is in: UTF-8 when it is valid UTF-8, else the one its "#ENCODING:"
// header names when that is listed, else windows-1252.
std::string EncodingOf(std::string_view text) {
  // Plain ASCII is valid UTF-8 too, so for such a text the header is not looked at.
  if (IsValidUtf8(text)) {
    return "UTF-8";
  }
  // The header is looked for in the first 4096 bytes only, and its name is compared in capitals.
  const std::string upper = Upper(text.substr(0, std::min<std::size_t>(text.size(), 4096)));
  const std::size_t at = upper.find("#ENCODING:");
  if (at != std::string::npos) {
    std::string_view name = std::string_view(upper).substr(at + 10);
    name = name.substr(0, name.find_first_of("\r\n"));
    if (const auto listed = ListedEncoding(Trimmed(name))) {
      return std::string(*listed);
    }
  }
  return "windows-1252";
}

// Reads an integer at the front of text, after blank space, and moves past it.
std::optional<int64_t> TakeNumber(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  int64_t value = 0;
  // from_chars skips no blank space itself, hence the loop above; it takes a minus sign but no
  // plus sign.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || std::llabs(value) > kMaxBeat) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

std::optional<double> DecimalOf(std::string_view text) {
  std::string number(Trimmed(text));
  // A decimal comma is read as a point: "120,5" gives 120.5.
  std::replace(number.begin(), number.end(), ',', '.');
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole text must be the number, so "120 bpm" fails. from_chars also accepts "inf" and
  // "nan", which the last test turns away.
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The parts a "P" line selects ("P1", "P 2", "P3" both); nullopt for another line.
std::optional<std::vector<std::size_t>> PartsOf(std::string_view line) {
  std::string_view rest = Trimmed(line.substr(1));
  if (rest == "1") {
    return std::vector<std::size_t>{0};
  }
  if (rest == "2") {
    return std::vector<std::size_t>{1};
  }
  if (rest == "3") {
    return std::vector<std::size_t>{0, 1};
  }
  return std::nullopt;
}

// Holds the state of a single read: Finish moves the notes and the file out, so a Reader serves
// for one text. It keeps only a view of the path, which must outlive it.
class Reader {
 public:
  explicit Reader(std::string_view path) : path_(path) {}

  R Read(std::string_view text) {
    std::size_t lineNumber = 0;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      // A last line without a line feed is still read; the text is then empty and the loop ends.
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      // Counted before empty lines are skipped, so that the number in a message is the one an
      // editor shows.
      ++lineNumber;
      while (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
      }
      if (line.empty()) {
        continue;
      }
      // Only a lone E ends the song, and what follows it is not read. Another line that begins
      // with E goes on to ReadLine, which ignores it.
      if (line.front() == 'E' && Trimmed(line) == "E") {
        break;
      }
      if (auto failure = ReadLine(line, lineNumber)) {
        return R::Failure(std::string(path_) + ", line " + std::to_string(lineNumber) + ": " +
                          *failure);
      }
    }
    return Finish();
  }

 private:
  // A message when the line is damaged.
  std::optional<std::string> ReadLine(std::string_view line, std::size_t) {
    switch (line.front()) {
      case '#':
        Header(line.substr(1));
        return std::nullopt;
      case ':':
      case '*':
      case 'F':
      case 'R':
      case 'G':
        // The five kinds of note are read alike, and the kind is not kept.
        return Note(line.substr(1));
      case '-':
        return Break(line.substr(1));
      case 'P':
        if (const auto parts = PartsOf(line)) {
          // Stays in force for the notes and breaks that follow, until the next part line.
          current_ = *parts;
          duet_ = true;
          return std::nullopt;
        }
        return "\"" + std::string(Trimmed(line)) + "\" names no part (P1, P2 or P3).";
      default:
        // Lines of other kinds (comments some tools write) say nothing about the notes.
        return std::nullopt;
    }
  }

  void Header(std::string_view header) {
    // The first colon divides the line, so "#TITLE:A: B" has the value "A: B". When a header comes
    // twice, the later one counts.
    const std::size_t colon = header.find(':');
    if (colon == std::string_view::npos) {
      return;
    }
    const std::string key = Upper(Trimmed(header.substr(0, colon)));
    const std::string_view value = Trimmed(header.substr(colon + 1));
    if (key == "TITLE") {
      file_.Title = std::string(value);
    } else if (key == "ARTIST") {
      file_.Artist = std::string(value);
    } else if (key == "BPM") {
      // A value that is no number leaves this empty, and Finish then refuses the file; an
      // unreadable gap merely counts as 0.
      bpm_ = DecimalOf(value);
    } else if (key == "GAP") {
      gap_ = DecimalOf(value);
    } else if (key == "RELATIVE") {
      relative_ = Upper(value) == "YES";
    } else if (key == "P1" || key == "DUETSINGERP1") {
      names_[0] = std::string(value);
    } else if (key == "P2" || key == "DUETSINGERP2") {
      names_[1] = std::string(value);
    }
  }

  std::optional<std::string> Note(std::string_view rest) {
    const auto start = TakeNumber(rest);
    const auto length = TakeNumber(rest);
    const auto pitch = TakeNumber(rest);
    // A length of 0 is accepted, as are a negative start and a negative pitch.
    if (!start || !length || !pitch || *length < 0 || std::llabs(*pitch) > kMaxPitch) {
      return std::string("a note needs a start, a length and a pitch.");
    }
    // Rejects ": 0 4 60la", where the pitch runs into the text.
    if (!rest.empty() && !IsBlank(rest.front())) {
      return std::string("a note's pitch is followed by something that is not its syllable.");
    }
    if (!rest.empty()) {
      // Further spaces stay in the text: ": 0 4 60  la" leaves " la", and PlacePart reads the
      // space in front as the start of a word.
      rest.remove_prefix(1);  // the one space before the syllable
    }
    UltraStarNote note;
    note.Beat = *start + (relative_ ? origin_ : 0);
    note.Length = *length;
    note.Pitch = static_cast<int32_t>(*pitch);
    note.Text = std::string(rest);
    for (const std::size_t part : current_) {
      // Each part has its own flag, so a note sung by both can open a line in one part and not in
      // the other.
      note.LineStart = lineStart_[part];
      lineStart_[part] = false;
      parts_[part].push_back(note);
    }
    return std::nullopt;
  }

  std::optional<std::string> Break(std::string_view rest) {
    const auto first = TakeNumber(rest);
    if (!first) {
      return std::string("a line break needs its beat.");
    }
    const auto second = TakeNumber(rest);
    if (relative_) {
      // In a relative file beats count from the last break. With the origin at 100, "- 20 24"
      // moves it to 124, and a note at beat 0 then lies at 124; "- 20" alone would move it to 120.
      origin_ += second ? *second : *first;
    }
    for (const std::size_t part : current_) {
      lineStart_[part] = true;
    }
    return std::nullopt;
  }

  R Finish() {
    if (!bpm_ || *bpm_ <= 0) {
      return R::Failure(std::string(path_) +
                        " has no #BPM header greater than 0: it is not an UltraStar song.");
    }
    file_.Bpm = *bpm_;
    file_.GapMs = gap_.value_or(0.0);
    const std::size_t count = duet_ ? 2 : 1;
    for (std::size_t p = 0; p < count; ++p) {
      // A part without notes is left out, so an index into Parts is not the part's number: if only
      // P2 has notes, it becomes Parts[0], under its own name.
      if (!parts_[p].empty()) {
        file_.Parts.push_back(UltraStarPart{names_[p], std::move(parts_[p])});
      }
    }
    if (file_.Parts.empty()) {
      return R::Failure(std::string(path_) + " holds no notes.");
    }
    return std::move(file_);
  }

  std::string_view path_;
  UltraStarFile file_;
  std::optional<double> bpm_;
  std::optional<double> gap_;
  bool relative_ = false;
  bool duet_ = false;
  int64_t origin_ = 0;
  // Notes before the first part line, or in a file without one, go to the first part.
  std::vector<std::size_t> current_{0};
  std::array<std::vector<UltraStarNote>, 2> parts_;
  std::array<std::string, 2> names_;
  // The first note of each part opens a line without a break before it.
  std::array<bool, 2> lineStart_{true, true};
};

// The steps on which notes of each track start, outside channel 10: where a singer's
// syllables fall on the track that carries their melody.
std::vector<std::vector<int32_t>> NoteStartSteps(const Song& song) {
  std::vector<std::vector<int32_t>> steps(song.Tracks.size());
  for (std::size_t t = 0; t < song.Tracks.size(); ++t) {
    for (const NoteEvent& note : song.Tracks[t].Notes) {
      if ((note.Status & 0x0F) != kDrumChannel) {
        // Four steps to a quarter note, rounded down: at Division 480, tick 960 is step 8 and tick
        // 119 is step 0. The product is taken in 64 bits so that a late tick cannot overflow.
        steps[t].push_back(static_cast<int32_t>(int64_t{note.StartTick} * 4 / song.Division));
      }
    }
    std::sort(steps[t].begin(), steps[t].end());
    // TrackOfSteps searches these lists by halves, which needs them sorted; without duplicates, a
    // chord is one start.
    steps[t].erase(std::unique(steps[t].begin(), steps[t].end()), steps[t].end());
  }
  return steps;
}

// The track (1-based) not in taken on whose note starts most of the steps lie; 0 when none.
int32_t TrackOfSteps(const std::vector<std::vector<int32_t>>& starts,
                     const std::vector<int32_t>& steps, const std::vector<int32_t>& taken) {
  int32_t best = 0;
  int64_t bestHits = 0;
  for (std::size_t t = 0; t < starts.size(); ++t) {
    const auto number = static_cast<int32_t>(t + 1);
    if (std::find(taken.begin(), taken.end(), number) != taken.end()) {
      continue;
    }
    int64_t hits = 0;
    for (const int32_t step : steps) {
      hits += std::binary_search(starts[t].begin(), starts[t].end(), step) ? 1 : 0;
    }
    // On a tie the lower track keeps its place, and a track without a hit is not chosen. If the
    // steps are 0, 4 and 8, a track starting notes at all three beats one that starts them at 0
    // and 8.
    if (hits > bestHits) {
      bestHits = hits;
      best = number;
    }
  }
  return best;
}

// The map is ordered, so the steps come out ascending; a step is entered only with its first
// syllable, so no list is empty. LeftOut counts the syllables outside the song.
struct PlacedPart {
  std::map<int32_t, std::vector<TimedSyllable>> Steps;
  int64_t LeftOut = 0;
};

// The syllables of one part at their steps and ticks, with their markers and word spaces.
PlacedPart PlacePart(const UltraStarFile& file, const UltraStarPart& part, const TempoMap& tempo,
                     const Song& song) {
  PlacedPart placed;
  std::vector<UltraStarNote> notes = part.Notes;
  // Notes on the same beat keep the order of the file.
  std::stable_sort(notes.begin(), notes.end(),
                   [](const UltraStarNote& a, const UltraStarNote& b) { return a.Beat < b.Beat; });
  bool first = true;
  bool lineStart = false;
  bool wordStart = true;
  for (const UltraStarNote& note : notes) {
    // Carried over notes without a syllable: when a line opens with "~", the next real syllable
    // gets the line marker.
    lineStart = lineStart || note.LineStart;
    const std::string_view text = Trimmed(note.Text);
    if (text.empty() || text == "~") {
      continue;  // the syllable before held on (or a note without a syllable)
    }
    // A space on either side of the gap parts two words: "Hel", "lo ", "world" become "\Hel",
    // "lo", " world". Text is not empty here, since its trimmed form is not.
    wordStart = wordStart || IsBlank(note.Text.front());
    std::string syllable;
    if (first) {
      syllable = "\\";
    } else if (lineStart) {
      syllable = "/";
    } else if (wordStart) {
      syllable = " ";
    }
    syllable += text;
    wordStart = IsBlank(note.Text.back());
    // A beat is a quarter of a quarter note, 15 / Bpm seconds. With a gap of 2000 ms and Bpm 300,
    // beat 40 lies at 2 + 40 * 15 / 300 = 4 seconds.
    const double seconds = file.GapMs / 1000.0 + double(note.Beat) * 15.0 / file.Bpm;
    const double tick = tempo.TickAtSeconds(seconds);
    const double stepAt = tick * 4.0 / song.Division;
    // A time before the song's start is sent out of range here; rounding could otherwise bring a
    // small negative value to step 0.
    const int64_t step = seconds < 0 ? -1 : std::llround(stepAt);
    first = false;
    lineStart = false;
    if (step < 0 || step > song.Length) {
      ++placed.LeftOut;
      continue;
    }
    const int64_t from = StepStartTick(song.Division, step);
    const int64_t to = StepStartTick(song.Division, step + 1) - 1;
    // The step is the nearest one, so the tick may lie just before it. At Division 480, tick 110
    // rounds to step 1; if that starts at tick 120, the syllable is moved to 120.
    const auto at = static_cast<int32_t>(std::clamp<int64_t>(std::llround(tick), from, to));
    std::vector<TimedSyllable>& syllables = placed.Steps[static_cast<int32_t>(step)];
    // Within a step, ticks do not go back.
    const int32_t after = syllables.empty() ? at : std::max(at, syllables.back().Tick);
    syllables.push_back(TimedSyllable{after, std::move(syllable)});
  }
  return placed;
}

}  // namespace

// Only the first character that is not blank counts, so a file that passes may still fail in
// ReadUltraStar.
bool LooksLikeUltraStar(std::span<const uint8_t> bytes) {
  std::string_view text = View(bytes);
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  }
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r' || text.front() == '\n')) {
    text.remove_prefix(1);
  }
  return text.starts_with('#');
}

Result<UltraStarFile> ReadUltraStar(std::span<const uint8_t> bytes, std::string_view path) {
  std::string_view raw = View(bytes);
  if (raw.starts_with(kByteOrderMark)) {
    // Left in place, the mark would hide the "#" of the first line, and that header would be
    // passed over.
    raw.remove_prefix(kByteOrderMark.size());
  }
  const std::string encoding = EncodingOf(raw);
  const std::string text =
      encoding == "UTF-8"
          ? std::string(raw)
          : DecodeText(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()),
                encoding);
  Reader reader(path);
  auto file = reader.Read(text);
  if (file) {
    file->Encoding = encoding;
  }
  return file;
}

Result<std::vector<std::string>> PlaceUltraStar(const UltraStarFile& file, const TempoMap& tempo,
                                                Song& song, std::string_view path) {
  using P = Result<std::vector<std::string>>;
  // The division is a divisor further on, and the entries of Lyrics.Text are the song's steps.
  if (song.Division <= 0 || song.Lyrics.Text.empty()) {
    return P::Failure(std::string(path) + " cannot be put onto a song without steps.");
  }
  std::vector<PlacedPart> parts;
  int64_t placedCount = 0;
  for (const UltraStarPart& part : file.Parts) {
    parts.push_back(PlacePart(file, part, tempo, song));
    for (const auto& step : parts.back().Steps) {
      placedCount += static_cast<int64_t>(step.second.size());
    }
  }
  if (placedCount == 0) {
    return P::Failure(std::string(path) + " has no syllable within the song.");
  }
  // Empties every step but keeps their number.
  song.Lyrics.Text.assign(song.Lyrics.Text.size(), std::string());
  song.Lyrics.Timed.clear();
  song.Singers.clear();
  song.MoreLanes.clear();
  std::vector<std::string> remarks;
  // A duet's parts find their melody tracks by the note starts; a solo file needs none.
  std::vector<std::vector<int32_t>> starts;
  std::vector<int32_t> taken;
  if (parts.size() > 1) {
    starts = NoteStartSteps(song);
    // Must come before the loop, which takes the lane and the Singers entry of each part.
    SetSingerCount(song, static_cast<int32_t>(parts.size()));
  }
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const auto singer = static_cast<int32_t>(p);
    LyricGrid& lane = LaneOf(song, singer);
    std::vector<int32_t> steps;
    for (auto& [step, syllables] : parts[p].Steps) {
      steps.push_back(step);
      // Moves the syllables out; of the placed part only LeftOut is used after this.
      SetStepSyllables(lane, song.Division, step, std::move(syllables));
    }
    const std::string who =
        parts.size() > 1 ? "The part of singer " + std::to_string(p + 1) +
                               (file.Parts[p].Name.empty() ? "" : " (" + file.Parts[p].Name + ")")
                         : std::string("The song text");
    if (parts.size() > 1) {
      SingerPart& part = song.Singers[p];
      if (!file.Parts[p].Name.empty()) {
        part.Name = file.Parts[p].Name;
      }
      part.MelodyTrack = TrackOfSteps(starts, steps, taken);
      // Keeps two singers off the same track, the first part choosing first. A 0 in the list bars
      // nothing, as track numbers begin at 1.
      taken.push_back(part.MelodyTrack);
    }
    if (parts[p].LeftOut > 0) {
      remarks.push_back(who + " has " + std::to_string(parts[p].LeftOut) +
                        (parts[p].LeftOut == 1 ? " syllable" : " syllables") +
                        " outside the song: left out.");
    }
  }
  // Lines the song already fills are kept; the file's title and artist only fill empty ones.
  if (song.SongInfoLines[0].empty()) {
    song.SongInfoLines[0] = file.Title;
  }
  if (song.SongInfoLines[1].empty()) {
    song.SongInfoLines[1] = file.Artist;
  }
  return remarks;
}

}  // namespace cantorelle::songimport
