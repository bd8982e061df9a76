/*
 * Checks the header of a MIDI file and cuts the bytes behind it into track bodies. ReadSmfHeader
 * comes first, because its FirstChunk is the offset at which FindTracks starts. Header faults fail
 * the import, while damage FindTracks meets becomes a sentence in the repairs list and the scan
 * goes on where it can. The bodies are views into the caller's bytes, which must outlive them.
 */
#include "songimport/chunk_scan.h"

#include <algorithm>
#include <string>

#include "model/byte_reader.h"
#include "songimport/tolerant_walk.h"

namespace cantorelle::songimport {
namespace {

// A tag of four printable ASCII characters is taken as the type of a chunk.
bool LooksLikeTag(std::span<const uint8_t> bytes, uint64_t at) {
  // Has no bounds check of its own: FindTracks calls it only where at least 8 bytes remain.
  for (uint64_t i = at; i < at + 4; ++i) {
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) {
      return false;
    }
  }
  return true;
}

// "1 byte <where> was" or "3 bytes <where> were".
std::string BytesWere(uint64_t count, std::string_view where) {
  std::string text = std::to_string(count) + (count == 1 ? " byte " : " bytes ");
  text += where;
  return text + (count == 1 ? " was" : " were");
}

std::string Bytes(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// Offset of the next "MTrk" tag at or behind `from`, or the size of the bytes.
uint64_t NextTrackTag(std::span<const uint8_t> bytes, uint64_t from) {
  static constexpr std::string_view kTag = "MTrk";
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  const std::string_view all(begin, bytes.size());
  const auto found = all.find(kTag, from);
  return found == std::string_view::npos ? bytes.size() : found;
}

}  // namespace

Result<SmfHeader> ReadSmfHeader(std::span<const uint8_t> bytes, std::string_view path) {
  using R = Result<SmfHeader>;
  const std::string file(path);
  if (!smf::HasTag(bytes, 0, "MThd")) {
    return R::Failure(file +
                      " is not a Standard MIDI File: it does not begin with an \"MThd\" "
                      "header.");
  }
  const auto length = smf::ReadU32(bytes, 4);
  const auto format = smf::ReadU16(bytes, 8);
  const auto count = smf::ReadU16(bytes, 10);
  const auto division = smf::ReadU16(bytes, 12);
  // A declared length under 6 is refused too, since format, track count and division take 2 bytes
  // each.
  if (!length || *length < 6 || !format || !count || !division) {
    return R::Failure(file + " ends inside its MIDI header.");
  }
  if (*format == 2) {
    return R::Failure(file +
                      " is a format-2 MIDI file (a set of independent patterns), which "
                      "cannot be imported.");
  }
  if (*format > 2) {
    return R::Failure(file + " has the unknown MIDI file format " + std::to_string(*format) + ".");
  }
  if ((*division & 0x8000) != 0) {
    return R::Failure(file + " counts its time in SMPTE frames, which cannot be imported.");
  }
  if (*division == 0) {
    return R::Failure(file + " has a division of 0 ticks per quarter note.");
  }
  // The declared length places the first chunk: 6 gives offset 14, 10 gives 18. The sum is made in
  // 64 bits, so it cannot wrap.
  return SmfHeader{*format, *count, *division, 8 + uint64_t{*length}};
}

std::vector<std::span<const uint8_t>> FindTracks(std::span<const uint8_t> bytes,
                                                 uint64_t firstChunk,
                                                 std::vector<std::string>& repairs) {
  std::vector<std::span<const uint8_t>> tracks;
  const uint64_t size = bytes.size();
  uint64_t pos = firstChunk;
  while (pos < size) {
    if (size - pos < 8) {
      repairs.push_back(BytesWere(size - pos, "behind the last chunk") + " ignored.");
      break;
    }
    // At least 8 bytes remain here, so the length can be read and size - begin below cannot wrap
    // under 0.
    const uint64_t length = *smf::ReadU32(bytes, pos + 4);
    const uint64_t begin = pos + 8;
    if (smf::HasTag(bytes, pos, "MTrk")) {
      const auto number = std::to_string(tracks.size());
      if (length <= size - begin) {
        tracks.push_back(bytes.subspan(begin, length));
        pos = begin + length;
        continue;
      }
      repairs.push_back("The chunk length of track " + number +
                        " runs past the end of the file: the track was read to the end of the "
                        "file.");
      // Where the end-of-track event lies inside, and another track follows it, the length
      // was simply wrong: the next track is read too.
      const auto rest = bytes.subspan(begin);
      SkipEvents skip;
      const TrackWalk walk = WalkTolerantly(rest, skip);
      // StoppedAt counts from begin, not from the start of the file: with begin 22 and StoppedAt
      // 100, the next tag must stand at 122.
      if (walk.EndOfTrack && smf::HasTag(bytes, begin + walk.StoppedAt, "MTrk")) {
        tracks.push_back(rest.first(walk.StoppedAt));
        pos = begin + walk.StoppedAt;
        continue;
      }
      tracks.push_back(rest);
      break;
    }
    if (LooksLikeTag(bytes, pos)) {
      const std::string tag(reinterpret_cast<const char*>(bytes.data() + pos), 4);
      repairs.push_back("An unknown chunk \"" + tag + "\" of " + Bytes(length) + " was skipped.");
      // The repair above already names the declared length. With no end to jump to, the scan stops
      // here and keeps the tracks found so far.
      if (length > size - begin) {
        break;
      }
      pos = begin + length;
      continue;
    }
    // Starting one byte on guarantees progress. With pos 40 and the next tag at 45, 5 bytes are
    // reported as skipped; with no tag, next equals size and the loop ends.
    const uint64_t next = NextTrackTag(bytes, pos + 1);
    if (next < size) {
      repairs.push_back(BytesWere(next - pos, "between two chunks") + " skipped.");
    } else {
      repairs.push_back(BytesWere(size - pos, "behind the last chunk") + " ignored.");
    }
    pos = next;
  }
  return tracks;
}

}  // namespace cantorelle::songimport
