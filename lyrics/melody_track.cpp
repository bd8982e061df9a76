#include "lyrics/melody_track.h"

#include <algorithm>
#include <array>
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
                                                             "lead",  "sing",  "lyric", "words"};
  const std::string lower = LowerCaseLatin(name);
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

bool IsDrum(const NoteEvent& note) {
  return (note.Status & 0x0F) == kDrumChannel;
}

// Whether the notes of the track outside channel 10 rarely overlap and mostly lie in the voice
// range. The walk stops as soon as the answer is no for any count of drum notes: the pick runs
// on every load, over every note of the song.
bool SingsLikeAMelody(const TrackNotes& track, int32_t division) {
  const auto total = static_cast<double>(track.Notes.size());
  const auto mostOutOfRange = static_cast<int64_t>((1.0 - kMelodyInRangeShare) * total);
  const auto mostOverlapping = static_cast<int64_t>(kMelodyOverlapShare * total);
  const int64_t tolerance = division / 8;  // a 32nd note
  int64_t notes = 0;
  int64_t outOfRange = 0;
  int64_t overlapping = 0;
  int64_t soundingUntil = -1;  // the latest end of the notes so far
  int64_t lastStart = -1;
  for (const NoteEvent& note : track.Notes) {
    if (IsDrum(note)) {
      continue;
    }
    ++notes;
    outOfRange += note.Pitch < kMelodyLowestPitch || note.Pitch > kMelodyHighestPitch;
    const int64_t start = note.StartTick;
    overlapping += start == lastStart || start < soundingUntil - tolerance;
    if (outOfRange > mostOutOfRange || overlapping > mostOverlapping) {
      return false;
    }
    lastStart = start;
    soundingUntil = std::max(soundingUntil, start + std::max<int64_t>(note.Duration, 0));
  }
  // The shares of the notes that do count.
  const auto counted = static_cast<double>(notes);
  return notes > 0 && static_cast<double>(overlapping) <= kMelodyOverlapShare * counted &&
         static_cast<double>(notes - outOfRange) >= kMelodyInRangeShare * counted;
}

// The distinct steps of the notes outside channel 10.
int64_t NoteStarts(const TrackNotes& track, int32_t division) {
  int64_t starts = 0;
  int64_t lastStep = -1;
  for (const NoteEvent& note : track.Notes) {
    if (IsDrum(note)) {
      continue;
    }
    const int64_t step = int64_t{note.StartTick} * 4 / division;
    starts += step != lastStep;
    lastStep = step;
  }
  return starts;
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

std::vector<MelodyTrackChoice> MelodyTrackChoices(const Song& song) {
  std::vector<MelodyTrackChoice> choices;
  for (std::size_t i = 0; i < song.Tracks.size(); ++i) {
    const TrackNotes& track = song.Tracks[i];
    choices.push_back(
        {static_cast<int32_t>(i + 1), track.Name, static_cast<int32_t>(track.Notes.size())});
  }
  return choices;
}

int32_t PickMelodyTrack(const Song& song) {
  for (std::size_t i = 0; i < song.Tracks.size(); ++i) {
    if (!song.Tracks[i].Notes.empty() && NamesMelody(song.Tracks[i].Name)) {
      return static_cast<int32_t>(i + 1);
    }
  }
  if (song.Division <= 0) {
    return 0;
  }
  // The tracks with the most notes first: a track of no more notes than the best one's note
  // starts cannot have more starts.
  std::vector<std::size_t> order(song.Tracks.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return song.Tracks[a].Notes.size() > song.Tracks[b].Notes.size();
  });
  std::size_t best = order.size();
  int64_t bestStarts = 0;
  for (const std::size_t i : order) {
    const TrackNotes& track = song.Tracks[i];
    if (static_cast<int64_t>(track.Notes.size()) < bestStarts ||
        !SingsLikeAMelody(track, song.Division)) {
      continue;
    }
    const int64_t starts = NoteStarts(track, song.Division);
    // On a tie the first track.
    if (starts > bestStarts || (starts == bestStarts && starts > 0 && i < best)) {
      best = i;
      bestStarts = starts;
    }
  }
  return bestStarts > 0 ? static_cast<int32_t>(best + 1) : 0;
}

}  // namespace cantorelle
