#pragma once

#include <cstdint>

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

inline constexpr uint32_t kTooLarge = 0x80000000u;  // any quantity above the signed 32-bit range

// Reads a variable-length quantity (seven bits a byte, most significant first, bit 7 set on all
// but the last byte, any number of bytes). Returns the byte behind it, or nullptr when it runs
// to `end`. A value above 0x7FFFFFFF is given as kTooLarge.
inline const uint8_t* ReadVlq(const uint8_t* p, const uint8_t* end, uint32_t& value) {
  uint32_t v = 0;
  while (p < end) {
    const uint8_t b = *p++;
    v = v < (1u << 24) ? (v << 7) | (b & 0x7Fu) : kTooLarge;
    if (b < 0x80) {
      value = v;
      return p;
    }
  }
  return nullptr;
}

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
//   notes.NoteOn(status, pitch, velocity, tick)   for note-on events (velocity 0 included),
//   notes.NoteOff(status, pitch, tick)            for note-off events,
// with status the full status byte (running status resolved). kStrict stops on quantities above
// the signed 32-bit range; otherwise they count as kTooLarge.
template <bool kStrict, class Notes>
WalkStop WalkTrack(WalkCursor& c, Notes& notes) {
  const uint8_t* p = c.at;
  const uint8_t* const end = c.end;
  uint8_t running = c.running;
  int64_t tick = c.tick;
  WalkStop stop = WalkStop::OutOfBytes;
  for (;;) {
    uint32_t delta = 0;
    const uint8_t* q = ReadVlq(p, end, delta);
    if (q == nullptr || q == end) {
      break;
    }
    if (kStrict && delta == kTooLarge) {
      stop = WalkStop::TooLarge;
      break;
    }
    const int64_t at = tick + delta;
    const uint8_t s = *q;
    const auto left = end - q;  // >= 1
    if (s < 0x80) {
      // Running status: s is the first data byte.
      switch (running >> 4) {
        case 0x8:
        case 0x9:
          if (left < 2) {
            goto done;
          }
          if (running < 0x90) {
            notes.NoteOff(running, s, at);
          } else {
            notes.NoteOn(running, s, q[1], at);
          }
          p = q + 2;
          break;
        case 0xA:
        case 0xB:
        case 0xE:
          if (left < 2) {
            goto done;
          }
          p = q + 2;
          break;
        case 0xC:
        case 0xD:
          p = q + 1;
          break;
        default:  // no running status yet: s is the next delta time
          p = q;
          break;
      }
    } else if (s < 0xF0) {
      switch (s >> 4) {
        case 0x8:
        case 0x9:
          if (left < 3) {
            goto done;
          }
          if (s < 0x90) {
            notes.NoteOff(s, q[1], at);
          } else {
            notes.NoteOn(s, q[1], q[2], at);
          }
          p = q + 3;
          break;
        case 0xC:
        case 0xD:
          if (left < 2) {
            goto done;
          }
          p = q + 2;
          break;
        default:
          if (left < 3) {
            goto done;
          }
          p = q + 3;
          break;
      }
      running = s;
    } else {
      // Meta event (type byte, then a length) or system-exclusive event (a length).
      const uint8_t* lengthAt = q + 1;
      if (s == 0xFF) {
        if (left < 2) {
          goto done;
        }
        if (q[1] == 0x2F) {
          tick = at;
          p = q + 2;
          stop = WalkStop::EndOfTrack;
          goto done;
        }
        lengthAt = q + 2;
      }
      uint32_t length = 0;
      const uint8_t* body = ReadVlq(lengthAt, end, length);
      if (body == nullptr) {
        goto done;
      }
      if (kStrict && length == kTooLarge) {
        stop = WalkStop::TooLarge;
        goto done;
      }
      if (static_cast<uint64_t>(end - body) < length) {
        goto done;
      }
      p = body + length;
    }
    tick = at;
  }
done:
  c.at = p;
  c.running = running;
  c.tick = tick;
  return stop;
}

// For walks that look at no note.
struct IgnoreNotes {
  void NoteOn(uint8_t, uint8_t, uint8_t, int64_t) {}
  void NoteOff(uint8_t, uint8_t, int64_t) {}
};

}  // namespace cantorelle::smf
