#include "platform/song_schedule.h"

#include <algorithm>
#include <cmath>

namespace cantorelle {
namespace {

constexpr double kDefaultMicrosPerQuarter = 500000.0;  // 120 quarter notes a minute

bool IsPlayable(const SmfEvent& event) {
  return (event.Status >= 0x80 && event.Status < 0xF0) || event.Status == 0xF0;
}

ScheduledEvent ToScheduled(const SmfEvent& event) {
  ScheduledEvent out;
  out.Tick = event.Tick;
  out.Status = event.Status;
  out.Data1 = event.Data1;
  out.Data2 = event.Data2;
  if (event.Status == 0xF0) {
    out.Sysex = event.Payload;
    if (!out.Sysex.empty() && out.Sysex.back() == 0xF7)
      out.Sysex.pop_back();
  }
  return out;
}

}  // namespace

SongSchedule::SongSchedule(const SmfFile& file, double sampleRate)
    : division_(std::max(1, file.Division)) {
  struct Tempo {
    int64_t tick;
    double micros;
  };
  std::vector<Tempo> tempi;
  for (const SmfTrack& track : file.Tracks) {
    endTick_ = std::max<int64_t>(endTick_, track.EndTick);
    for (const SmfEvent& event : track.Events) {
      if (IsPlayable(event)) {
        events_.push_back(ToScheduled(event));
      } else if (event.Status == 0xFF && event.MetaType == 0x51 && event.Payload.size() >= 3) {
        const double micros = (event.Payload[0] << 16) | (event.Payload[1] << 8) | event.Payload[2];
        if (micros > 0)
          tempi.push_back({event.Tick, micros});
      }
    }
  }
  std::stable_sort(
      events_.begin(), events_.end(),
      [](const ScheduledEvent& a, const ScheduledEvent& b) { return a.Tick < b.Tick; });
  std::stable_sort(tempi.begin(), tempi.end(),
                   [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });

  const double framesPerMicroTick = sampleRate / 1e6 / division_;
  tempo_.push_back({0, 0.0, kDefaultMicrosPerQuarter * framesPerMicroTick});
  for (const Tempo& t : tempi) {
    TempoSegment& last = tempo_.back();
    const double frames = t.micros * framesPerMicroTick;
    if (t.tick == last.Tick) {
      last.FramesPerTick = frames;  // the later of two tempi at one tick wins
    } else {
      const double frame =
          last.Frame + static_cast<double>(t.tick - last.Tick) * last.FramesPerTick;
      tempo_.push_back({t.tick, frame, frames});
    }
  }
  for (ScheduledEvent& event : events_) {
    event.Frame = static_cast<int64_t>(std::llround(FrameAtTick(event.Tick)));
  }
}

int64_t SongSchedule::StepStartTick(int32_t step) const {
  if (step <= 0)
    return 0;
  return (static_cast<int64_t>(step) * division_ + 3) / 4;
}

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
  const double step = std::floor(tick * 4.0 / division_ + 1e-9);
  return static_cast<int32_t>(std::clamp(step, 0.0, 2147483647.0));
}

}  // namespace cantorelle
