/*
 * Writes the lyrics as an UltraStar song, pairing each syllable with the melody note that sounds
 * at its step. ExportUltraStar gets the timed lines, ChooseClock fixes the BPM and gap, and
 * PlaceNotes turns seconds into beats on that clock. The header and the notes must share one
 * Clock, since a player recovers the times from the written BPM and gap.
 */
#include "exports/ultrastar_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "exports/export_text.h"
#include "exports/timed_lines.h"

namespace cantorelle::exports {
namespace {

constexpr int32_t kFreeSyllableSteps = 4;

// The melody note that sounds at a step: the latest note that begins in the step or earlier and
// either begins in the step or still holds when the step begins.
class MelodyNotes {
 public:
  MelodyNotes(const TrackNotes* track, const TempoMap& tempo) : tempo_(tempo) {
    if (track != nullptr) {
      notes_ = &track->Notes;
      for (const NoteEvent& note : *notes_) {
        // The longest duration bounds how far back SoundingAt has to search.
        longest_ = std::max(longest_, note.Duration);
      }
    }
  }

  const NoteEvent* SoundingAt(int32_t step) const {
    if (notes_ == nullptr) {
      return nullptr;
    }
    const int64_t stepTick = tempo_.StepTick(step);
    // A tick t lies in step t * 4 / Division: the notes before `end` begin in the step or earlier.
    const int64_t nextTick = (int64_t{step + 1} * tempo_.Division() + 3) / 4;
    // The binary search needs the notes sorted by StartTick. With a division of 480, step 2 gives
    // nextTick 360, so notes starting at ticks up to 359 are candidates.
    auto end = std::lower_bound(notes_->begin(), notes_->end(), nextTick,
                                [](const NoteEvent& n, int64_t t) { return n.StartTick < t; });
    for (auto it = end; it != notes_->begin();) {
      --it;
      // With longest_ 240 and a step at tick 960, a note starting at 700 ends by 940 at the
      // latest, and so does anything before it. Notes that begin in the step itself are exempt
      // from this stop.
      if (int64_t{it->StartTick} * 4 / tempo_.Division() < step &&
          int64_t{it->StartTick} + longest_ <= stepTick) {
        break;  // neither this note nor any earlier one can still hold
      }
      const bool beginsInStep = int64_t{it->StartTick} * 4 / tempo_.Division() == step;
      // A note ending exactly at stepTick no longer sounds, while one beginning in the step counts
      // whatever its duration.
      if (beginsInStep || int64_t{it->StartTick} + it->Duration > stepTick) {
        return &*it;
      }
    }
    return nullptr;
  }

 private:
  // The tempo map and the track's notes are borrowed, so both must outlive this object.
  const TempoMap& tempo_;
  const std::vector<NoteEvent>* notes_ = nullptr;
  int32_t longest_ = 0;
};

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

Clock ChooseClock(const std::vector<TimedLine>& lines, const TempoMap& tempo) {
  const double first = lines.front().Syllables.front().Seconds;
  const double base = 60e6 / tempo.Changes().front().MicrosPerQuarter;
  if (SingleTempo(tempo)) {
    return MakeClock(base, first);
  }
  double bpm = FastestBpm(tempo);
  Clock clock = MakeClock(bpm, first);
  // At most six doublings, so the BPM stays within 64 times the fastest tempo; the last clock is
  // used even if syllables still share a beat.
  for (int i = 0; i < 6 && !BeatsIncrease(lines, clock); ++i) {
    bpm *= 2;
    clock = MakeClock(bpm, first);
  }
  return clock;
}

std::vector<std::vector<Note>> PlaceNotes(const std::vector<TimedLine>& lines, const Clock& clock,
                                          const TempoMap& tempo, const MelodyNotes& melody) {
  // A flat list lets the last syllable of a line find its successor in the next line. It points
  // into lines, and index advances once per syllable to stay in step with it.
  std::vector<const TimedSyllable*> order;
  for (const TimedLine& line : lines) {
    for (const TimedSyllable& syllable : line.Syllables) {
      order.push_back(&syllable);
    }
  }
  std::vector<std::vector<Note>> out;
  std::size_t index = 0;
  for (const TimedLine& line : lines) {
    std::vector<Note>& notes = out.emplace_back();
    for (const TimedSyllable& syllable : line.Syllables) {
      const TimedSyllable* next = index + 1 < order.size() ? order[index + 1] : nullptr;
      ++index;
      Note note;
      note.Text = syllable.Text;
      note.Start = clock.BeatAt(syllable.Seconds);
      const NoteEvent* sounding = melody.SoundingAt(syllable.Step);
      // Without a melody note a syllable is sung freely for at most a quarter note.
      double noteEnd = tempo.SecondsAtStep(syllable.Step + kFreeSyllableSteps);
      if (sounding != nullptr) {
        note.Sounding = true;
        note.Pitch = int{sounding->Pitch} - 60;
        noteEnd = tempo.SecondsAtTick(double(sounding->StartTick) + sounding->Duration);
      }
      const double end = next != nullptr ? std::min(next->Seconds, noteEnd) : noteEnd;
      // With a gap of 2000 ms and beats of 0.125 s, a syllable at 2.0 s whose note ends at 2.5 s,
      // followed by one at 2.25 s, gets start 0 and length 2. An end that rounds to the start beat
      // still gives 1.
      note.Length = std::max<int64_t>(1, clock.BeatAt(end) - note.Start);
      notes.push_back(std::move(note));
    }
  }
  return out;
}

}  // namespace

Result<std::string> ExportUltraStar(const Song& song, const TempoMap& tempo, int32_t melodyTrack,
                                    std::string_view audioFileName) {
  // Track numbers are one-based, so the track count itself is valid.
  if (melodyTrack < 0 || melodyTrack > static_cast<int32_t>(song.Tracks.size())) {
    std::string message = "The song has no track ";
    AppendAll(message, {std::to_string(melodyTrack), " to take the melody from."});
    return Result<std::string>::Failure(message);
  }
  Result<std::vector<TimedLine>> lines = TimedLinesOf(song, tempo);
  if (!lines) {
    return Result<std::string>::Failure(lines.Message());
  }
  // Track 0 becomes a null track, for which SoundingAt finds nothing and each syllable is written
  // as "F".
  const TrackNotes* track =
      melodyTrack == 0 ? nullptr : &song.Tracks[static_cast<std::size_t>(melodyTrack - 1)];
  const MelodyNotes melody(track, tempo);
  const Clock clock = ChooseClock(lines.Value(), tempo);

  std::string out;
  AppendAll(out, {"#TITLE:", InfoLine(song, 0), "\n#ARTIST:", InfoLine(song, 1),
                  "\n#MP3:", OneLine(audioFileName), "\n#BPM:", clock.Bpm,
                  "\n#GAP:", std::to_string(clock.GapMs), "\n"});
  bool firstLine = true;
  int64_t lastEnd = 0;
  for (const std::vector<Note>& notes : PlaceNotes(lines.Value(), clock, tempo, melody)) {
    if (!firstLine) {
      // The minimum length of 1 can push lastEnd past the next line's start, so the break is held
      // to that start at the latest.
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
  out += "E\n";
  return out;
}

}  // namespace cantorelle::exports
