#include "exports/ultrastar_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "exports/export_text.h"
#include "exports/syllable_ends.h"
#include "exports/timed_lines.h"
#include "model/singers.h"

namespace cantorelle::exports {
namespace {

// One output line, with Start and Length in beats. Pitch stays 0 when no melody note sounds.
struct Note {
  bool Sounding = false;
  int Pitch = 0;
  int64_t Start = 0;
  int64_t Length = 1;
  std::string Text;
};

// The file's BPM as written (two decimals at most) and read back by a player.
std::string BpmText(double bpm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", bpm);
  std::string out = text;
  // The point written by "%.2f" stops this loop, so "100.00" becomes "100" and not "1".
  while (out.back() == '0') {
    out.pop_back();
  }
  if (out.back() == '.') {
    out.pop_back();
  }
  return out;
}

// Compares tempo values rather than counting changes, so a repeated tempo still counts as single.
bool SingleTempo(const TempoMap& tempo) {
  const auto& changes = tempo.Changes();
  return std::all_of(changes.begin(), changes.end(), [&](const TempoChange& c) {
    return c.MicrosPerQuarter == changes.front().MicrosPerQuarter;
  });
}

double FastestBpm(const TempoMap& tempo) {
  // Fewer microseconds per quarter mean a faster tempo: 500000 gives 120 BPM. The map must hold at
  // least one change.
  uint32_t fastest = tempo.Changes().front().MicrosPerQuarter;
  for (const TempoChange& change : tempo.Changes()) {
    fastest = std::min(fastest, change.MicrosPerQuarter);
  }
  return 60e6 / fastest;
}

struct Clock {
  std::string Bpm;
  double BeatSeconds = 0;
  int64_t GapMs = 0;

  int64_t BeatAt(double seconds) const {
    // Measures from the rounded gap that the file states. With a gap of 2000 ms and beats of 0.125
    // s, 2.5 s is beat 4.
    return std::llround((seconds - double(GapMs) / 1000.0) / BeatSeconds);
  }
};

Clock MakeClock(double bpm, double firstSeconds) {
  Clock clock;
  clock.Bpm = BpmText(bpm);
  // Uses the BPM as written, not the exact one: 98.3607 is written "98.36", and beats of any other
  // length would drift from the player's clock over the song.
  clock.BeatSeconds = 15.0 / std::strtod(clock.Bpm.c_str(), nullptr);
  clock.GapMs = std::llround(firstSeconds * 1000.0);
  return clock;
}

// One singer's part: their lines, alone in a plain file.
struct Part {
  int32_t Singer = 0;
  std::vector<TimedLine> Lines;
};

bool BeatsIncrease(const std::vector<TimedLine>& lines, const Clock& clock) {
  std::optional<int64_t> last;
  for (const TimedLine& line : lines) {
    for (const TimedSyllable& syllable : line.Syllables) {
      const int64_t beat = clock.BeatAt(syllable.Seconds);
      // Equal beats fail too, and the comparison runs on across line ends.
      if (last && beat <= *last) {
        return false;
      }
      last = beat;
    }
  }
  return true;
}

// The clock of every part: beat 0 at the first syllable of any of them, and within each part no
// two syllables on one beat.
Clock ChooseClock(const std::vector<Part>& parts, const TempoMap& tempo) {
  double first = parts.front().Lines.front().Syllables.front().Seconds;
  for (const Part& part : parts) {
    first = std::min(first, part.Lines.front().Syllables.front().Seconds);
  }
  const double base = 60e6 / tempo.Changes().front().MicrosPerQuarter;
  if (SingleTempo(tempo)) {
    return MakeClock(base, first);
  }
  const auto increase = [&parts](const Clock& clock) {
    return std::all_of(parts.begin(), parts.end(),
                       [&](const Part& part) { return BeatsIncrease(part.Lines, clock); });
  };
  double bpm = FastestBpm(tempo);
  Clock clock = MakeClock(bpm, first);
  for (int i = 0; i < 6 && !increase(clock); ++i) {
    bpm *= 2;
    clock = MakeClock(bpm, first);
  }
  return clock;
}

std::vector<std::vector<Note>> PlaceNotes(const std::vector<TimedLine>& lines,
                                          const std::vector<std::vector<double>>& ends,
                                          const Clock& clock, const MelodyNotes& melody) {
  std::vector<std::vector<Note>> out;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::vector<Note>& notes = out.emplace_back();
    for (std::size_t s = 0; s < lines[l].Syllables.size(); ++s) {
      const TimedSyllable& syllable = lines[l].Syllables[s];
      Note note;
      note.Text = syllable.Text;
      note.Start = clock.BeatAt(syllable.Seconds);
      if (const NoteEvent* sounding = melody.SoundingAt(syllable.Step)) {
        note.Sounding = true;
        note.Pitch = int{sounding->Pitch} - 60;
      }
      note.Length = std::max<int64_t>(1, clock.BeatAt(ends[l][s]) - note.Start);
      notes.push_back(std::move(note));
    }
  }
  return out;
}

// Players join a line's syllables as written and take a space for the end of a word: a word
// ends where the lyrics put a space (after a syllable, or before the next one) and at the line's
// end; its last syllable then ends with one space, and no syllable begins with one.
void MoveWordSpaces(std::vector<Note>& notes) {
  for (std::size_t i = 0; i < notes.size(); ++i) {
    std::string& text = notes[i].Text;
    const bool wordEnds =
        i + 1 == notes.size() || text.ends_with(' ') || notes[i + 1].Text.starts_with(' ');
    if (i > 0) {
      text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                     : text.find_first_not_of(' '));
    }
    while (text.ends_with(' ')) {
      text.pop_back();
    }
    if (wordEnds) {
      text += ' ';
    }
  }
}

// The file's name without its folder and extension, for a title the song does not state.
std::string FileTitle(const Song& song) {
  std::string path = song.SavePath.empty() ? song.SourcePath : song.SavePath;
  path.erase(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (const auto dot = path.rfind('.'); dot != std::string::npos && dot > 0) {
    path.resize(dot);
  }
  return OneLine(path);
}

// The notes and line breaks of one part.
void WritePart(std::string& out, const Song& song, const TempoMap& tempo, const Part& part,
               const SingerMelodies& melodies, const Clock& clock) {
  const int32_t track = melodies.Of(song, part.Singer);
  const MelodyNotes melody(track == 0 ? nullptr : &song.Tracks[static_cast<std::size_t>(track - 1)],
                           tempo);
  const auto ends = SyllableEnds(part.Lines, song, tempo, melodies);
  bool firstLine = true;
  int64_t lastEnd = 0;
  for (std::vector<Note>& notes : PlaceNotes(part.Lines, ends, clock, melody)) {
    MoveWordSpaces(notes);
    // The break lies after the last note's end (never inside a sung note) and no later than the
    // next line's first note.
    if (!firstLine) {
      AppendAll(out, {"- ", std::to_string(std::min(lastEnd, notes.front().Start)), "\n"});
    }
    firstLine = false;
    for (const Note& note : notes) {
      AppendAll(out, {note.Sounding ? ": " : "F ", std::to_string(note.Start), " ",
                      std::to_string(note.Length), " ", std::to_string(note.Pitch), " ", note.Text,
                      "\n"});
      lastEnd = note.Start + note.Length;
    }
  }
}

// The parts of the file: the one singer asked for, or every singer with lyrics.
Result<std::vector<Part>> PartsOf(const Song& song, const TempoMap& tempo,
                                  std::optional<int32_t> singer) {
  using R = Result<std::vector<Part>>;
  if (singer || SingerCount(song) < 2) {
    const int32_t only = singer.value_or(0);
    Result<std::vector<TimedLine>> lines =
        singer ? SingerTimedLinesOf(song, tempo, only) : TimedLinesOf(song, tempo);
    if (!lines) {
      return R::Failure(lines.Message());
    }
    return std::vector<Part>{{only, std::move(lines.Value())}};
  }
  std::vector<Part> parts;
  for (int32_t i = 0; i < SingerCount(song); ++i) {
    if (Result<std::vector<TimedLine>> lines = SingerTimedLinesOf(song, tempo, i)) {
      parts.push_back({i, std::move(lines.Value())});
    }
  }
  if (parts.empty()) {
    return R::Failure("The song has no lyrics to export.");
  }
  return parts;
}

}  // namespace

Result<std::string> ExportUltraStar(const Song& song, const TempoMap& tempo,
                                    const SingerMelodies& melodies, std::string_view audioFileName,
                                    std::optional<int32_t> singer) {
  for (int32_t i = 0; i < SingerCount(song); ++i) {
    const int32_t melodyTrack = melodies.Of(song, i);
    if (melodyTrack < 0 || melodyTrack > static_cast<int32_t>(song.Tracks.size())) {
      std::string message = "The song has no track ";
      AppendAll(message, {std::to_string(melodyTrack), " to take the melody from."});
      return Result<std::string>::Failure(message);
    }
  }
  Result<std::vector<Part>> parts = PartsOf(song, tempo, singer);
  if (!parts) {
    return Result<std::string>::Failure(parts.Message());
  }
  const Clock clock = ChooseClock(parts.Value(), tempo);

  std::string title = InfoLine(song, 0);
  if (title.empty()) {
    title = FileTitle(song);
  }
  std::string artist = InfoLine(song, 1);
  const std::string audio = OneLine(audioFileName);
  // Version 1.0.0 names the audio #AUDIO; older players read #MP3: both are written.
  std::string out;
  AppendAll(out, {"#VERSION:1.0.0\n#TITLE:", title.empty() ? "Unknown" : title, "\n#ARTIST:",
                  artist.empty() ? "Unknown" : artist, "\n#MP3:", audio, "\n#AUDIO:", audio,
                  "\n#BPM:", clock.Bpm, "\n#GAP:", std::to_string(clock.GapMs), "\n"});
  const bool duet = parts->size() > 1;
  if (duet) {
    for (std::size_t p = 0; p < parts->size(); ++p) {
      AppendAll(out, {"#P", std::to_string(p + 1), ":",
                      OneLine(SingerOf(song, parts.Value()[p].Singer).Name), "\n"});
    }
  }
  for (std::size_t p = 0; p < parts->size(); ++p) {
    if (duet) {
      AppendAll(out, {"P", std::to_string(p + 1), "\n"});
    }
    WritePart(out, song, tempo, parts.Value()[p], melodies, clock);
  }
  out += "E\n";
  return out;
}

}  // namespace cantorelle::exports
