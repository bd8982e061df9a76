// Standard MIDI File reader for playback: the "MThd" header, then every "MTrk" chunk walked by
// its stated length (cut short at the end of the bytes), events with running status per track,
// and meta and system-exclusive lengths as variable-length quantities (model/byte_reader.h).
#include "model/smf_events.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "model/byte_reader.h"

namespace cantorelle {
namespace {

class ByteCursor {
 public:
  ByteCursor(std::span<const uint8_t> bytes, size_t begin, size_t end)
      : bytes_(bytes), pos_(begin), end_(std::min(end, bytes.size())) {}

  bool AtEnd() const { return pos_ >= end_; }
  size_t Pos() const { return pos_; }
  // The AtEnd test has to come first: a start past the clamped end gives pos_ > end_, where the
  // unsigned subtraction would wrap to a huge count and let Take and Skip through.
  size_t Remaining() const { return AtEnd() ? 0 : end_ - pos_; }
  std::optional<uint8_t> Peek() const {
    if (AtEnd())
      return std::nullopt;
    return bytes_[pos_];
  }
  std::optional<uint8_t> Next() {
    if (AtEnd())
      return std::nullopt;
    return bytes_[pos_++];
  }
  // A variable-length quantity by the rule of model/byte_reader.h; one too large is kTooLarge.
  std::optional<uint32_t> Quantity() {
    if (AtEnd())
      return std::nullopt;
    uint32_t value = 0;
    const uint8_t* const at = bytes_.data() + pos_;
    const uint8_t* const behind = smf::ReadVlq(at, bytes_.data() + end_, value);
    if (behind == nullptr) {
      // A quantity that cannot be read uses up the whole range, so nothing after it can be
      // mistaken for an event.
      pos_ = end_;
      return std::nullopt;
    }
    pos_ += static_cast<size_t>(behind - at);
    return value;
  }
  std::optional<std::span<const uint8_t>> Take(uint32_t count) {
    // The count is compared with what remains rather than added to pos_, so a huge stated length
    // cannot overflow the test. On failure the cursor stays where it was.
    if (count > Remaining())
      return std::nullopt;
    const std::span<const uint8_t> out = bytes_.subspan(pos_, count);
    pos_ += count;
    return out;
  }
  bool Skip(uint32_t count) {
    if (count > Remaining())
      return false;
    pos_ += count;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_;
  size_t end_;
};

// Expects a channel status below 0xF0. Program change (0xCn) and channel pressure (0xDn) carry one
// data byte, the others two: 0xC5 gives kind 0xC0 and so 1, 0x93 gives 0x90 and so 2.
int ChannelDataBytes(uint8_t status) {
  const uint8_t kind = status & 0xF0u;
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Data bytes of the system common and real-time messages that may appear, illegally, in a track.
int SystemDataBytes(uint8_t status) {
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    default:
      return 0;
  }
}

// Adds in 64 bits and stops at the largest int32_t, so ticks never decrease however large the
// deltas: 2147483000 plus 1000 gives 2147483647.
int32_t AddTicks(int32_t tick, uint32_t delta) {
  const int64_t sum = static_cast<int64_t>(tick) + delta;
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// Reads one track's events; a truncated or garbled track keeps the events read before the fault.
SmfTrack ReadTrack(SmfTrackWalker walker) {
  SmfTrack track;
  SmfEventView view;
  while (walker.Next(view)) {
    SmfEvent event;
    event.Tick = view.Tick;
    event.Status = view.Status;
    event.MetaType = view.MetaType;
    event.Data1 = view.Data1;
    event.Data2 = view.Data2;
    // The view's payload points into the file's bytes, so it is copied here to let the event
    // outlive them.
    event.Payload.assign(view.Payload.begin(), view.Payload.end());
    track.Events.push_back(std::move(event));
  }
  // The walker stops after an end-of-track event, so when the track has one it is the last entry
  // and its tick is the end. The delta of an event that broke off is not counted.
  track.EndTick = track.Events.empty() ? 0 : track.Events.back().Tick;
  return track;
}

}  // namespace

SmfTrackWalker::SmfTrackWalker(std::span<const uint8_t> bytes, SmfChunkRange range)
    : bytes_(bytes), pos_(range.Begin), end_(range.End) {}

// Each call resumes at pos_ and carries tick_, running_ and ended_ over from the call before, so
// the events must be read in order. After a false return the event may be partly filled and must
// not be used.
bool SmfTrackWalker::Next(SmfEventView& event) {
  ByteCursor cursor(bytes_, pos_, end_);
  bool got = false;
  while (!got && !ended_ && !cursor.AtEnd()) {
    // Every break below leaves this flag set, which is what makes all later calls return false at
    // once.
    ended_ = true;  // until the event has been read whole
    auto delta = cursor.Quantity();
    if (!delta)
      break;
    // The delta counts even when the message after it is skipped: a delta of 10 before 0xF8 and of
    // 5 before a note-on put the note 15 ticks on.
    tick_ = AddTicks(tick_, *delta);
    auto first = cursor.Peek();
    if (!first)
      break;
    uint8_t status = running_;
    // Only a byte with the top bit set is consumed as a status; otherwise it stays unread and
    // becomes the first data byte. After 90 3C 40, the bytes 00 3E 40 are delta 0 and another 0x90
    // event with Data1 0x3E.
    if (*first & 0x80u) {
      status = *first;
      cursor.Next();
    }
    if (status == 0)
      break;  // a data byte with no running status to apply
    event = SmfEventView{};
    event.Tick = tick_;
    event.Status = status;
    bool last = false;
    if (status == 0xFF) {
      running_ = 0;
      auto type = cursor.Next();
      auto length = cursor.Quantity();
      if (!type || !length)
        break;
      auto payload = cursor.Take(*length);
      if (!payload)
        break;
      event.MetaType = *type;
      event.Payload = *payload;
      // The end-of-track event is still handed out; only the calls after it return false, and
      // bytes behind it in the chunk are not read.
      last = event.MetaType == 0x2F;
    } else if (status == 0xF0 || status == 0xF7) {
      running_ = 0;
      auto length = cursor.Quantity();
      if (!length)
        break;
      auto payload = cursor.Take(*length);
      if (!payload)
        break;
      event.Payload = *payload;
    } else if (status > 0xF0) {
      // System common messages (0xF1 to 0xF7) cancel running status, while real-time messages from
      // 0xF8 up may stand between channel events without disturbing it.
      if (status < 0xF8)
        running_ = 0;
      if (!cursor.Skip(static_cast<uint32_t>(SystemDataBytes(status))))
        break;
      ended_ = false;
      continue;  // nothing a file player sends
    } else {
      running_ = status;
      auto d1 = cursor.Next();
      if (!d1)
        break;
      // A byte with the top bit set in a data position is not taken as a new status; the bit is
      // dropped, so 0xBC is read as 0x3C.
      event.Data1 = *d1 & 0x7Fu;
      if (ChannelDataBytes(status) == 2) {
        auto d2 = cursor.Next();
        if (!d2)
          break;
        event.Data2 = *d2 & 0x7Fu;
      }
    }
    ended_ = last;
    got = true;
  }
  pos_ = cursor.Pos();
  return got;
}

Result<SmfLayout> ParseSmfLayout(std::span<const uint8_t> bytes) {
  // The 14 bytes are the 8-byte chunk header and the three 16-bit fields. This test is what allows
  // the reads at 4, 8 and 12 to be dereferenced unchecked.
  if (bytes.size() < 14 || !smf::HasTag(bytes, 0, "MThd")) {
    return Result<SmfLayout>::Failure("not a Standard MIDI File (no MThd header)");
  }
  const uint32_t headerLength = *smf::ReadU32(bytes, 4);
  if (headerLength < 6)
    return Result<SmfLayout>::Failure("MThd header shorter than 6 bytes");
  SmfLayout layout;
  layout.Format = *smf::ReadU16(bytes, 8);
  const uint32_t division = *smf::ReadU16(bytes, 12);
  if (division & 0x8000u) {
    return Result<SmfLayout>::Failure("time-code (SMPTE) divisions are not supported");
  }
  if (division == 0)
    return Result<SmfLayout>::Failure("division of 0 ticks per quarter note");
  layout.Division = static_cast<int32_t>(division);

  // A header longer than 6 bytes is skipped by its stated length; the usual length of 6 puts the
  // first chunk at byte 14.
  size_t at = 8 + static_cast<size_t>(std::min<uint32_t>(headerLength, 0x7FFFFFFFu));
  while (at + 8 <= bytes.size()) {
    const uint32_t length = *smf::ReadU32(bytes, at + 4);
    const size_t begin = at + 8;
    // The end is not clamped to the bytes: ByteCursor does that when the track is walked, and the
    // loop condition stops the chunk walk. A chunk of length 0 still moves on by its 8 header
    // bytes.
    const size_t end = begin + length;
    if (smf::HasTag(bytes, at, "MTrk")) {
      layout.Tracks.push_back({begin, end});
    }
    at = end;
  }
  return layout;
}

Result<SmfFile> ParseSmfEvents(std::span<const uint8_t> bytes) {
  Result<SmfLayout> layout = ParseSmfLayout(bytes);
  if (!layout)
    return Result<SmfFile>::Failure(layout.Message());
  SmfFile file;
  file.Format = layout->Format;
  file.Division = layout->Division;
  // Each track gets a fresh walker, so ticks restart at 0 and no running status passes from one
  // track to the next.
  for (const SmfChunkRange& range : layout->Tracks)
    file.Tracks.push_back(ReadTrack(SmfTrackWalker(bytes, range)));
  return file;
}

}  // namespace cantorelle
