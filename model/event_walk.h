#pragma once

#include <cstddef>
#include <cstdint>

#include "model/byte_reader.h"

namespace cantorelle::smf {

// The event walk of a MIDI track, shared by the note reader (which must reproduce its exact byte
// rules) and the song-length walker (which is tolerant). The walk reads through a raw pointer
// that never passes `end`; every event is checked to lie whole before `end` before any of its
// bytes are used.
//
// Its rules, beyond the Standard MIDI File ones:
//  - a data byte while there is no running status yet is an empty event: the byte is read again
//    as the next delta time;
//  - the bytes 0xF0 to 0xFE all start a system-exclusive event with a variable-length length;
//  - meta and system-exclusive events leave the running status as it is.

enum class WalkStop : uint8_t {
  EndOfTrack,  // `at` is the length byte of the end-of-track event (it may be `end`)
  OutOfBytes,  // an event did not lie whole before `end`; `at` is its delta time
  TooLarge,    // strict walks: a delta time or a length above 0x7FFFFFFF
};

struct WalkCursor {
  const uint8_t* at = nullptr;   // the next event's delta time
  const uint8_t* end = nullptr;  // one past the last byte the walk may read
  uint8_t running = 0;           // running status (0x80 to 0xEF), 0 while there is none
  int64_t tick = 0;              // absolute tick of the last event read whole
};

// Walks events from c.at to the end-of-track event, calling
//   events.Channel(status, first, last, tick)
// for every channel event, with status the full status byte (running status resolved), first
// its first data byte and last its last one (the same byte for one-byte events), and, when the
// handler has one,
//   events.Meta(type, body, length)
// for every meta event other than the end of the track, once its body is known to lie whole
// before `end` (or, for a handler with no Meta but a TimedMeta, events.TimedMeta(type, body,
// length, tick) with the event's absolute tick). kStrict stops on quantities above the signed
// 32-bit range; otherwise they count as kTooLarge.
//
// The loop is written for speed, as the two passes of the note reader run it over every event
// of a file: running status is resolved without branches, and the quantity's fast path
// (IsShortVlq) decodes delta times of one or two bytes without a branch on their length.
template <bool kStrict, class Events>
WalkStop WalkTrack(WalkCursor& c, Events& events) {
  const uint8_t* p = c.at;
  const uint8_t* const end = c.end;
  uint8_t running = c.running;
  int64_t tick = c.tick;
  for (;;) {
    uint32_t delta = 0;
    const uint8_t* q = nullptr;
    if (IsShortVlq(p, end)) {
      q = ReadShortVlq(p, delta);
    } else {
      q = ReadLongVlq(p, end, delta);
      if (q == nullptr) {
        break;
      }
      if (kStrict && delta == kTooLarge) {
        c.at = p, c.running = running, c.tick = tick;
        return WalkStop::TooLarge;
      }
    }
    if (q >= end) {
      break;
    }
    const uint8_t s = *q;
    const bool underRunningStatus = s < 0x80;  // s is then the first data byte
    if (underRunningStatus && running == 0) {
      // No running status yet: s is read again as the next delta time.
      p = q;
      tick += delta;
      continue;
    }
    const uint8_t status = underRunningStatus ? running : s;
    const uint8_t* data = q + (underRunningStatus ? 0 : 1);
    if (status < 0xF0) {
      const std::ptrdiff_t size = (status & 0xE0) == 0xC0 ? 1 : 2;
      if (end - data < size) {
        break;
      }
      events.Channel(status, data[0], data[size - 1], tick + delta);
      running = status;
      p = data + size;
      tick += delta;
      continue;
    }
    // Meta event (type byte, then a length) or system-exclusive event (a length).
    const bool meta = s == 0xFF;
    uint8_t metaType = 0;
    if (meta) {
      if (end - data < 1) {
        break;
      }
      if (data[0] == 0x2F) {
        c.at = data + 1, c.running = running, c.tick = tick + delta;
        return WalkStop::EndOfTrack;
      }
      metaType = data[0];
      ++data;
    }
    uint32_t length = 0;
    const uint8_t* body = ReadVlq(data, end, length);
    if (body == nullptr) {
      break;
    }
    if (kStrict && length == kTooLarge) {
      c.at = p, c.running = running, c.tick = tick;
      return WalkStop::TooLarge;
    }
    if (static_cast<uint64_t>(end - body) < length) {
      break;
    }
    if constexpr (requires { events.Meta(metaType, body, length); }) {
      if (meta) {
        events.Meta(metaType, body, length);
      }
    } else if constexpr (requires { events.TimedMeta(metaType, body, length, tick); }) {
      if (meta) {
        events.TimedMeta(metaType, body, length, tick + delta);
      }
    }
    p = body + length;
    tick += delta;
  }
  c.at = p, c.running = running, c.tick = tick;
  return WalkStop::OutOfBytes;
}

// For walks that look at no event.
struct IgnoreEvents {
  void Channel(uint8_t, uint8_t, uint8_t, int64_t) {}
};

}  // namespace cantorelle::smf
