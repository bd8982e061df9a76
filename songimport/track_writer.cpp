#include "songimport/track_writer.h"

#include <algorithm>

#include "kar/kar_bytes.h"
#include "model/event_walk.h"

namespace cantorelle::songimport {

uint64_t TrackOut::Write(const WalkEvent& event) {
  const uint64_t begin = Bytes.size();
  const auto delta = static_cast<uint64_t>(std::max<int64_t>(event.Tick - LastTick, 0));
  if (delta < 0x80) {
    Bytes.push_back(static_cast<uint8_t>(delta));
  } else {
    kar::AppendVlq(Bytes, delta);
  }
  LastTick = std::max(LastTick, event.Tick);
  Bytes.push_back(event.Status);
  if (event.Status < 0xF0) {
    Bytes.insert(Bytes.end(), event.Data.begin(), event.Data.end());
    HasNotes = HasNotes || ((event.Status & 0xF0) == 0x90 && event.Data.size() == 2 &&
                            event.Data[1] != 0);
    ++Events;
    return begin;
  }
  if (event.Status == 0xFF) {
    Bytes.push_back(event.MetaType);
  }
  kar::AppendVlq(Bytes, event.Data.size());
  Bytes.insert(Bytes.end(), event.Data.begin(), event.Data.end());
  Events += event.Status == 0xFF && event.MetaType == 0x03 ? 0 : 1;
  return begin;
}

void TrackOut::End(int64_t tick) {
  kar::AppendVlq(Bytes, static_cast<uint64_t>(std::max<int64_t>(tick - LastTick, 0)));
  LastTick = std::max(LastTick, tick);
  Bytes.insert(Bytes.end(), {0xFF, 0x2F, 0x00});
}

void CutEvents(TrackOut& track, std::span<const std::pair<uint64_t, uint64_t>> ranges) {
  if (ranges.empty()) {
    return;
  }
  const std::vector<uint8_t>& in = track.Bytes;
  std::vector<uint8_t> out;
  out.reserve(in.size());
  uint64_t copied = 0;  // in[copied..] is still to be copied
  uint64_t carry = 0;   // delta times of the events cut since the last one kept
  const uint8_t* const base = in.data();
  const uint8_t* const end = base + in.size();
  for (const auto& [begin, stop] : ranges) {
    if (begin < copied || stop > in.size()) {
      continue;
    }
    if (begin > copied) {
      // The kept events in front of this cut: the first of them takes the carried delta.
      uint32_t delta = 0;
      const uint8_t* rest = smf::ReadVlq(base + copied, end, delta);
      kar::AppendVlq(out, carry + delta);
      out.insert(out.end(), rest, base + begin);
      carry = 0;
    }
    uint32_t cutDelta = 0;
    smf::ReadVlq(base + begin, end, cutDelta);
    carry += cutDelta;
    copied = stop;
  }
  if (copied < in.size()) {
    uint32_t delta = 0;
    const uint8_t* rest = smf::ReadVlq(base + copied, end, delta);
    kar::AppendVlq(out, carry + delta);
    out.insert(out.end(), rest, end);
  }
  track.Bytes = std::move(out);
}

std::vector<uint8_t> AssembleFormat1(std::span<const TrackOut> tracks, int32_t division) {
  std::size_t size = 14;
  for (const TrackOut& track : tracks) {
    size += 8 + track.Bytes.size();
  }
  std::vector<uint8_t> file;
  file.reserve(size);
  kar::AppendText(file, "MThd");
  kar::AppendU32(file, 6);
  const auto count = static_cast<uint16_t>(std::min<std::size_t>(tracks.size(), 0xFFFF));
  file.insert(file.end(), {0x00, 0x01, static_cast<uint8_t>(count >> 8),
                           static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(division >> 8),
                           static_cast<uint8_t>(division & 0xFF)});
  for (const TrackOut& track : tracks) {
    kar::AppendText(file, "MTrk");
    kar::AppendU32(file, static_cast<uint32_t>(track.Bytes.size()));
    file.insert(file.end(), track.Bytes.begin(), track.Bytes.end());
  }
  return file;
}

}  // namespace cantorelle::songimport
