/*
 * Turns the bytes of a MIDI file into one time-ordered event list and a tempo map, then answers
 * questions about ticks, audio frames and steps from them. FromBytes walks the tracks twice, first
 * to count events and gather tempi, then to merge them through a heap. Frames are not stored per
 * event: the queries find the tempo segment in force by binary search and extrapolate from its
 * start.
 */
#include "platform/song_schedule.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

#include "model/byte_reader.h"
#include "model/smf_events.h"

namespace cantorelle {
namespace {

constexpr double kDefaultMicrosPerQuarter = 500000.0;  // 120 quarter notes a minute

bool IsPlayable(const SmfEventView& event) {
  return (event.Status >= 0x80 && event.Status < 0xF0) || event.Status == 0xF0;
}

bool IsTempo(const SmfEventView& event) {
  return event.Status == 0xFF && event.MetaType == 0x51 && event.Payload.size() >= 3;
}

// A walker that stops at playable events only.
struct PlayableWalker {
  SmfTrackWalker walker;
  SmfEventView current;
  bool Advance() {
    while (walker.Next(current)) {
      if (IsPlayable(current))
        return true;
    }
    return false;
  }
};

}  // namespace

Result<SongSchedule> SongSchedule::FromBytes(std::span<const uint8_t> bytes, double sampleRate) {
  Result<SmfLayout> layout = ParseSmfLayout(bytes);
  if (!layout)
    return Result<SongSchedule>::Failure(layout.Message());
  SongSchedule schedule;
  // At least 1, because the division is a divisor here and in StepAtFrame.
  schedule.division_ = std::max(1, layout->Division);

  // A first walk counts the events and takes the tempo map, track after track.
  struct Tempo {
    int64_t tick;
    double micros;
  };
  std::vector<Tempo> tempi;
  std::size_t count = 0;
  for (const SmfChunkRange& range : layout->Tracks) {
    SmfTrackWalker walker(bytes, range);
    SmfEventView event;
    int64_t lastTick = 0;
    while (walker.Next(event)) {
      // Meta events count too, so the end tick can lie past the last playable event.
      lastTick = event.Tick;
      if (IsPlayable(event)) {
        ++count;
      } else if (IsTempo(event)) {
        const double micros = *smf::ReadU24(event.Payload, 0);
        // A zero tempo would give zero frames per tick, which TickAtFrame divides by.
        if (micros > 0)
          tempi.push_back({event.Tick, micros});
      }
    }
    schedule.endTick_ = std::max(schedule.endTick_, lastTick);
  }
  // Must be stable: tempi at one tick stay in track order, which decides the one that wins below.
  std::stable_sort(tempi.begin(), tempi.end(),
                   [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
  // At 44100 Hz and division 96, the default tempo gives 500000 * 44100 / 1e6 / 96 = 229.6875
  // frames per tick.
  const double framesPerMicroTick = sampleRate / 1e6 / schedule.division_;
  auto& tempo = schedule.tempo_;
  tempo.push_back({0, 0.0, kDefaultMicrosPerQuarter * framesPerMicroTick});
  for (const Tempo& t : tempi) {
    TempoSegment& last = tempo.back();
    const double frames = t.micros * framesPerMicroTick;
    if (t.tick == last.Tick) {
      last.FramesPerTick = frames;  // the later of two tempi at one tick wins
    } else {
      // A segment starts where the one before it ends: at 229.6875 frames per tick, a change at
      // tick 192 lands on frame 44100.
      const double frame =
          last.Frame + static_cast<double>(t.tick - last.Tick) * last.FramesPerTick;
      tempo.push_back({t.tick, frame, frames});
    }
  }

  // The second walk merges the tracks: the earliest pending event next, of two at one tick the
  // one of the earlier track.
  std::vector<PlayableWalker> tracks;
  tracks.reserve(layout->Tracks.size());
  using Head = std::pair<int32_t, std::size_t>;  // tick, track
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
  for (const SmfChunkRange& range : layout->Tracks) {
    tracks.push_back({SmfTrackWalker(bytes, range), {}});
    if (tracks.back().Advance())
      heads.emplace(tracks.back().current.Tick, tracks.size() - 1);
  }
  schedule.events_.reserve(count);
  while (!heads.empty()) {
    const std::size_t t = heads.top().second;
    heads.pop();
    // A reference into the walker, so it must be used up before Advance overwrites it below.
    const SmfEventView& event = tracks[t].current;
    if (event.Status == 0xF0) {
      std::span<const uint8_t> data = event.Payload;
      if (!data.empty() && data.back() == 0xF7)
        data = data.first(data.size() - 1);
      // Recorded before the event is pushed, so that events_.size() is this event's own index.
      schedule.sysex_.push_back(
          {schedule.events_.size(), schedule.sysexBytes_.size(), data.size()});
      schedule.sysexBytes_.insert(schedule.sysexBytes_.end(), data.begin(), data.end());
    }
    schedule.events_.push_back({event.Tick, event.Status, event.Data1, event.Data2});
    if (tracks[t].Advance())
      heads.emplace(tracks[t].current.Tick, t);
  }
  return schedule;
}

int64_t SongSchedule::FrameOf(std::size_t index) const {
  return static_cast<int64_t>(std::llround(FrameAtTick(events_[index].Tick)));
}

ScheduledEvent SongSchedule::EventAt(std::size_t index) const {
  const Entry& entry = events_[index];
  ScheduledEvent out;
  out.Tick = entry.Tick;
  out.Frame = FrameOf(index);
  out.Status = entry.Status;
  out.Data1 = entry.Data1;
  out.Data2 = entry.Data2;
  if (entry.Status == 0xF0) {
    auto it = std::lower_bound(sysex_.begin(), sysex_.end(), index,
                               [](const SysexData& s, std::size_t i) { return s.Event < i; });
    if (it != sysex_.end() && it->Event == index) {
      const auto begin = sysexBytes_.begin() + static_cast<std::ptrdiff_t>(it->Offset);
      out.Sysex.assign(begin, begin + static_cast<std::ptrdiff_t>(it->Size));
    }
  }
  return out;
}

int64_t SongSchedule::StepStartTick(int32_t step) const {
  if (step <= 0)
    return 0;
  // Rounds up, in 64 bits so that the product cannot overflow: with division 10, step 1 starts at
  // (10 + 3) / 4 = tick 3, since tick 2 still gives 2 * 4 / 10 = 0.
  return (static_cast<int64_t>(step) * division_ + 3) / 4;
}

// Finds the first segment starting after the tick and steps back one, so a tick on a boundary gets
// the new tempo. Needs a non-empty tempo_, which FrameAtTick checks.
const SongSchedule::TempoSegment& SongSchedule::SegmentAtTick(int64_t tick) const {
  auto it = std::upper_bound(tempo_.begin(), tempo_.end(), tick,
                             [](int64_t t, const TempoSegment& s) { return t < s.Tick; });
  return it == tempo_.begin() ? tempo_.front() : *(it - 1);
}

double SongSchedule::FrameAtTick(int64_t tick) const {
  if (tempo_.empty())
    return 0.0;
  const TempoSegment& s = SegmentAtTick(tick);
  return s.Frame + static_cast<double>(tick - s.Tick) * s.FramesPerTick;
}

double SongSchedule::TickAtFrame(double frame) const {
  if (tempo_.empty() || frame <= 0)
    return 0.0;
  auto it = std::upper_bound(tempo_.begin(), tempo_.end(), frame,
                             [](double f, const TempoSegment& s) { return f < s.Frame; });
  const TempoSegment& s = it == tempo_.begin() ? tempo_.front() : *(it - 1);
  return static_cast<double>(s.Tick) + (frame - s.Frame) / s.FramesPerTick;
}

int32_t SongSchedule::StepAtFrame(double frame) const {
  const double tick = TickAtFrame(frame);
  // The small addend keeps a tick that rounding left just under a step boundary from falling into
  // the step before.
  const double step = std::floor(tick * 4.0 / division_ + 1e-9);
  // Clamped while still a double, as converting an out-of-range value to int32_t is undefined.
  return static_cast<int32_t>(std::clamp(step, 0.0, 2147483647.0));
}

}  // namespace cantorelle
