// The karaoke layer of a .KAR file, read the way this program writes it: the header chunk, the
// conductor track (skipped by its length), the information track and the lyric track, each
// chunk directly behind the one before. The two karaoke tracks are walked event by event up to
// their end-of-track events; their length fields are not read. The singer tracks of a duet,
// behind the note tracks, are found by the chunks' stated lengths (kar/singer_tracks.h).

#include "kar/kar_reader.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "kar/kar_texts.h"
#include "kar/singer_tracks.h"
#include "model/byte_reader.h"
#include "model/lyric_events.h"
#include "model/midi_messages.h"
#include "model/song.h"
#include "model/text_codec.h"

namespace cantorelle {
namespace {

using Bytes = std::span<const uint8_t>;
using smf::HasBytes;
using smf::HasTag;
using smf::ReadU32;
using smf::ReadVlqAt;
using smf::Vlq;
using smf::VlqStatus;

constexpr std::string_view kHeaderMessageStart = "Missing MIDI Header Track in ";
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

enum class Outcome { Ok, PastEnd, TooLarge, BeyondGrid };

Outcome FromVlq(VlqStatus status) {
  return status == VlqStatus::CutShort ? Outcome::PastEnd : Outcome::TooLarge;
}

// One event of a karaoke track, from its status byte on.
struct Event {
  bool EndOfTrack = false;
  bool IsText = false;
  std::string_view Text;
  uint64_t Next = 0;  // where the next delta time begins; for the end of track, the next chunk
};

// Reads the event whose status byte is at `at`. Neither karaoke track keeps a running status: a
// data byte where a status byte is due is taken as a one-byte event. The information track also
// takes a system-exclusive event as one byte; the lyric track measures it by its length.
Outcome ReadEvent(Bytes bytes, uint64_t at, bool measureSysex, Event& event) {
  if (!HasBytes(bytes, at, 1)) {
    return Outcome::PastEnd;
  }
  const uint8_t status = bytes[at];
  if (status == 0xFF) {
    if (!HasBytes(bytes, at + 1, 1)) {
      return Outcome::PastEnd;
    }
    const uint8_t type = bytes[at + 1];
    if (type == 0x2F) {
      // The length byte behind the type is not read: the next chunk begins right behind it.
      event.EndOfTrack = true;
      event.Next = at + 3;
      return Outcome::Ok;
    }
    const Vlq length = ReadVlqAt(bytes, at + 2);
    if (length.Status != VlqStatus::Ok) {
      return FromVlq(length.Status);
    }
    const uint64_t data = length.Next;
    event.Next = data + static_cast<uint64_t>(length.Value);
    if (type == 0x01) {
      if (!HasBytes(bytes, data, static_cast<uint64_t>(length.Value))) {
        return Outcome::PastEnd;
      }
      event.IsText = true;
      event.Text = std::string_view(reinterpret_cast<const char*>(bytes.data() + data),
                                    static_cast<std::size_t>(length.Value));
    }
    return Outcome::Ok;
  }
  if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF)) {
    event.Next = at + 3;
  } else if (status >= 0xC0 && status <= 0xDF) {
    event.Next = at + 2;
  } else if (status >= 0xF0 && measureSysex) {
    const Vlq length = ReadVlqAt(bytes, at + 1);
    if (length.Status != VlqStatus::Ok) {
      return FromVlq(length.Status);
    }
    event.Next = length.Next + static_cast<uint64_t>(length.Value);
  } else {
    event.Next = at + 1;
  }
  return Outcome::Ok;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

class LyricLayerReader {
 public:
  LyricLayerReader(Bytes bytes, std::string_view path, int32_t division, int32_t length,
                   std::optional<std::string_view> encoding)
      : bytes_(bytes), path_(path), division_(division), length_(length), encoding_(encoding) {
    if (length >= 0 && length <= kMaxSongLengthSteps) {
      layer_.Lyrics.resize(static_cast<std::size_t>(length) + 1);
    }
  }

  Result<KarLayer> Read() {
    // The MIDI reader refuses both before this reader runs; the grid is never sized past them.
    if (division_ <= 0 || length_ < 0 || length_ > kMaxSongLengthSteps) {
      return Result<KarLayer>::Failure();
    }
    if (!HasTag(bytes_, 0, "MThd")) {
      return FailHeader();
    }
    const auto headerLength = ReadU32(bytes_, 4);
    if (!headerLength) {
      return Fail("The header of ", " ends inside its length field");
    }
    if (*headerLength > kInt32Max) {
      return Result<KarLayer>::Failure(HeaderLengthReason(*headerLength));
    }
    const uint64_t track0 = 8 + uint64_t{*headerLength};
    if (!HasTag(bytes_, track0, "MTrk")) {
      return Fail("Missing MIDI Track 0 in ");
    }
    const auto conductorLength = ReadU32(bytes_, track0 + 4);
    if (!conductorLength) {
      return Fail("The conductor track of ", " ends inside its length field");
    }
    if (*conductorLength > kInt32Max) {
      return Result<KarLayer>::Failure(ChunkLengthReason(*conductorLength));
    }
    const uint64_t track1 = track0 + 8 + uint64_t{*conductorLength};
    if (!HasTag(bytes_, track1, "MTrk")) {
      return Fail("Missing MIDI Track 1 in ");
    }
    uint64_t track2 = 0;
    if (const Outcome info = WalkInformationTrack(track1 + 8, track2); info != Outcome::Ok) {
      return FailWalk(info, "The information track of ", "information track");
    }
    if (!HasTag(bytes_, track2, "MTrk")) {
      return Fail("Missing MIDI Track 2 in ");
    }
    if (const Outcome lyrics = WalkLyricTrack(track2 + 8); lyrics != Outcome::Ok) {
      return FailWalk(lyrics, "The lyric track of ", "lyric track");
    }
    FindSingers();
    DecodeTexts();
    DecodeSingers();
    return std::move(layer_);
  }

 private:
  // The reader's own messages about a malformed file.
  Result<KarLayer> Fail(std::string_view start, std::string_view middle = {}) const {
    return Result<KarLayer>::Failure(ErrorKind::KaraokeFile,
                                     kar::InvalidKaraokeMessage(start, path_, middle));
  }
  // The one about a missing header carries the reader's own title: its kind says so.
  Result<KarLayer> FailHeader() const {
    return Result<KarLayer>::Failure(ErrorKind::KaraokeHeader,
                                     kar::InvalidKaraokeMessage(kHeaderMessageStart, path_));
  }

  Result<KarLayer> FailWalk(Outcome outcome, std::string_view track,
                            const std::string& name) const {
    if (outcome == Outcome::PastEnd) {
      return Fail(track, " ends before its end-of-track event");
    }
    // No message box of the reader's own: the reason goes with the load's generic message.
    if (outcome == Outcome::BeyondGrid) {
      return Result<KarLayer>::Failure(
          Error{ErrorKind::Unexplained, "A lyric of its " + name + " lies after the song's end."});
    }
    return Result<KarLayer>::Failure(
        Error{ErrorKind::Unexplained, "Its " + name +
                                          " holds a variable-length quantity too long: a delta "
                                          "time or an event length that does not fit in 32 bits."});
  }

  // The information track: delta times are read but not summed. Its "@I" texts (other than the
  // one naming this program) are the file-info lines. On success nextChunk is where the lyric
  // track's tag is expected.
  Outcome WalkInformationTrack(uint64_t pos, uint64_t& nextChunk) {
    for (;;) {
      const Vlq delta = ReadVlqAt(bytes_, pos);
      if (delta.Status != VlqStatus::Ok) {
        return FromVlq(delta.Status);
      }
      Event event;
      if (const Outcome outcome = ReadEvent(bytes_, delta.Next, false, event);
          outcome != Outcome::Ok) {
        return outcome;
      }
      if (event.EndOfTrack) {
        nextChunk = event.Next;
        return Outcome::Ok;
      }
      if (event.IsText && !mark_) {
        mark_ = kar::EncodingOfMark(event.Text);
      }
      if (event.IsText && Contains(event.Text, "@I") && !Contains(event.Text, kar::kMarkerText) &&
          fileInfo_.size() < layer_.FileInfoLines.size()) {
        fileInfo_.push_back(event.Text.substr(2));
        unmarked_.See(event.Text);
      }
      pos = event.Next;
    }
  }

  // The lyric track: every delta time is added to the lyric tick before the event is looked at.
  Outcome WalkLyricTrack(uint64_t pos) {
    int64_t tick = 0;
    for (;;) {
      const Vlq delta = ReadVlqAt(bytes_, pos);
      if (delta.Status != VlqStatus::Ok) {
        return FromVlq(delta.Status);
      }
      tick += delta.Value;
      if (tick > kInt32Max) {
        return Outcome::TooLarge;
      }
      Event event;
      if (const Outcome outcome = ReadEvent(bytes_, delta.Next, true, event);
          outcome != Outcome::Ok) {
        return outcome;
      }
      if (event.EndOfTrack) {
        return Outcome::Ok;
      }
      if (event.IsText) {
        if (const Outcome outcome = TakeLyricText(event.Text, tick); outcome != Outcome::Ok) {
          return outcome;
        }
      }
      pos = event.Next;
    }
  }

  Outcome TakeLyricText(std::string_view text, int64_t tick) {
    const bool songInfo = Contains(text, "@T");
    if (songInfo && songInfo_.size() < layer_.SongInfoLines.size()) {
      // The text less its first two characters (the "@T" wherever it stood).
      songInfo_.push_back(text.substr(2));
      unmarked_.See(text);
    }
    if (songInfo || Contains(text, "@L") || Contains(text, "@W")) {
      return Outcome::Ok;
    }
    const int64_t step = tick * 4 / division_;
    if (step > length_) {
      return Outcome::BeyondGrid;
    }
    lyrics_.push_back({static_cast<int32_t>(step), static_cast<int32_t>(tick), text});
    unmarked_.See(text);
    return Outcome::Ok;
  }

  // The singer tracks, their texts seen for the encoding as the writer saw them: the names.
  void FindSingers() {
    singers_ = kar::FindSingerTracks(bytes_);
    if (!singers_) {
      return;
    }
    layer_.SingerTracksAt = singers_->Offset;
    layer_.LyricEventTrackBehindSingers = singers_->LyricEventTrackBehind;
    for (const kar::RawSingerTrack& track : singers_->Tracks) {
      unmarked_.See(track.Name);
    }
  }

  // A lyric text of the file, undecoded. Delta times never go back, so the steps ascend.
  struct RawLyric {
    int32_t Step = 0;
    int32_t Tick = 0;
    std::string_view Bytes;
  };

  // The lyrics decoded into the grid, the texts of one step as its syllables at their ticks.
  void SetSyllables(LyricGrid& grid, std::span<const RawLyric> lyrics,
                    kar::KarTextDecoder& texts) const {
    for (std::size_t i = 0; i < lyrics.size();) {
      const int32_t step = lyrics[i].Step;
      std::vector<TimedSyllable> syllables;
      for (; i < lyrics.size() && lyrics[i].Step == step; ++i) {
        syllables.push_back({lyrics[i].Tick, texts.Lyric(lyrics[i].Bytes)});
      }
      SetStepSyllables(grid, division_, step, std::move(syllables));
    }
  }

  // The singers' parts and lanes in the layer's encoding, each lane's syllables by step as the
  // lyric track's.
  void DecodeSingers() {
    if (!singers_) {
      return;
    }
    kar::KarTextDecoder texts(layer_.TextEncoding, &layer_.Kept);
    for (const kar::RawSingerTrack& track : singers_->Tracks) {
      std::vector<RawLyric> lyrics;
      bool beyondGrid = false;
      for (const kar::RawSingerLyric& lyric : track.Lyrics) {
        const int64_t step = lyric.Tick * 4 / division_;
        if (step > length_) {
          beyondGrid = true;
          break;
        }
        lyrics.push_back(
            {static_cast<int32_t>(step), static_cast<int32_t>(lyric.Tick), lyric.Bytes});
      }
      LyricGrid lane;
      lane.Text.resize(layer_.Lyrics.size());
      SetSyllables(lane, lyrics, texts);
      if (beyondGrid) {
        layer_.Singers.clear();
        layer_.SingerLanes.clear();
        return;
      }
      layer_.Singers.push_back({texts.Line(track.Name), track.Look.Colour, track.Look.MelodyTrack});
      layer_.SingerLanes.push_back(std::move(lane));
    }
  }

  // The texts in the encoding given, else the one the file names, else the one its bytes show.
  // The lyrics of one step are its syllables, each at its own tick.
  void DecodeTexts() {
    const std::string_view encoding = encoding_.value_or(mark_.value_or(unmarked_.Encoding()));
    layer_.TextEncoding = std::string(encoding);
    layer_.Kept.Encoding = layer_.TextEncoding;
    kar::KarTextDecoder texts(encoding, &layer_.Kept);
    for (std::size_t k = 0; k < fileInfo_.size(); ++k) {
      layer_.FileInfoLines[k] = texts.Line(fileInfo_[k]);
    }
    for (std::size_t k = 0; k < songInfo_.size(); ++k) {
      layer_.SongInfoLines[k] = texts.Line(songInfo_[k]);
    }
    LyricGrid grid;
    grid.Text = std::move(layer_.Lyrics);
    SetSyllables(grid, lyrics_, texts);
    layer_.Lyrics = std::move(grid.Text);
    layer_.Timed = std::move(grid.Timed);
  }

  Bytes bytes_;
  std::string_view path_;
  int32_t division_;
  int32_t length_;
  std::optional<std::string_view> encoding_;
  std::optional<std::string_view> mark_;  // the encoding the "@E" text names
  kar::UnmarkedEncoding unmarked_;
  std::vector<std::string_view> fileInfo_;
  std::vector<std::string_view> songInfo_;
  std::vector<RawLyric> lyrics_;
  std::optional<kar::SingerTracks> singers_;
  KarLayer layer_;
};

}  // namespace

Result<KarLayer> LoadKarLyrics(std::span<const uint8_t> bytes, std::string_view path,
                               int32_t division, int32_t length,
                               std::optional<std::string_view> encoding) {
  return LyricLayerReader(bytes, path, division, length, encoding).Read();
}

}  // namespace cantorelle
