#include "model/midi_reader.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <limits>

#include "model/byte_reader.h"
#include "model/event_walk.h"
#include "model/midi_messages.h"
#include "model/song_length_walk.h"
#include "model/text_codec.h"

namespace cantorelle {

namespace {

using smf::WalkCursor;
using smf::WalkStop;

constexpr int32_t kMaxChunks = 16;
constexpr uint32_t kInt32Max = std::numeric_limits<int32_t>::max();

constexpr bool IsNoteOn(uint8_t status) {
  return (status & 0xF0) == 0x90;
}
constexpr bool IsNoteOff(uint8_t status) {
  return (status & 0xF0) == 0x80;
}

// The walk's event handler: adds the notes, pairs the note-offs and keeps the track's name. Every
// note's Status is a note-on status of its channel, so the latest earlier note that a note-off
// (same channel and pitch) or a note-on of velocity 0 (same status and pitch) matches is the latest
// note of that channel and pitch, whether or not it was paired before: one index per channel and
// pitch byte finds it.
class NoteFiller {
 public:
  // notes: the track's notes, empty. Appending grows it should the room reserved not do.
  explicit NoteFiller(std::vector<NoteEvent>& notes) : notes_(notes) { latest_.fill(-1); }

  // The first track-name event names the track; later ones are left out.
  void Meta(uint8_t type, const uint8_t* body, uint32_t length) {
    if (type == kTrackNameMeta && name_ == nullptr) {
      name_ = body;
      nameLength_ = length;
    }
  }
  // The name as UTF-8, empty when the walk met none.
  std::string Name() const {
    return name_ == nullptr ? std::string()
                            : Cp1252ToUtf8(std::span<const uint8_t>(name_, nameLength_));
  }

  // Inlined into the walk loop: the loop runs it for every channel event of the file.
  [[gnu::always_inline]] void Channel(uint8_t status, uint8_t pitch, uint8_t velocity,
                                      int64_t tick) {
    if (IsNoteOn(status) && velocity != 0) {
      Latest(status, pitch) = static_cast<int32_t>(notes_.size());
      NoteEvent note;
      note.StartTick = static_cast<int32_t>(tick);
      note.Status = status;
      note.Pitch = pitch;
      notes_.push_back(note);
    } else if (IsNoteOn(status) || IsNoteOff(status)) {
      const int32_t index = Latest(status, pitch);
      if (index >= 0) {
        NoteEvent& note = notes_[static_cast<std::size_t>(index)];
        // In 64 bits: ticks beyond the 32-bit range make the track fail after the walk, and must
        // not overflow meanwhile.
        note.Duration = static_cast<int32_t>(tick - note.StartTick);
      }
    }
  }

 private:
  // Pitch bytes are taken as read, 0 to 255.
  int32_t& Latest(uint8_t status, uint8_t pitch) { return latest_[(status & 0x0F) * 256 + pitch]; }

  static constexpr uint8_t kTrackNameMeta = 0x03;

  std::vector<NoteEvent>& notes_;
  std::array<int32_t, 16 * 256> latest_;
  const uint8_t* name_ = nullptr;  // inside the file's bytes, which outlive the walk
  uint32_t nameLength_ = 0;
};

// The reader's walk over the file, one note track after the other.
class NoteTrackReader {
 public:
  NoteTrackReader(std::span<const uint8_t> bytes, std::string_view path)
      : bytes_(bytes), path_(path) {}

  // Reads note track `number` whose chunk starts at `offset`; on success `offset` becomes the
  // position of the next chunk.
  std::optional<Result<MidiLayer>> ReadTrack(int32_t number, uint64_t& offset, TrackNotes& track) {
    if (!smf::HasTag(bytes_, offset, "MTrk")) {
      return Result<MidiLayer>::Failure(MissingTrackMessage(number, path_));
    }
    if (bytes_.size() - offset < 8) {
      return Result<MidiLayer>::Failure(TruncatedTrackMessage(number, path_));
    }
    // One walk stores the notes as it goes. A note-on takes at least three bytes (a delta time
    // and two data bytes), so a third of the chunk's stated length is room for all of its notes
    // whenever the end-of-track event lies inside the chunk, as it does in a well-formed file;
    // only the pages the notes fill are ever touched. Should the walk run past the stated
    // length, the vector grows.
    const uint64_t room =
        std::min<uint64_t>(*smf::ReadU32(bytes_, offset + 4), bytes_.size() - offset - 8);
    ReserveNotes(track.Notes, static_cast<std::size_t>(room / 3));
    WalkCursor walked{bytes_.data() + offset + 8, bytes_.data() + bytes_.size(), running_, 0};
    NoteFiller filler(track.Notes);
    switch (smf::WalkTrack<true>(walked, filler)) {
      case WalkStop::EndOfTrack:
        break;
      case WalkStop::OutOfBytes:
        return Result<MidiLayer>::Failure(TruncatedTrackMessage(number, path_));
      case WalkStop::TooLarge:
        return Result<MidiLayer>::Failure(QuantityTooLongReason(number));
    }
    if (!track.Notes.empty() && walked.tick > kInt32Max) {
      return Result<MidiLayer>::Failure(TooManyTicksReason(number));
    }
    // The next chunk begins behind the end-of-track event's length byte, whatever its value.
    const auto lengthByte = static_cast<uint64_t>(walked.at - bytes_.data());
    // The room is given back where the notes use little of it: a walk that ended far short of
    // the stated length, or a track of other events (a copy of few notes, if any).
    if (lengthByte - (offset + 8) < room / 2 || track.Notes.size() < track.Notes.capacity() / 8) {
      track.Notes.shrink_to_fit();
    }
    track.NoteCount = static_cast<int32_t>(track.Notes.size());
    track.Name = filler.Name();
    // An end-of-track event cut short of its length byte ("00 FF 2F" as the last bytes of the
    // file, or of a chunk that another chunk follows): the next chunk begins where the length
    // byte would be.
    const uint64_t statedEnd = offset + 8 + uint64_t{*smf::ReadU32(bytes_, offset + 4)};
    track.EndOfTrackCut = lengthByte == bytes_.size() ||
                          (lengthByte == statedEnd && smf::HasTag(bytes_, lengthByte, "MTrk"));
    track.ChunkOffset = offset;
    track.ChunkEnd = track.EndOfTrackCut ? lengthByte : lengthByte + 1;
    walked_.push_back(smf::WalkedTrack{offset, lengthByte, running_, walked.running, walked.tick});
    running_ = walked.running;
    offset = track.ChunkEnd;
    return std::nullopt;
  }

  const std::vector<smf::WalkedTrack>& Walked() const { return walked_; }

 private:
  std::span<const uint8_t> bytes_;
  std::string_view path_;
  uint8_t running_ = 0;  // kept from one note track to the next
  std::vector<smf::WalkedTrack> walked_;
};

}  // namespace

// A large reservation is rounded up to whole 2 MB huge pages and
// its pages are marked for huge pages, so that the notes fill a huge page per fault instead of a
// 4 kB page each: a large file's notes otherwise cost thousands of faults. The allocator takes
// such a block straight from the kernel, with its header in the page before, so the huge pages
// begin at the first 2 MB boundary inside the block. The mark is only a hint, given for the pages
// the block lies on: wherever the block comes from, nothing but the speed depends on it.
void ReserveNotes(std::vector<NoteEvent>& notes, std::size_t count) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  constexpr std::size_t kPage = 4096;
  const std::size_t bytes = count * sizeof(NoteEvent);
  if (bytes < kHugePage / 2) {
    notes.reserve(count);
    return;
  }
  notes.reserve((bytes + kHugePage - 1) / kHugePage * kHugePage / sizeof(NoteEvent));
  const auto begin = reinterpret_cast<uintptr_t>(notes.data()) / kPage * kPage;
  const auto end = reinterpret_cast<uintptr_t>(notes.data() + notes.capacity());
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

Result<MidiLayer> LoadMidiFile(std::span<const uint8_t> bytes, std::string_view path,
                               bool sourceIsKar) {
  using R = Result<MidiLayer>;
  if (!smf::HasTag(bytes, 0, "MThd")) {
    return R::Failure(MissingHeaderMessage(path));
  }
  const auto headerLength = smf::ReadU32(bytes, 4);
  const auto format = smf::ReadU16(bytes, 8);
  if (!headerLength || !format) {
    return R::Failure(TruncatedFileMessage(path));
  }
  if (*headerLength > kInt32Max) {
    return R::Failure(HeaderLengthReason(*headerLength));
  }
  if ((*format & 0x8000) != 0) {
    return R::Failure(FormatFieldReason(*format));
  }
  if (*format != 1) {
    return R::Failure(NotType1Message());
  }
  const auto chunkCount = smf::ReadU16(bytes, 10);
  const auto division = smf::ReadU16(bytes, 12);
  if (!chunkCount) {
    return R::Failure(TruncatedFileMessage(path));
  }
  if ((*chunkCount & 0x8000) != 0) {
    return R::Failure(TrackCountFieldReason(*chunkCount));
  }
  if (!division) {
    return R::Failure(TruncatedFileMessage(path));
  }
  if ((*division & 0x8000) != 0) {
    return R::Failure(TimeCodeDivisionReason(*division));
  }
  if (*division == 0) {
    return R::Failure(ZeroDivisionMessage(path));
  }

  MidiLayer layer;
  layer.Division = *division;
  uint64_t offset = 8 + uint64_t{*headerLength};
  if (!smf::HasTag(bytes, offset, "MTrk")) {
    return R::Failure(MissingTrackMessage(0, path));
  }
  // At most 16 chunks are read: the conductor, for a karaoke file its two karaoke tracks, and
  // the note tracks. A header that leaves no note track fails whatever the chunks hold.
  const int32_t skippedChunks = sourceIsKar ? 3 : 1;
  const int32_t trackCount = std::min<int32_t>(*chunkCount, kMaxChunks) - skippedChunks;
  if (trackCount < 1) {
    return R::Failure(NoNoteTrackReason(*chunkCount, sourceIsKar));
  }
  // The conductor track and the karaoke tracks are skipped whole, by their lengths.
  for (int32_t skipped = 0; skipped < skippedChunks; ++skipped) {
    const auto length = smf::ReadU32(bytes, offset + 4);
    if (!length) {
      return R::Failure(TruncatedFileMessage(path));
    }
    if (*length > kInt32Max) {
      return R::Failure(ChunkLengthReason(*length));
    }
    offset += 8 + uint64_t{*length};
  }

  layer.TrackCount = trackCount;
  layer.Tracks.resize(static_cast<std::size_t>(trackCount));
  NoteTrackReader reader(bytes, path);
  for (int32_t i = 1; i <= trackCount; ++i) {
    if (auto failure = reader.ReadTrack(i, offset, layer.Tracks[static_cast<std::size_t>(i - 1)])) {
      return std::move(*failure);
    }
  }
  layer.Length = smf::SongLengthWithWalkedTracks(bytes, reader.Walked());
  if (layer.Length > kMaxSongLengthSteps) {
    return R::Failure(TooLongMessage(layer.Length, path));
  }
  return layer;
}

}  // namespace cantorelle
