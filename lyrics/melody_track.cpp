#include "lyrics/melody_track.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "model/text_codec.h"

namespace cantorelle {
namespace {

constexpr uint8_t kDrumChannel = 9;  // MIDI channel 10

const TrackNotes* TrackOf(const Song& song, int32_t track) {
  if (track < 1 || static_cast<std::size_t>(track) > song.Tracks.size()) {
    return nullptr;
  }
  return &song.Tracks[static_cast<std::size_t>(track - 1)];
}

bool NamesMelody(const std::string& name) {
  static constexpr std::array<std::string_view, 8> kWords = {"vocal", "voice", "vox",   "melody",
                                                             "sing",  "lyric", "words", "solo"};
  const std::string lower = LowerCaseLatin(name);
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

bool IsDrum(const NoteEvent& note) {
  return (note.Status & 0x0F) == kDrumChannel;
}

// Whether every track with notes carries one name (a sequencer's own name written into all of
// them): then the names tell nothing.
bool NamesAllAlike(const Song& song) {
  const std::string* first = nullptr;
  int tracks = 0;
  for (const TrackNotes& track : song.Tracks) {
    if (track.Notes.empty()) {
      continue;
    }
    ++tracks;
    if (first == nullptr) {
      first = &track.Name;
    } else if (LowerCaseLatin(track.Name) != LowerCaseLatin(*first)) {
      return false;
    }
  }
  return tracks > 1;
}

// 1 inside [low, high], falling linearly to 0 at lowest and highest.
double Within(double value, double lowest, double low, double high, double highest) {
  if (value < low) {
    return std::clamp((value - lowest) / (low - lowest), 0.0, 1.0);
  }
  if (value > high) {
    return std::clamp((highest - value) / (highest - high), 0.0, 1.0);
  }
  return 1.0;
}

// The score of the notes, in one pass over them: the pick runs on every load.
double ScoreNotes(const TrackNotes& track, int32_t division) {
  const int64_t tolerance = division / 8;  // legato leaves a note sounding into the next
  int64_t notes = 0, overlapping = 0, together = 0, inRange = 0, steps = 0, moves = 0, rests = 0;
  int64_t first = -1, last = 0, soundingUntil = -1, lastStart = -1;
  int lastPitch = -1;
  for (const NoteEvent& note : track.Notes) {
    if (IsDrum(note)) {
      continue;
    }
    ++notes;
    const int64_t start = note.StartTick;
    // Notes that start together are a chord, or a melody doubled in thirds: less of a voice
    // than one note, far less than notes that start while others sound.
    together += start == lastStart;
    overlapping += start != lastStart && start < soundingUntil - tolerance;
    inRange += note.Pitch >= kMelodyLowestPitch && note.Pitch <= kMelodyHighestPitch;
    if (start != lastStart && lastPitch >= 0) {
      ++moves;
      steps += std::abs(int{note.Pitch} - lastPitch) <= 2;
      // A rest of at least half a beat: a sung line breathes between its phrases.
      rests += start - soundingUntil >= division / 2;
    }
    if (first < 0) {
      first = start;
    }
    last = start;
    lastStart = start;
    lastPitch = note.Pitch;
    soundingUntil = std::max(soundingUntil, start + std::max<int64_t>(note.Duration, 0));
  }
  if (notes == 0) {
    return 0.0;
  }
  const auto share = [&](int64_t count, int64_t of) {
    return of > 0 ? static_cast<double>(count) / static_cast<double>(of) : 0.0;
  };
  const double single = std::max(
      0.0, 1.0 - 3.0 * share(overlapping, notes) - 0.5 * std::min(1.0, share(together, notes)));
  const double range = share(inRange, notes);
  const double stepwise = std::min(1.0, share(steps, moves) / 0.5);
  const double beats = std::max(1.0, static_cast<double>(last - first) / division);
  const double density = Within(static_cast<double>(notes) / beats, 0.1, 0.5, 2.5, 6.0);
  const double phrased = std::min(1.0, share(rests, moves) / 0.06);
  // Notes outside a singer's range are no sung line however they move: the range weighs on the
  // whole.
  return (0.3 * single + 0.2 * range + 0.2 * stepwise + 0.15 * density + 0.15 * phrased) *
         (0.5 + 0.5 * range);
}

constexpr double kNameWeight = 0.5;

double ScoreTrack(const Song& song, std::size_t index, bool namesCount) {
  const TrackNotes& track = song.Tracks[index];
  const double notes = ScoreNotes(track, song.Division);
  if (notes <= 0.0) {
    return 0.0;
  }
  return notes + (namesCount && NamesMelody(track.Name) ? kNameWeight : 0.0);
}

}  // namespace

std::vector<int32_t> MelodySteps(const Song& song, int32_t track) {
  std::vector<int32_t> steps;
  const TrackNotes* notes = TrackOf(song, track);
  if (notes == nullptr || song.Division <= 0) {
    return steps;
  }
  int64_t last = -1;
  for (const NoteEvent& note : notes->Notes) {
    const int64_t step = int64_t{note.StartTick} * 4 / song.Division;
    if (step != last) {
      steps.push_back(static_cast<int32_t>(step));
      last = step;
    }
  }
  return steps;
}

std::vector<MelodyNote> MelodyNotes(const Song& song, int32_t track) {
  std::vector<MelodyNote> notes;
  const TrackNotes* found = TrackOf(song, track);
  if (found == nullptr || song.Division <= 0) {
    return notes;
  }
  for (const NoteEvent& note : found->Notes) {
    const int32_t step = static_cast<int32_t>(int64_t{note.StartTick} * 4 / song.Division);
    const int64_t end = int64_t{note.StartTick} + std::max(note.Duration, 0);
    if (notes.empty() || notes.back().Step != step) {
      notes.push_back({step, note.StartTick, end, note.Pitch});
    } else {
      notes.back().EndTick = std::max(notes.back().EndTick, end);
      notes.back().Pitch = std::max(notes.back().Pitch, note.Pitch);
    }
  }
  return notes;
}

std::vector<MelodyTrackChoice> MelodyTrackChoices(const Song& song) {
  std::vector<MelodyTrackChoice> choices;
  for (std::size_t i = 0; i < song.Tracks.size(); ++i) {
    const TrackNotes& track = song.Tracks[i];
    choices.push_back(
        {static_cast<int32_t>(i + 1), track.Name, static_cast<int32_t>(track.Notes.size())});
  }
  return choices;
}

double ScoreMelodyTrack(const Song& song, int32_t track) {
  if (TrackOf(song, track) == nullptr || song.Division <= 0) {
    return 0.0;
  }
  return ScoreTrack(song, static_cast<std::size_t>(track - 1), !NamesAllAlike(song));
}

MelodyPick PickMelody(const Song& song) {
  MelodyPick pick;
  if (song.Division <= 0) {
    pick.Scores.assign(song.Tracks.size(), 0.0);
    return pick;
  }
  const bool namesCount = !NamesAllAlike(song);
  double best = 0.0;
  for (std::size_t i = 0; i < song.Tracks.size(); ++i) {
    const double score = ScoreTrack(song, i, namesCount);
    pick.Scores.push_back(score);
    if (score > best) {  // on a tie the first track
      best = score;
      pick.Track = static_cast<int32_t>(i + 1);
    }
  }
  pick.Guess = pick.Track != 0 && best < kMelodyWellScored;
  return pick;
}

int32_t PickMelodyTrack(const Song& song) {
  return PickMelody(song).Track;
}

namespace {

// The best-scoring track of the pick not among taken; the pick's own when every scored track
// is taken.
int32_t BestBesides(const MelodyPick& pick, const std::vector<int32_t>& taken) {
  int32_t track = 0;
  double best = 0.0;
  for (std::size_t i = 0; i < pick.Scores.size(); ++i) {
    const auto number = static_cast<int32_t>(i + 1);
    if (pick.Scores[i] > best && std::find(taken.begin(), taken.end(), number) == taken.end()) {
      best = pick.Scores[i];
      track = number;
    }
  }
  return track != 0 ? track : pick.Track;
}

}  // namespace

int32_t PickMelodyTrackBesides(const Song& song, const std::vector<int32_t>& taken) {
  return BestBesides(PickMelody(song), taken);
}

std::vector<int32_t> SingersMelodyTracks(const Song& song, int32_t first) {
  const auto isTrack = [&](int32_t track) {
    return track >= 1 && track <= static_cast<int32_t>(song.Tracks.size());
  };
  const int32_t singers = song.Singers.empty() ? 1 : static_cast<int32_t>(song.Singers.size());
  // The pick scores every note of the song: it is made once, when a singer first needs it.
  std::optional<MelodyPick> pick;
  const auto picked = [&]() -> const MelodyPick& {
    if (!pick) {
      pick = PickMelody(song);
    }
    return *pick;
  };
  std::vector<int32_t> tracks;
  if (first == 0) {
    const int32_t named = song.Singers.empty() ? 0 : song.Singers.front().MelodyTrack;
    first = isTrack(named) ? named : picked().Track;
  }
  tracks.push_back(first);
  for (int32_t singer = 1; singer < singers; ++singer) {
    const int32_t named = song.Singers[static_cast<std::size_t>(singer)].MelodyTrack;
    tracks.push_back(isTrack(named) ? named : BestBesides(picked(), tracks));
  }
  return tracks;
}

}  // namespace cantorelle
