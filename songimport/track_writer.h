#pragma once

// The tracks of the format-1 file that the import builds: channel events under running status
// only behind channel events, meta and system-exclusive lengths as variable-length quantities,
// and an end-of-track event to close each track.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "model/byte_writer.h"
#include "songimport/tolerant_walk.h"

namespace cantorelle::songimport {

// A growing buffer of bytes written through a pointer: room is made once for each event, and
// the bytes are not cleared before they are written (a large file's tracks hold megabytes).
class ByteBuffer {
 public:
  std::size_t size() const { return size_; }
  const uint8_t* data() const { return data_.get(); }
  std::span<const uint8_t> View() const { return {data_.get(), size_}; }
  void reserve(std::size_t capacity);
  // Room for n more bytes at the end; Commit(end) takes the bytes written up to end.
  uint8_t* Room(std::size_t n) {
    if (capacity_ - size_ < n) {
      reserve(std::max(capacity_ * 2, size_ + n));
    }
    return data_.get() + size_;
  }
  void Commit(const uint8_t* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  uint8_t* End() { return data_.get() + size_; }
  uint8_t* Limit() { return data_.get() + capacity_; }
  void Append(std::span<const uint8_t> bytes);

 private:
  struct Free {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t, Free> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct TrackOut {
  ByteBuffer Bytes;  // the chunk body, unless the track is kept verbatim
  // A track of the file kept byte for byte (every reader reads it as the import does): its
  // body, and where its end-of-track event lies.
  bool KeptVerbatim = false;
  std::span<const uint8_t> Verbatim;
  uint64_t EndOfTrackAt = 0;
  int64_t LastEventTick = 0;
  int64_t LastTick = 0;  // tick of the last event written
  // The events written, but for track names and the end of the track; channel events written
  // through a TrackCursor count as one or more, whatever their number.
  int64_t Events = 0;
  // The running status of the written bytes: a channel event of the same status is written
  // without its status byte. Every other event cancels it, so that standard readers, which
  // cancel running status at meta and system-exclusive events, read the same events.
  uint8_t Running = 0;
  int32_t SourceTrack = 0;  // the track of the file that the events come from
  int32_t Channel = -1;     // for a format-0 file's note tracks: their MIDI channel

  std::span<const uint8_t> Body() const { return KeptVerbatim ? Verbatim : Bytes.View(); }
  // Moves the end of a verbatim track to `tick`: the track is then written, not kept.
  void MoveEnd(int64_t tick);

  // Appends the event; returns the offset where it begins (its delta time).
  uint64_t Write(const WalkEvent& event);
  void End(int64_t tick);
};

// A word stored at any address. Stored as a word, not as bytes, so that the compiler knows the
// store changes no pointer, count or note of the walk (a store of bytes may change any object).
using UnalignedWord [[gnu::aligned(1)]] = uint64_t;

// The write position of a track during the walk of a track, held apart from the track so that
// it stays in registers: the bytes written through it could, for the compiler, be any memory,
// the track's own fields included. Load takes the track's position, Store gives it back; a
// track written in any other way meanwhile must have it given back first.
struct TrackCursor {
  TrackOut* Out = nullptr;
  uint8_t* At = nullptr;
  uint8_t* Limit = nullptr;
  uint8_t* Start = nullptr;  // At when loaded
  int64_t Last = 0;
  uint8_t Running = 0;

  void Load(TrackOut& out) {
    Out = &out;
    At = out.Bytes.End();
    Start = At;
    Limit = out.Bytes.Limit();
    Last = out.LastTick;
    Running = out.Running;
  }
  void Store() const {
    Out->Events += At != Start ? 1 : 0;
    Out->Bytes.Commit(At);
    Out->LastTick = Last;
    Out->Running = Running;
  }

  void Grow() {
    Store();
    Out->Bytes.Room(16);
    Load(*Out);
  }

  // Appends a channel event of size data bytes (1 or 2). Inlined into the walk, which calls it
  // for nearly every event of a file.
  [[gnu::always_inline]] void Channel(int64_t tick, uint8_t status, const uint8_t* data,
                                      std::ptrdiff_t size) {
    if (Limit - At < 16) {
      Grow();
    }
    const int64_t delta = tick > Last ? tick - Last : 0;
    Last += delta;
    const bool changed = status != Running;
    Running = status;
    if constexpr (std::endian::native == std::endian::little) {
      if (delta < 0x4000) {
        // The event's bytes gathered into one word and stored at once, without a branch: real
        // tracks mix one- and two-byte delta times, and events with and without a status byte,
        // at random. The bytes beyond the event are written over by the next one. The delta
        // time's bytes are those smf::PutVlq writes.
        const auto d = static_cast<uint64_t>(delta);
        const uint64_t two = d >= 0x80 ? 1 : 0;
        uint64_t word = two != 0 ? (0x80 | (d >> 7)) | ((d & 0x7F) << 8) : d;
        unsigned shift = 8 * static_cast<unsigned>(1 + two);
        word |= uint64_t{changed ? status : uint8_t{0}} << shift;
        shift += changed ? 8 : 0;
        word |= uint64_t{data[0]} << shift;
        word |= uint64_t{data[size - 1]} << (shift + 8);
        *reinterpret_cast<UnalignedWord*>(At) = word;
        At += 1 + two + (changed ? 1 : 0) + static_cast<uint64_t>(size);
        return;
      }
    }
    uint8_t* p = smf::PutLongVlq(At, static_cast<uint64_t>(delta));
    if (changed) {
      *p++ = status;
    }
    p[0] = data[0];
    p[1] = data[size - 1];
    At = p + size;
  }
};

// Removes the events at the given ranges [begin, end) of the body (sorted, each one whole
// event from its delta time on), adding their delta times to the event behind each.
void CutEvents(TrackOut& track, std::span<const std::pair<uint64_t, uint64_t>> ranges);

// The format-1 file: the header, then the tracks as chunks in order. Each written track's bytes
// are let go once they are in the file, so that a big song is not held three times over.
std::vector<uint8_t> AssembleFormat1(std::vector<TrackOut> tracks, int32_t division);

}  // namespace cantorelle::songimport
