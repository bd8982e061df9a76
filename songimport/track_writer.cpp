/*
 * Turns events into the bytes of tracks and joins the tracks into one format-1 file. Write and End
 * append to a growing buffer, with LastTick as the base of the next delta time, so events are
 * expected in tick order. A track is either a view of the source file's bytes or a buffer of its
 * own; Body() hides which, and MoveEnd and CutEvents switch a track to its own buffer.
 * AssembleFormat1 comes last, since it consumes the tracks.
 */
#include "songimport/track_writer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "model/byte_reader.h"
#include "model/byte_writer.h"

namespace cantorelle::songimport {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

// Marks the pages of a large block for huge pages, so that writing it costs a page fault for
// each 2 MB rather than for each 4 kB: a large song's tracks and file are megabytes, written
// once. The mark is only a hint; nothing but the speed depends on it.
void AdviseHugePages(void* block, std::size_t size) {
  if (size < kHugePage) {
    return;
  }
  // madvise takes a page-aligned address, which a vector's block need not have, so the start is
  // rounded down to its page.
  const auto begin = reinterpret_cast<uintptr_t>(block) / kPage * kPage;
  const auto end = reinterpret_cast<uintptr_t>(block) + size;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

// Blocks come from malloc or aligned_alloc, and free is the match for both; delete would not be.
void ByteBuffer::Free::operator()(uint8_t* p) const {
  std::free(p);
}

void ByteBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) {
    return;
  }
  // A large block is whole huge pages, on a huge-page boundary.
  const bool large = capacity >= kHugePage;
  if (large) {
    // Whole huge pages: 3 MB becomes 4 MB. aligned_alloc wants a size that is a multiple of the
    // alignment, and the rounded size is what capacity_ records.
    capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
  }
  void* block = large ? std::aligned_alloc(kHugePage, capacity) : std::malloc(capacity);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  AdviseHugePages(block, capacity);
  std::unique_ptr<uint8_t, Free> grown(static_cast<uint8_t*>(block));
  if (size_ > 0) {
    std::copy(data_.get(), data_.get() + size_, grown.get());
  }
  // This frees the old block, so pointers got earlier from Room, End or Limit are stale; a
  // TrackCursor has to load again.
  data_ = std::move(grown);
  capacity_ = capacity;
}

// The bytes must not lie in this buffer: Room may free the block they are in before they are
// copied.
void ByteBuffer::Append(std::span<const uint8_t> bytes) {
  uint8_t* p = Room(bytes.size());
  Commit(std::copy(bytes.begin(), bytes.end(), p));
}

uint64_t TrackOut::Write(const WalkEvent& event) {
  const uint64_t begin = Bytes.size();
  // One reservation covers the delta time, the status, a meta type, the length and the data, so p
  // stays valid to the end.
  uint8_t* p = Bytes.Room(2 * smf::kLongestVlq + 2 + event.Data.size());
  const int64_t delta = event.Tick - LastTick;
  p = smf::PutVlq(p, static_cast<uint64_t>(delta > 0 ? delta : 0));
  // An event behind the last one gets delta 0 and does not move the track back: after tick 480, an
  // event at 470 is written at 480.
  LastTick = delta > 0 ? event.Tick : LastTick;
  *p++ = event.Status;
  Running = event.Status < 0xF0 ? event.Status : 0;
  if (event.Status < 0xF0) {
    const std::size_t size = event.Data.size();
    // A channel event must bring at least one data byte; this one is read unchecked.
    p[0] = event.Data[0];
    if (size == 2) {
      p[1] = event.Data[1];
    }
    Bytes.Commit(p + size);
    ++Events;
    return begin;
  }
  if (event.Status == 0xFF) {
    *p++ = event.MetaType;
  }
  p = smf::PutVlq(p, event.Data.size());
  Bytes.Commit(std::copy(event.Data.begin(), event.Data.end(), p));
  Events += event.Status == 0xFF && event.MetaType == 0x03 ? 0 : 1;
  return begin;
}

void TrackOut::End(int64_t tick) {
  uint8_t* p = Bytes.Room(smf::kLongestVlq + 3);
  // An end before the last event falls on that event's tick.
  p = smf::PutVlq(p, static_cast<uint64_t>(std::max<int64_t>(tick - LastTick, 0)));
  LastTick = std::max(LastTick, tick);
  *p++ = 0xFF;
  *p++ = 0x2F;
  *p++ = 0x00;
  Running = 0;
  Bytes.Commit(p);
}

void TrackOut::MoveEnd(int64_t tick) {
  if (!KeptVerbatim || LastTick >= tick) {
    return;
  }
  ByteBuffer written;
  written.reserve(EndOfTrackAt + smf::kLongestVlq + 3);
  written.Append(Verbatim.first(EndOfTrackAt));
  Bytes = std::move(written);
  KeptVerbatim = false;
  // The old end event is not copied, so the new delta counts from the last event before it: from
  // 960 to an end at 1920 it is 960.
  LastTick = LastEventTick;
  End(tick);
}

void CutEvents(TrackOut& track, std::span<const std::pair<uint64_t, uint64_t>> ranges) {
  if (ranges.empty()) {
    return;
  }
  const std::span<const uint8_t> body = track.Body();
  const uint8_t* const base = body.data();
  const uint64_t size = body.size();
  const uint8_t* const end = base + size;
  ByteBuffer out;
  out.reserve(size + smf::kLongestVlq);
  uint64_t copied = 0;  // base[copied..] is still to be copied
  uint64_t carry = 0;   // delta times of the events cut since the last one kept
  // Copies the kept events from `copied` to `to`, the first taking the carried delta times.
  const auto keep = [&](uint64_t to) {
    uint32_t delta = 0;
    const uint8_t* rest = smf::ReadVlq(base + copied, end, delta);
    uint8_t* p = out.Room(smf::kLongestVlq + (base + to - rest));
    // Only the first event behind a cut changes: with 100 ticks cut and a delta of its own of 20,
    // it gets 120 and keeps its tick.
    p = smf::PutVlq(p, carry + delta);
    out.Commit(std::copy(rest, base + to, p));
    carry = 0;
  };
  for (const auto& [begin, stop] : ranges) {
    // A range that overlaps the one before or runs past the body is passed over whole.
    if (begin < copied || stop > size) {
      continue;
    }
    // Ranges that touch have nothing to keep between them; their delta times add up in carry.
    if (begin > copied) {
      keep(begin);
    }
    uint32_t cutDelta = 0;
    smf::ReadVlq(base + begin, end, cutDelta);
    carry += cutDelta;
    copied = stop;
  }
  if (copied < size) {
    keep(size);
  }
  // base may point into track.Bytes, so the buffer is replaced only after the last copy.
  track.Bytes = std::move(out);
  track.KeptVerbatim = false;
}

std::vector<uint8_t> AssembleFormat1(std::vector<TrackOut> tracks, int32_t division) {
  // The header chunk: a 4-byte tag, a 4-byte length and 6 bytes of data. Each track adds 8 bytes
  // for its own tag and length.
  std::size_t size = 14;
  for (const TrackOut& track : tracks) {
    size += 8 + track.Body().size();
  }
  std::vector<uint8_t> file;
  file.reserve(size >= kHugePage ? (size + kHugePage - 1) / kHugePage * kHugePage : size);
  // Marked before the first byte is written, as the page faults come with the writing; the reserve
  // above keeps the block from moving.
  AdviseHugePages(file.data(), file.capacity());
  smf::AppendText(file, "MThd");
  smf::AppendU32(file, 6);
  const auto count = static_cast<uint16_t>(std::min<std::size_t>(tracks.size(), 0xFFFF));
  smf::AppendU16(file, 1);
  smf::AppendU16(file, count);
  smf::AppendU16(file, static_cast<uint16_t>(division));
  for (TrackOut& track : tracks) {
    smf::AppendText(file, "MTrk");
    const std::span<const uint8_t> body = track.Body();
    smf::AppendU32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    track.Bytes = ByteBuffer();
  }
  return file;
}

}  // namespace cantorelle::songimport
