/*
 * Both lookups turn a step into a tick, find the first note from that tick on by binary search,
 * and turn the found note's tick back into a step. They need the notes sorted by start tick.
 */
#include "lyrics/note_starts.h"

#include <algorithm>
#include <limits>

namespace cantorelle {
namespace {

const std::vector<NoteEvent>* TrackNotesOf(const Song& song, int32_t track) {
  // Turning away a division of zero or less here keeps StepOfTick from dividing by zero.
  if (song.Division <= 0 || track < 1 || static_cast<size_t>(track) > song.Tracks.size())
    return nullptr;
  return &song.Tracks[static_cast<size_t>(track) - 1].Notes;
}

int32_t StepOfTick(const Song& song, int64_t tick) {
  // At a division of 480, ticks 480 to 599 all give step 4.
  return static_cast<int32_t>(
      std::min<int64_t>(tick * 4 / song.Division, std::numeric_limits<int32_t>::max()));
}

// The first note starting at or after a tick (the notes' start ticks never decrease).
std::vector<NoteEvent>::const_iterator FirstFrom(const std::vector<NoteEvent>& notes,
                                                 int64_t tick) {
  return std::partition_point(notes.begin(), notes.end(),
                              [tick](const NoteEvent& n) { return n.StartTick < tick; });
}

}  // namespace

std::optional<int32_t> NextNoteStart(const Song& song, int32_t track, int32_t step) {
  const std::vector<NoteEvent>* notes = TrackNotesOf(song, track);
  if (notes == nullptr)
    return std::nullopt;
  // Searching from the following step passes over the notes inside this one; widening first keeps
  // the largest step from overflowing.
  const auto it = FirstFrom(*notes, StepStartTick(song.Division, int64_t{step} + 1));
  if (it == notes->end())
    return std::nullopt;
  return StepOfTick(song, it->StartTick);
}

std::optional<int32_t> PreviousNoteStart(const Song& song, int32_t track, int32_t step) {
  const std::vector<NoteEvent>* notes = TrackNotesOf(song, track);
  if (notes == nullptr || step <= 0)
    return std::nullopt;
  const auto it = FirstFrom(*notes, StepStartTick(song.Division, step));
  // This also covers a track without notes, so std::prev has a note to go back to.
  if (it == notes->begin())
    return std::nullopt;
  return StepOfTick(song, std::prev(it)->StartTick);
}

}  // namespace cantorelle
