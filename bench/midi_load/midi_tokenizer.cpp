/*
 * Counts events and note-ons by stepping a pointer through the bytes. TokenizeMidi goes from chunk
 * to chunk and hands the body of each track to WalkTrack, which adds to the shared counts as it
 * goes. What a track added before failing midway therefore stays in the counts, and Complete tells
 * of the failure.
 */
#include "bench/midi_load/midi_tokenizer.h"

namespace cantorelle::bench {
namespace {

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Reads a variable-length quantity at p; nullptr when it runs past end.
const uint8_t* ReadVlq(const uint8_t* p, const uint8_t* end, uint32_t& value) {
  value = 0;
  while (p < end) {
    const uint8_t b = *p++;
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) {
      return p;
    }
  }
  return nullptr;
}

// Walks one track's events; false when they run past end.
bool WalkTrack(const uint8_t* p, const uint8_t* end, TokenCounts& counts) {
  // 0 means no channel message has come yet, so a leading data byte has no status to take over.
  uint8_t running = 0;
  uint64_t tick = 0;
  while (p < end) {
    uint32_t delta = 0;
    p = ReadVlq(p, end, delta);
    if (p == nullptr || p >= end) {
      return false;
    }
    tick += delta;
    ++counts.Events;
    uint8_t status = *p;
    if (status < 0x80) {
      status = running;  // running status: p stays on the first data byte
      if (status == 0) {
        return false;
      }
    } else {
      ++p;
    }
    if (status < 0xF0) {
      running = status;
      // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
      // messages two; the mask 0xE0 catches both.
      const int dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2;
      if (end - p < dataBytes) {
        return false;
      }
      if ((status & 0xF0) == 0x90 && p[1] != 0) {
        ++counts.NoteOns;
      }
      p += dataBytes;
      continue;
    }
    uint8_t type = 0;
    if (status == 0xFF) {
      if (p >= end) {
        return false;
      }
      type = *p++;
    }
    uint32_t length = 0;
    p = ReadVlq(p, end, length);
    if (p == nullptr || static_cast<uint32_t>(end - p) < length) {
      return false;
    }
    p += length;
    // End of track stops the walk even if bytes remain in the chunk; a track without it counts as
    // incomplete.
    if (status == 0xFF && type == 0x2F) {
      counts.Ticks += tick;
      return true;
    }
  }
  return false;
}

}  // namespace

TokenCounts TokenizeMidi(std::span<const uint8_t> bytes) {
  TokenCounts counts;
  const uint8_t* p = bytes.data();
  const uint8_t* end = p + bytes.size();
  if (bytes.size() < 14) {
    return counts;
  }
  counts.Complete = true;
  while (end - p >= 8) {
    const uint32_t length = ReadU32(p + 4);
    const bool track = p[0] == 'M' && p[1] == 'T' && p[2] == 'r' && p[3] == 'k';
    p += 8;
    if (static_cast<uint32_t>(end - p) < length) {
      counts.Complete = false;
      break;
    }
    if (track && !WalkTrack(p, p + length, counts)) {
      counts.Complete = false;
    }
    // Moves on by the stated length, wherever WalkTrack stopped, so tracks after a bad one are
    // still counted.
    p += length;
  }
  return counts;
}

}  // namespace cantorelle::bench
