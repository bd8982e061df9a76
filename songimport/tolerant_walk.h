#pragma once

// The tolerant event walk of a track for the import. It reads what other tools write, damage
// included: running status, also across meta and system-exclusive events (files from careless
// writers rely on it); data bytes before the track's first status byte skipped (real format-0
// songs begin so); system common and real-time messages, which do not belong in a file,
// stepped over with their data bytes; a channel event whose data byte is a status byte dropped,
// the status byte read as the next event's. Delta times and lengths are read by the one
// variable-length quantity rule of model/byte_reader.h; ticks stop growing at the signed 32-bit
// limit.

#include <cstdint>
#include <span>

#include "model/byte_reader.h"

namespace cantorelle::songimport {

inline constexpr int64_t kMaxTick = 0x7FFFFFFF;

// One event as the walk hands it over. For channel events Data holds the data bytes; for meta
// events (Status 0xFF) and system-exclusive events (0xF0, 0xF7) the payload. Begin and End are
// the offsets in the body of the event's delta time and of the byte behind the event.
struct WalkEvent {
  int64_t Tick = 0;
  uint8_t Status = 0;
  uint8_t MetaType = 0;
  std::span<const uint8_t> Data;
  uint64_t Begin = 0;
  uint64_t End = 0;
};

struct TrackWalk {
  bool EndOfTrack = false;     // the walk met the end-of-track event
  bool EndOfTrackCut = false;  // ... which ends the body without its length byte
  bool CutShort = false;       // the bytes ended inside an event
  uint64_t StoppedAt = 0;      // offset in the body behind the end-of-track event, or of the cut
  uint64_t EndOfTrackAt = 0;   // offset of the end-of-track event's delta time
  int64_t EndTick = 0;         // tick of the end-of-track event, or of the last event
  int64_t LastEventTick = 0;   // tick of the last event before the end of the track
  int64_t SkippedDataBytes = 0;
  int64_t SkippedSystemMessages = 0;
  int64_t DroppedShortEvents = 0;
  // Sound but irregular: running status right behind a meta or system-exclusive event (which
  // standard readers take as cancelled), or ticks beyond the signed 32-bit range.
  bool Irregular = false;

  // Every reader reads the body as this walk does: it can be kept byte for byte.
  bool Regular(std::size_t bodySize) const {
    return EndOfTrack && !EndOfTrackCut && StoppedAt == bodySize && SkippedDataBytes == 0 &&
           SkippedSystemMessages == 0 && DroppedShortEvents == 0 && !Irregular;
  }
};

// Calls visitor.Channel(tick, status, data, size) for every channel event (size data bytes at
// data) and visitor.Other(const WalkEvent&) for every meta and system-exclusive event of the
// body, up to the end-of-track event (which it does not hand over). The loop runs for every
// event of a file: the quantity's fast path (smf::IsShortVlq) decodes one- and two-byte delta times
// without a call.
template <class Visitor>
TrackWalk WalkTolerantly(std::span<const uint8_t> body, Visitor& visitor) {
  TrackWalk walk;
  const uint8_t* const begin = body.data();
  const uint8_t* const end = begin + body.size();
  const uint8_t* p = begin;
  uint8_t running = 0;
  bool behindOther = false;  // the last event was a meta or system-exclusive event
  bool irregular = false;
  int64_t tick = 0;
  WalkEvent event;
  const auto offset = [begin](const uint8_t* at) { return static_cast<uint64_t>(at - begin); };
  const auto cut = [&](const uint8_t* at) {
    walk.Irregular = irregular;
    walk.CutShort = at < end;
    walk.StoppedAt = offset(at);
    walk.EndTick = tick;
    walk.LastEventTick = tick;
    return walk;
  };
  bool statusDue = false;  // the next event begins at p with its status byte, without a delta
  while (p < end) {
    // Nearly every event of a file: a channel event with a delta time of one or two bytes, its
    // status byte or running status (not right behind a meta or system-exclusive event), its
    // data bytes below 0x80. Five bytes hold the longest such event, so that once five bytes are
    // left none of its bytes needs a check of its own. Any other event takes the full way below,
    // which reads this one the same.
    if (end - p >= 5 && !statusDue && ((p[0] & p[1]) & 0x80) == 0) {
      uint32_t delta = 0;
      const uint8_t* const q = smf::ReadShortVlq(p, delta);
      const uint8_t s = *q;
      const int64_t at = tick + delta;
      const bool underRunning = s < 0x80;
      if (at < kMaxTick && (underRunning ? running != 0 && !behindOther : s < 0xF0)) {
        const uint8_t status = underRunning ? running : s;
        const uint8_t* const data = underRunning ? q : q + 1;
        const std::ptrdiff_t size = (status & 0xE0) == 0xC0 ? 1 : 2;
        if (((data[0] | data[size - 1]) & 0x80) == 0) {
          behindOther = false;
          running = status;
          tick = at;
          visitor.Channel(at, status, data, size);
          p = data + size;
          continue;
        }
      }
    }
    const uint8_t* const eventStart = p;
    uint32_t delta = 0;
    const uint8_t* q = p;
    if (!statusDue) {
      if (smf::IsShortVlq(p, end)) {
        q = smf::ReadShortVlq(p, delta);
      } else {
        q = smf::ReadLongVlq(p, end, delta);
        if (q == nullptr) {
          return cut(eventStart);
        }
      }
    }
    statusDue = false;
    const int64_t previous = tick;
    int64_t at = tick + delta;
    if (at >= kMaxTick) {
      at = kMaxTick;
      irregular = true;
    }
    if (q >= end) {
      return cut(eventStart);
    }
    uint8_t s = *q;
    if (s < 0x80 && running == 0) {
      // A data byte with no running status to apply: skipped, up to the next status byte.
      while (q < end && *q < 0x80) {
        ++walk.SkippedDataBytes;
        ++q;
      }
      if (q >= end) {
        return cut(eventStart);
      }
      s = *q;
    }
    if (s < 0xF0) {
      const bool underRunning = s < 0x80;
      const uint8_t status = underRunning ? running : s;
      const uint8_t* data = underRunning ? q : q + 1;
      const std::ptrdiff_t size = (status & 0xE0) == 0xC0 ? 1 : 2;
      if (end - data < size) {
        return cut(eventStart);
      }
      irregular |= underRunning & behindOther;
      behindOther = false;
      running = status;
      tick = at;
      if (((data[0] | data[size - 1]) & 0x80) != 0) {
        // A status byte where a data byte is due: the event is incomplete, and the status byte
        // begins the next event, at the same tick.
        ++walk.DroppedShortEvents;
        p = data[0] >= 0x80 ? data : data + 1;
        statusDue = true;
        continue;
      }
      visitor.Channel(at, status, data, size);
      p = data + size;
      continue;
    }
    tick = at;
    event.Tick = at;
    event.Begin = offset(eventStart);
    if (s == 0xFF) {
      if (end - q < 2) {
        return cut(eventStart);
      }
      const uint8_t type = q[1];
      if (type == 0x2F) {
        // The length byte of the end-of-track event is stepped over when it is there.
        const uint8_t* after = q + 2;
        if (after < end && *after == 0x00) {
          ++after;
        }
        walk.EndOfTrack = true;
        walk.EndOfTrackCut = after == end && after == q + 2;
        walk.Irregular = irregular;
        walk.EndOfTrackAt = offset(eventStart);
        walk.StoppedAt = offset(after);
        walk.EndTick = tick;
        walk.LastEventTick = previous;
        return walk;
      }
      uint32_t length = 0;
      const uint8_t* payload = smf::ReadVlq(q + 2, end, length);
      if (payload == nullptr || static_cast<uint64_t>(end - payload) < length) {
        return cut(eventStart);
      }
      event.Status = 0xFF;
      event.MetaType = type;
      event.Data = std::span<const uint8_t>(payload, length);
      event.End = offset(payload + length);
      visitor.Other(event);
      behindOther = true;
      p = payload + length;
    } else if (s == 0xF0 || s == 0xF7) {
      uint32_t length = 0;
      const uint8_t* payload = smf::ReadVlq(q + 1, end, length);
      if (payload == nullptr || static_cast<uint64_t>(end - payload) < length) {
        return cut(eventStart);
      }
      event.Status = s;
      event.MetaType = 0;
      event.Data = std::span<const uint8_t>(payload, length);
      event.End = offset(payload + length);
      visitor.Other(event);
      behindOther = true;
      p = payload + length;
    } else {
      // System common (F1 to F6) and real-time (F8 to FE) messages.
      const std::ptrdiff_t size = (s == 0xF1 || s == 0xF3) ? 1 : s == 0xF2 ? 2 : 0;
      if (end - (q + 1) < size) {
        return cut(eventStart);
      }
      ++walk.SkippedSystemMessages;
      p = q + 1 + size;
    }
  }
  walk.Irregular = irregular;
  walk.StoppedAt = body.size();
  walk.EndTick = tick;
  walk.LastEventTick = tick;
  return walk;
}

// For walks that look at no event.
struct SkipEvents {
  void Channel(int64_t, uint8_t, const uint8_t*, std::ptrdiff_t) {}
  void Other(const WalkEvent&) {}
};

}  // namespace cantorelle::songimport
