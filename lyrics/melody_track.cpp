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

// What the pick by the notes looks at: the notes outside channel 10 only.
struct NoteShape {
  int64_t Notes = 0;
  int64_t InRange = 0;
  int64_t Overlapping = 0;
  int64_t Starts = 0;  // distinct steps
};

NoteShape ShapeOf(const TrackNotes& track, int32_t division) {
  NoteShape shape;
  const int64_t tolerance = division / 8;  // a 32nd note
  int64_t soundingUntil = -1;              // the latest end of the notes so far
  int64_t lastStep = -1;
  int64_t lastStart = -1;
  for (const NoteEvent& note : track.Notes) {
    if ((note.Status & 0x0F) == kDrumChannel) {
      continue;
    }
    ++shape.Notes;
    shape.InRange += note.Pitch >= kMelodyLowestPitch && note.Pitch <= kMelodyHighestPitch;
    const int64_t start = note.StartTick;
    shape.Overlapping += start == lastStart || start < soundingUntil - tolerance;
    lastStart = start;
    soundingUntil = std::max(soundingUntil, start + std::max<int64_t>(note.Duration, 0));
    const int64_t step = start * 4 / division;
    shape.Starts += step != lastStep;
    lastStep = step;
  }
  return shape;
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
  int32_t best = 0;
  int64_t bestStarts = 0;
  for (std::size_t i = 0; i < song.Tracks.size(); ++i) {
    const NoteShape shape = ShapeOf(song.Tracks[i], song.Division);
    if (shape.Notes == 0) {
      continue;
    }
    const auto notes = static_cast<double>(shape.Notes);
    const bool rarelyOverlaps =
        static_cast<double>(shape.Overlapping) <= kMelodyOverlapShare * notes;
    const bool mostlyInRange = static_cast<double>(shape.InRange) >= kMelodyInRangeShare * notes;
    if (rarelyOverlaps && mostlyInRange && shape.Starts > bestStarts) {
      best = static_cast<int32_t>(i + 1);
      bestStarts = shape.Starts;
    }
  }
  return best;
}

}  // namespace cantorelle
