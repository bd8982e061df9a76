// Writes a .KAR file: a format-1 Standard MIDI File holding the loaded file's conductor track,
// then a "Soft Karaoke" information track and a "Words" lyric track built from the song, then
// the loaded file's remaining track chunks byte for byte. A note track is copied as far as the
// MIDI reader read it, up to its end-of-track event, and its length field states that extent:
// the reader walks a track whose stated length is too short on to its end-of-track event, and a
// copy of only the stated length would not load again. Meta-event lengths are written as
// variable-length quantities, one byte for every text under 128 bytes.
//
// A song of two or more singers is a duet: "Words" holds every singer's lyrics merged in time,
// and behind the note tracks stands one singer track a singer, "Singer N: NAME", with the
// singer's colour and melody track in its first text and the singer's own lyrics as text
// events at their ticks (kar/singer_tracks.h). A song of one singer has no singer track.

#include "kar/kar_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kar/kar_read_back.h"
#include "kar/kar_texts.h"
#include "kar/lyric_event_track.h"
#include "kar/singer_tracks.h"
#include "model/byte_reader.h"
#include "model/byte_writer.h"
#include "model/lyric_events.h"
#include "model/midi_reader.h"
#include "model/singers.h"
#include "model/text_codec.h"

namespace cantorelle {
namespace {

using Bytes = std::span<const uint8_t>;
using smf::AppendEndOfTrack;
using smf::AppendMeta;
using smf::AppendText;
using smf::AppendU16;
using smf::AppendU32;
using smf::AppendVlq;
using smf::HasBytes;
using smf::HasTag;
using smf::ReadU16;
using smf::ReadU32;

// "@I" or "@T" and the line fit in a text whose length has always been one byte.
constexpr std::size_t kInfoLineLimit = 253;
constexpr uint8_t kTrackName = 0x03;
constexpr uint8_t kText = 0x01;

struct Lyric {
  int64_t Tick = 0;
  std::string Text;  // in the text encoding
};

// A singer's texts as the bytes they take in their singer track.
struct SingerTexts {
  std::string Name;
  kar::SingerLook Look;
  std::vector<Lyric> Lyrics;
};

// The song's texts as the bytes they take in the file.
struct KaraokeTexts {
  std::vector<std::string> FileInfoLines;  // the non-empty ones, in order
  std::vector<std::string> SongInfoLines;
  std::vector<Lyric> Lyrics;  // the non-empty ones, in ascending tick order
  // The "@E" text naming the encoding, for a file whose readers could not tell it otherwise.
  std::optional<std::string> EncodingMark;
  std::vector<SingerTexts> Singers;  // a duet's, in order
};

// encoding is a listed name. The message names it but for windows-1252, the encoding of every
// karaoke file this program wrote before it knew others.
Result<std::string> Encode(std::string_view utf8, const std::string& what,
                           std::string_view encoding, const KeptBytes* kept) {
  EncodedBytes encoded = kar::EncodeKarText(utf8, encoding, kept);
  if (!encoded.Bytes) {
    const std::string file = encoding == "windows-1252"
                                 ? std::string("a karaoke file")
                                 : "a karaoke file in " + std::string(encoding);
    return Result<std::string>::Failure(what + " holds a character that " + file +
                                        " cannot store: " + encoded.Unstorable + ".");
  }
  return std::move(*encoded.Bytes);
}

template <std::size_t N>
Result<std::vector<std::string>> EncodeInfoLines(const std::array<std::string, N>& lines,
                                                 std::string_view dialog, std::string_view encoding,
                                                 const KeptBytes* kept) {
  std::vector<std::string> encoded;
  for (std::size_t k = 0; k < N; ++k) {
    if (lines[k].empty()) {
      continue;
    }
    const std::string what = std::string(dialog) + " line " + std::to_string(k + 1);
    Result<std::string> line = Encode(lines[k], what, encoding, kept);
    if (!line) {
      return Result<std::vector<std::string>>::Failure(line.Message());
    }
    // The limit is in characters: in the single-byte encodings a character is a byte, and the
    // multi-byte ones take more bytes for the same line, which the length's variable-length
    // quantity holds.
    if (Utf8Length(lines[k]) > kInfoLineLimit) {
      return Result<std::vector<std::string>>::Failure(
          what + " is longer than " + std::to_string(kInfoLineLimit) +
          " characters, more than a karaoke file can store.");
    }
    encoded.push_back(std::move(line.Value()));
  }
  return encoded;
}

// whose names the singer in messages ("" for the merged lyrics of "Words").
Result<std::vector<Lyric>> EncodeLyrics(const KarSaveInput& input,
                                        std::span<const std::string> text, const TimedSteps* timed,
                                        std::string_view encoding, const std::string& whose = {}) {
  std::vector<Lyric> encoded;
  for (const LyricEvent& lyric : LyricEventsOf(text, timed, input.Division)) {
    const std::string what = "The lyric" + whose + " at step " + std::to_string(lyric.Step);
    Result<std::string> bytes = Encode(lyric.Text, what, encoding, input.Kept);
    if (!bytes) {
      return Result<std::vector<Lyric>>::Failure(bytes.Message());
    }
    if (lyric.Tick > std::numeric_limits<int32_t>::max()) {
      return Result<std::vector<Lyric>>::Failure(
          what + " lies further into the song than a karaoke file can reach.");
    }
    encoded.push_back({lyric.Tick, std::move(bytes.Value())});
  }
  return encoded;
}

Result<std::vector<SingerTexts>> EncodeSingers(const KarSaveInput& input,
                                               std::string_view encoding) {
  using R = Result<std::vector<SingerTexts>>;
  std::vector<SingerTexts> singers;
  for (std::size_t i = 0; i < input.Singers.size(); ++i) {
    const KarSinger& singer = input.Singers[i];
    const std::string number = std::to_string(i + 1);
    Result<std::string> name =
        Encode(singer.Part.Name, "The name of singer " + number, encoding, input.Kept);
    if (!name) {
      return R::Failure(name.Message());
    }
    static const LyricGrid kNoLane;
    const LyricGrid& lane = singer.Lane == nullptr ? kNoLane : *singer.Lane;
    auto lyrics = EncodeLyrics(input, lane.Text, &lane.Timed, encoding, " of singer " + number);
    if (!lyrics) {
      return R::Failure(lyrics.Message());
    }
    singers.push_back({std::move(name.Value()),
                       kar::SingerLook{singer.Part.Colour & 0xFFFFFFu, singer.Part.MelodyTrack},
                       std::move(lyrics.Value())});
  }
  return singers;
}

Result<KaraokeTexts> EncodeTexts(const KarSaveInput& input, std::string_view encoding) {
  auto fileInfo = EncodeInfoLines(input.FileInfoLines, "File Info", encoding, input.Kept);
  if (!fileInfo) {
    return Result<KaraokeTexts>::Failure(fileInfo.Message());
  }
  auto songInfo = EncodeInfoLines(input.SongInfoLines, "Song Info", encoding, input.Kept);
  if (!songInfo) {
    return Result<KaraokeTexts>::Failure(songInfo.Message());
  }
  static const std::vector<std::string> kNoLyrics;
  auto lyrics = EncodeLyrics(input, input.Lyrics == nullptr ? kNoLyrics : *input.Lyrics,
                             input.Timed, encoding);
  if (!lyrics) {
    return Result<KaraokeTexts>::Failure(lyrics.Message());
  }
  auto singers = EncodeSingers(input, encoding);
  if (!singers) {
    return Result<KaraokeTexts>::Failure(singers.Message());
  }
  KaraokeTexts texts{std::move(fileInfo.Value()), std::move(songInfo.Value()),
                     std::move(lyrics.Value()), std::nullopt, std::move(singers.Value())};
  kar::UnmarkedEncoding unmarked;
  for (const auto* lines : {&texts.FileInfoLines, &texts.SongInfoLines}) {
    for (const std::string& line : *lines) {
      unmarked.See(line);
    }
  }
  for (const Lyric& lyric : texts.Lyrics) {
    unmarked.See(lyric.Text);
  }
  // The reader looks at the singers' names too: a name alone may make texts read as UTF-8.
  for (const SingerTexts& singer : texts.Singers) {
    unmarked.See(singer.Name);
  }
  if (kar::EncodingMarkNeeded(encoding, unmarked)) {
    texts.EncodingMark = std::string(kar::kEncodingTag) + std::string(encoding);
  }
  return texts;
}

std::string WithTag(std::string_view tag, const std::string& line) {
  return std::string(tag) + line;
}

std::vector<uint8_t> InformationTrackEvents(const KaraokeTexts& texts) {
  std::vector<uint8_t> events;
  AppendMeta(events, 0, kTrackName, "Soft Karaoke");
  AppendMeta(events, 0, kText, "@KMIDI KARAOKE FILE");
  AppendMeta(events, 0, kText, "@V0100");
  if (texts.EncodingMark) {
    AppendMeta(events, 0, kText, *texts.EncodingMark);
  }
  AppendMeta(events, 0, kText, WithTag("@I", std::string(kar::kMarkerText)));
  for (const std::string& line : texts.FileInfoLines) {
    AppendMeta(events, 0, kText, WithTag("@I", line));
  }
  AppendEndOfTrack(events);
  return events;
}

std::vector<uint8_t> LyricTrackEvents(const KaraokeTexts& texts) {
  std::vector<uint8_t> events;
  AppendMeta(events, 0, kTrackName, "Words");
  AppendMeta(events, 0, kText, "@LENGL");
  for (const std::string& line : texts.SongInfoLines) {
    AppendMeta(events, 0, kText, WithTag("@T", line));
  }
  int64_t previousTick = 0;
  for (const Lyric& lyric : texts.Lyrics) {
    AppendMeta(events, static_cast<uint64_t>(lyric.Tick - previousTick), kText, lyric.Text);
    previousTick = lyric.Tick;
  }
  AppendEndOfTrack(events);
  return events;
}

// The singer tracks of a duet, behind the note tracks already in out.
void AppendSingerTracks(std::vector<uint8_t>& out, const KaraokeTexts& texts) {
  for (std::size_t i = 0; i < texts.Singers.size(); ++i) {
    const SingerTexts& singer = texts.Singers[i];
    std::vector<kar::RawSingerLyric> lyrics;
    for (const Lyric& lyric : singer.Lyrics) {
      lyrics.push_back({lyric.Tick, lyric.Text});
    }
    const std::vector<uint8_t> chunk =
        kar::BuildSingerTrack(static_cast<int32_t>(i), singer.Name, singer.Look, lyrics);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
}

// Reads the loaded file's chunks in order and copies or skips them.
class SourceChunks {
 public:
  explicit SourceChunks(Bytes bytes) : bytes_(bytes) {}

  // The chunk at the read position: its tag, length and data must lie inside the file. A tag
  // other than "MTrk" is counted for "Uh oh." and the chunk is still taken as a track.
  Result<Bytes> Next(std::size_t number, int& uhOhCount) {
    const auto length = ReadU32(bytes_, pos_ + 4);
    if (!length || !HasBytes(bytes_, pos_ + 8, *length)) {
      return EndsInside(number);
    }
    if (!HasTag(bytes_, pos_, "MTrk")) {
      ++uhOhCount;
    }
    const Bytes chunk = bytes_.subspan(pos_, 8 + std::size_t{*length});
    pos_ += chunk.size();
    return chunk;
  }

  // The data of the note track whose chunk is at the read position, as far as the reader read
  // it: to its end-of-track event, or, for the last note track read, to its stated end should
  // that lie further and inside the file (bytes behind the end-of-track event are kept).
  Result<Bytes> NoteTrack(std::size_t number, const TrackNotes& track, bool last) {
    const auto stated = ReadU32(bytes_, pos_ + 4);
    if (track.ChunkOffset != pos_ || !stated || track.ChunkEnd < pos_ + 8 ||
        track.ChunkEnd > bytes_.size()) {
      return EndsInside(number);
    }
    uint64_t end = track.ChunkEnd;
    if (last && HasBytes(bytes_, pos_ + 8, *stated) && pos_ + 8 + *stated > end) {
      end = pos_ + 8 + *stated;
    }
    const Bytes data = bytes_.subspan(pos_ + 8, end - pos_ - 8);
    pos_ = end;
    return data;
  }

  void Seek(uint64_t pos) { pos_ = pos; }

  // The length field of a note track the reader read (so its field lies inside the file).
  uint64_t StatedLengthOf(const TrackNotes& track) const {
    return ReadU32(bytes_, track.ChunkOffset + 4).value_or(0);
  }

 private:
  static Result<Bytes> EndsInside(std::size_t number) {
    return Result<Bytes>::Failure("The loaded file ends inside its track chunk " +
                                  std::to_string(number) +
                                  ", so its tracks cannot be copied into a karaoke file.");
  }

  Bytes bytes_;
  uint64_t pos_ = 0;
};

Result<KarSaveOutput> Failure(std::string message) {
  return Result<KarSaveOutput>::Failure(std::move(message));
}

// A track chunk of the data; what names the track in the message when it cannot be one.
Result<std::size_t> AppendChunk(std::vector<uint8_t>& out, Bytes data,
                                std::string_view what = "A track") {
  if (data.size() > std::numeric_limits<uint32_t>::max()) {
    return Result<std::size_t>::Failure(std::string(what) +
                                        " would exceed the 4 GB a chunk can hold.");
  }
  AppendText(out, "MTrk");
  AppendU32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return data.size();
}

// The source's note tracks as the MIDI reader reads them, and the song's length: the input's
// own when it carries them, else read from the source here (nothing when it does not load).
struct SourceSong {
  std::optional<MidiLayer> Read;
  std::span<const TrackNotes> Tracks;
  int32_t Length = -1;
};

// Whether the tracks carry extents that lie on track chunks of the source.
bool HasExtents(std::span<const TrackNotes> tracks, Bytes source) {
  return !tracks.empty() &&
         std::all_of(tracks.begin(), tracks.end(), [source](const TrackNotes& t) {
           return t.ChunkEnd >= t.ChunkOffset + 8 && t.ChunkEnd <= source.size() &&
                  HasTag(source, t.ChunkOffset, "MTrk");
         });
}

SourceSong SourceSongOf(const KarSaveInput& input) {
  SourceSong song;
  if (HasExtents(input.Tracks, input.SourceBytes)) {
    song.Tracks = input.Tracks;
    song.Length = input.Length;
    return song;
  }
  Result<MidiLayer> read = LoadMidiFile(input.SourceBytes, "", input.SourceIsKar);
  if (read) {
    song.Read = std::move(read.Value());
    song.Tracks = song.Read->Tracks;
    song.Length = song.Read->Length;
  }
  return song;
}

// The chunks behind the new karaoke tracks: the note tracks the reader read, each as far as it
// read it, then any further chunks by their stated lengths.
// `restated` tells whether a note track's length field now differs from the source's.
Result<KarSaveOutput> AppendSourceTracks(KarSaveOutput output, SourceChunks& chunks,
                                         int32_t remaining, std::size_t number,
                                         std::span<const TrackNotes> tracks, bool& restated) {
  std::vector<uint8_t>& out = output.Bytes;
  for (std::size_t t = 0; remaining > 0; --remaining, ++number, ++t) {
    if (t < tracks.size()) {
      Result<Bytes> data = chunks.NoteTrack(number, tracks[t], t + 1 == tracks.size());
      if (!data) {
        return Failure(data.Message());
      }
      Bytes body = data.Value();
      std::vector<uint8_t> completed;
      if (tracks[t].EndOfTrackCut) {
        // The end-of-track event gets the length byte it lacked.
        completed.assign(body.begin(), body.end());
        completed.push_back(0x00);
        body = completed;
      }
      restated = restated || body.size() != chunks.StatedLengthOf(tracks[t]);
      if (auto r = AppendChunk(out, body); !r) {
        return Failure(r.Message());
      }
      continue;
    }
    Result<Bytes> chunk = chunks.Next(number, output.UhOhCount);
    if (!chunk) {
      return Failure(chunk.Message());
    }
    out.insert(out.end(), chunk->begin(), chunk->end());
  }
  return output;
}

// Whether a track chunk holds nothing but what the lyric-event track holds: track-name and
// lyric meta events, then its end-of-track event right behind the last of them.
bool HoldsOnlyLyricEvents(Bytes source, const TrackNotes& track) {
  const Bytes chunk = source.subspan(0, track.ChunkEnd);
  for (uint64_t pos = track.ChunkOffset + 8;;) {
    const smf::Vlq delta = smf::ReadVlqAt(chunk, pos);
    if (delta.Status != smf::VlqStatus::Ok || !HasBytes(chunk, delta.Next, 2) ||
        chunk[delta.Next] != 0xFF) {
      return false;
    }
    const uint8_t type = chunk[delta.Next + 1];
    if (type == 0x2F) {
      return delta.Value == 0;
    }
    const smf::Vlq length = smf::ReadVlqAt(chunk, delta.Next + 2);
    if ((type != kTrackName && type != 0x05) || length.Status != smf::VlqStatus::Ok) {
      return false;
    }
    pos = length.Next + length.Value;
  }
}

}  // namespace

bool EndsInLyricEventTrack(std::span<const uint8_t> bytes, std::span<const TrackNotes> tracks) {
  const auto chunkCount = ReadU16(bytes, 10);
  return chunkCount && tracks.size() >= 2 && tracks.size() + 3 == *chunkCount &&
         tracks.back().Notes.empty() && tracks.back().Name == kar::kLyricEventTrackName &&
         tracks.back().ChunkOffset + 8 <= tracks.back().ChunkEnd &&
         tracks.back().ChunkEnd <= bytes.size() && HoldsOnlyLyricEvents(bytes, tracks.back());
}

KarSaveInput SaveInputOf(const Song& song) {
  KarSaveInput input;
  input.SourceBytes = song.SourceBytes;
  input.SourceIsKar = song.SourceIsKar;
  input.Division = song.Division;
  input.Lyrics = &song.Lyrics.Text;
  input.Timed = &song.Lyrics.Timed;
  input.Kept = &song.KeptTexts;
  input.FileInfoLines = song.FileInfoLines;
  input.SongInfoLines = song.SongInfoLines;
  input.Tracks = song.Tracks;
  input.Length = song.Length;
  input.TextEncoding = song.TextEncoding;
  input.LyricEvents = song.WritesLyricEvents;
  if (SingerCount(song) >= 2) {
    input.Merged = std::make_shared<const LyricGrid>(MergedLyrics(song));
    input.Lyrics = &input.Merged->Text;
    input.Timed = &input.Merged->Timed;
    for (int32_t i = 0; i < SingerCount(song); ++i) {
      input.Singers.push_back({SingerOf(song, i), &LaneOf(song, i)});
    }
  }
  return input;
}

Result<KarSaveOutput> SaveKarFile(const KarSaveInput& input) {
  if (input.Division < 0 || input.Division > 0x7FFF) {
    return Failure("The division " + std::to_string(input.Division) +
                   " cannot be written into a karaoke file.");
  }
  const std::optional<std::string_view> encoding = ListedEncoding(input.TextEncoding);
  if (!encoding) {
    return Failure("A karaoke file cannot be written in the text encoding \"" + input.TextEncoding +
                   "\".");
  }
  Result<KaraokeTexts> texts = EncodeTexts(input, *encoding);
  if (!texts) {
    return Failure(texts.Message());
  }
  std::optional<std::vector<uint8_t>> lyricEvents;
  if (input.LyricEvents) {
    static const std::vector<std::string> kNoLyrics;
    const std::vector<std::string>& lyrics = input.Lyrics == nullptr ? kNoLyrics : *input.Lyrics;
    auto track =
        kar::BuildLyricEventTrack(lyrics, input.Timed, input.Division, *encoding, input.Kept);
    if (!track) {
      return Failure(track.Message());
    }
    lyricEvents = std::move(track.Value());
  }
  const Bytes source = input.SourceBytes;
  const auto headerLength = ReadU32(source, 4);
  const auto trackCount = ReadU16(source, 10);
  if (!headerLength || !trackCount) {
    return Failure("The loaded file is too short to hold a MIDI header.");
  }
  if (!input.SourceIsKar && *trackCount > 0xFFFF - 2) {
    return Failure("The loaded file has " + std::to_string(*trackCount) +
                   " track chunks; with the two karaoke tracks their number would not fit in "
                   "the header.");
  }
  const SourceSong song = SourceSongOf(input);
  std::span<const TrackNotes> noteTracks = song.Tracks;
  // The source chunks behind its note tracks that the new file leaves out: its singer tracks
  // and the lyric-event track behind them, or its lyric-event track alone.
  int32_t dropped = 0;
  const std::optional<kar::SingerTracks> oldSingers =
      input.SourceIsKar ? kar::FindSingerTracks(source) : std::nullopt;
  if (oldSingers) {
    std::size_t kept = 0;
    while (kept < noteTracks.size() && noteTracks[kept].ChunkOffset < oldSingers->Offset) {
      ++kept;
    }
    noteTracks = noteTracks.first(kept);
    dropped = int32_t{*trackCount} - static_cast<int32_t>(oldSingers->FirstChunk);
  } else if (input.SourceIsKar && EndsInLyricEventTrack(source, noteTracks)) {
    noteTracks = noteTracks.first(noteTracks.size() - 1);
    dropped = 1;
  }
  const auto singerTracks = static_cast<int32_t>(texts->Singers.size());
  const int32_t written = int32_t{*trackCount} + (input.SourceIsKar ? 0 : 2) - dropped +
                          singerTracks + (lyricEvents ? 1 : 0);
  if (written > 0xFFFF) {
    return Failure("The loaded file has " + std::to_string(*trackCount) +
                   " track chunks; with the karaoke tracks and the lyric events their number "
                   "would not fit in the header.");
  }

  KarSaveOutput output;
  std::vector<uint8_t>& out = output.Bytes;
  AppendText(out, "MThd");
  AppendU32(out, 6);                                      // a header chunk of 6 bytes
  AppendU16(out, 1);                                      // format 1
  AppendU16(out, static_cast<uint16_t>(written));         // its track chunks
  AppendU16(out, static_cast<uint16_t>(input.Division));  // ticks per quarter note
  out.reserve(source.size() + 256 + (lyricEvents ? lyricEvents->size() : 0));

  // Track 0 lies behind the header chunk, whatever length the header states. Its tag was
  // checked when the file was loaded; the chunk is written with "MTrk" and its data as they are.
  SourceChunks chunks(source);
  chunks.Seek(8 + uint64_t{*headerLength});
  int ignoredUhOh = 0;
  Result<Bytes> track0 = chunks.Next(0, ignoredUhOh);
  if (!track0) {
    return Failure(track0.Message());
  }
  AppendText(out, "MTrk");
  out.insert(out.end(), track0->begin() + 4, track0->end());

  if (auto r = AppendChunk(out, InformationTrackEvents(texts.Value()), "A karaoke track"); !r) {
    return Failure(r.Message());
  }
  if (auto r = AppendChunk(out, LyricTrackEvents(texts.Value()), "A karaoke track"); !r) {
    return Failure(r.Message());
  }

  // A karaoke source's own information and lyric tracks are left out: the new ones replace them.
  int32_t remaining = int32_t{*trackCount} - 1 - dropped;
  std::size_t number = 1;
  if (input.SourceIsKar) {
    for (; number <= 2; ++number) {
      if (Result<Bytes> skipped = chunks.Next(number, output.UhOhCount); !skipped) {
        return Failure(skipped.Message());
      }
    }
    remaining -= 2;
  }
  bool restated = false;
  Result<KarSaveOutput> built =
      AppendSourceTracks(std::move(output), chunks, remaining, number, noteTracks, restated);
  if (!built) {
    return built;
  }
  AppendSingerTracks(built->Bytes, texts.Value());
  if (lyricEvents) {
    built->Bytes.insert(built->Bytes.end(), lyricEvents->begin(), lyricEvents->end());
  }
  ExpectedSong expected;
  expected.Division = input.Division;
  expected.Tracks = noteTracks;
  expected.Length = song.Length;
  expected.LengthMayChange = restated || input.SourceIsKar;
  expected.Lyrics = input.Lyrics;
  expected.Timed = input.Timed;
  expected.FileInfoLines = &input.FileInfoLines;
  expected.SongInfoLines = &input.SongInfoLines;
  expected.TextEncoding = *encoding;
  expected.LyricEventTrack = lyricEvents.has_value();
  expected.Singers = input.Singers;
  if (auto difference = ReadBackDifference(built->Bytes, expected)) {
    return Failure("The karaoke file would not load back as this song: " + *difference +
                   ". Nothing was saved.");
  }
  return built;
}

}  // namespace cantorelle
