/*
 * Writes singer tracks and finds them again at the end of a karaoke file. The search splits the
 * bytes into chunks, sets a closing lyric event track aside and works back from the last chunk
 * left, whose number says how many singer tracks to read. Each candidate is first flattened to its
 * meta events, then matched against the order the builder writes: name, properties, texts. One
 * mismatch gives up the whole search, never a partial result. The names and lyrics found are
 * views, so the input bytes must outlive them.
 */
#include "kar/singer_tracks.h"

#include <charconv>
#include <limits>
#include <utility>

#include "kar/lyric_event_track.h"
#include "model/byte_reader.h"
#include "model/byte_writer.h"
#include "model/singers.h"

namespace cantorelle::kar {
namespace {

using Bytes = std::span<const uint8_t>;
using smf::HasBytes;
using smf::HasTag;
using smf::ReadU16;
using smf::ReadU32;
using smf::ReadVlqAt;
using smf::VlqStatus;

constexpr uint8_t kText = 0x01;
constexpr uint8_t kTrackName = 0x03;
constexpr uint8_t kLyric = 0x05;
constexpr uint8_t kEndOfTrack = 0x2F;

struct MetaEvent {
  int64_t Tick = 0;
  uint8_t Type = 0;
  std::string_view Data;
};

// The meta events of a chunk's data up to its end-of-track event; nullopt when the data holds
// anything else, ends before that event or reaches past int32 ticks.
std::optional<std::vector<MetaEvent>> MetaEventsOf(Bytes data) {
  std::vector<MetaEvent> events;
  int64_t tick = 0;
  // Each pass returns or moves pos past a whole event, so the loop ends on every input.
  for (uint64_t pos = 0;;) {
    const smf::Vlq delta = ReadVlqAt(data, pos);
    // Both the 0xFF and the type byte must be there before either is read. A note or other channel
    // event has a different first byte, so an ordinary note track drops out here.
    if (delta.Status != VlqStatus::Ok || !HasBytes(data, delta.Next, 2) ||
        data[delta.Next] != 0xFF) {
      return std::nullopt;
    }
    tick += delta.Value;
    // Checked after every delta, so the sum stays far from the int64 limit.
    if (tick > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    const uint8_t type = data[delta.Next + 1];
    const smf::Vlq length = ReadVlqAt(data, delta.Next + 2);
    if (length.Status != VlqStatus::Ok || !HasBytes(data, length.Next, length.Value)) {
      return std::nullopt;
    }
    // Bytes behind the end-of-track event are not looked at.
    if (type == kEndOfTrack) {
      return events;
    }
    events.push_back(
        {tick, type,
         std::string_view(reinterpret_cast<const char*>(data.data() + length.Next), length.Value)});
    pos = length.Next + length.Value;
  }
}

// A singer track and its number (1 to kMaxSingers), from the "Singer N: " of its name.
struct NumberedTrack {
  int32_t Number = 0;
  RawSingerTrack Track;
};

// The number N of a track named "Singer N: NAME" and NAME; nullopt for any other name.
std::optional<std::pair<int32_t, std::string_view>> SingerNameOf(std::string_view trackName) {
  if (!trackName.starts_with(kSingerTrackPrefix)) {
    return std::nullopt;
  }
  trackName.remove_prefix(kSingerTrackPrefix.size());
  int32_t number = 0;
  const auto [end, error] =
      std::from_chars(trackName.data(), trackName.data() + trackName.size(), number);
  // For "2: Bob" one digit is read, ": " must follow it, and the name starts at offset 3. Asking
  // for exactly one character refuses "02" and "-1".
  const auto digits = static_cast<std::size_t>(end - trackName.data());
  if (error != std::errc() || digits != 1 || number < 1 || number > kMaxSingers ||
      trackName.substr(digits, 2) != ": ") {
    return std::nullopt;
  }
  return std::pair(number, trackName.substr(digits + 2));
}

// The track as a singer track: its name first, then the properties text at tick 0, then only
// texts.
std::optional<NumberedTrack> ReadSingerTrack(Bytes data) {
  const auto events = MetaEventsOf(data);
  if (!events || events->size() < 2 || (*events)[0].Type != kTrackName || (*events)[0].Tick != 0 ||
      (*events)[1].Type != kText || (*events)[1].Tick != 0) {
    return std::nullopt;
  }
  const auto name = SingerNameOf((*events)[0].Data);
  const auto look = ParseSingerProperties((*events)[1].Data);
  if (!name || !look) {
    return std::nullopt;
  }
  // Both views still point into data, not into the event list that goes away on return.
  NumberedTrack numbered{name->first, {name->second, *look, {}}};
  for (std::size_t i = 2; i < events->size(); ++i) {
    if ((*events)[i].Type != kText) {
      return std::nullopt;
    }
    numbered.Track.Lyrics.push_back({(*events)[i].Tick, (*events)[i].Data});
  }
  return numbered;
}

// Whether the chunk data is the "Lyrics" track of lyric events that a save can add.
bool IsLyricEventTrack(Bytes data) {
  const auto events = MetaEventsOf(data);
  // A track with the name alone also passes, since the loop below then has nothing to refuse.
  if (!events || events->empty() || (*events)[0].Type != kTrackName ||
      (*events)[0].Data != kLyricEventTrackName) {
    return false;
  }
  for (std::size_t i = 1; i < events->size(); ++i) {
    if ((*events)[i].Type != kLyric) {
      return false;
    }
  }
  return true;
}

// Offset is where the chunk's "MTrk" tag stands; Data starts 8 bytes later, behind the tag and the
// length.
struct ChunkSpan {
  uint64_t Offset = 0;
  Bytes Data;
};

// Every chunk the header counts, by stated lengths; nullopt when one lies outside the bytes.
std::optional<std::vector<ChunkSpan>> ChunksOf(Bytes bytes) {
  const auto headerLength = ReadU32(bytes, 4);
  const auto count = ReadU16(bytes, 10);
  if (!HasTag(bytes, 0, "MThd") || !headerLength || !count) {
    return std::nullopt;
  }
  std::vector<ChunkSpan> chunks;
  // The header's own length is honoured: with the usual 6, the first track begins at byte 14. The
  // sums are 64-bit so that a huge stated length cannot wrap back into the bytes.
  uint64_t pos = 8 + uint64_t{*headerLength};
  for (uint32_t i = 0; i < *count; ++i) {
    const auto length = ReadU32(bytes, pos + 4);
    if (!HasTag(bytes, pos, "MTrk") || !length || !HasBytes(bytes, pos + 8, *length)) {
      return std::nullopt;
    }
    chunks.push_back({pos, bytes.subspan(pos + 8, *length)});
    pos += 8 + uint64_t{*length};
  }
  return chunks;
}

// Takes exactly "#" and six hex digits, so the result never exceeds 0xFFFFFF. The end check
// refuses text such as "#d936g0", where parsing stops early.
std::optional<uint32_t> HexColour(std::string_view text) {
  uint32_t colour = 0;
  if (text.size() != 7 || text[0] != '#') {
    return std::nullopt;
  }
  const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), colour, 16);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return colour;
}

}  // namespace

// The index counts from 0, the written number from 1.
std::string SingerTrackName(int32_t index, std::string_view name) {
  return std::string(kSingerTrackPrefix) + std::to_string(index + 1) + ": " + std::string(name);
}

// ParseSingerProperties reads this text back, so the order of the fields and their spelling must
// change in both together.
std::string SingerProperties(const SingerPart& part) {
  return std::string(kSingerPropertiesTag) + "colour=" + ColourName(part.Colour) +
         ";melody=" + std::to_string(part.MelodyTrack);
}

std::optional<SingerLook> ParseSingerProperties(std::string_view text) {
  constexpr std::string_view kColour = "colour=";
  constexpr std::string_view kMelody = ";melody=";
  if (!text.starts_with(kSingerPropertiesTag)) {
    return std::nullopt;
  }
  text.remove_prefix(kSingerPropertiesTag.size());
  // For "@Scolour=#d9366b;melody=2" the rest after the tag has ";melody=" at 14, so the colour is
  // the 7 characters from 7 and the track is the text from 22. A text that starts with "colour="
  // cannot have ";melody=" before 7, so the length below does not go negative.
  const std::size_t melodyAt = text.find(kMelody);
  if (!text.starts_with(kColour) || melodyAt == std::string_view::npos) {
    return std::nullopt;
  }
  const auto colour = HexColour(text.substr(kColour.size(), melodyAt - kColour.size()));
  const std::string_view melody = text.substr(melodyAt + kMelody.size());
  int32_t track = 0;
  const auto [end, error] = std::from_chars(melody.data(), melody.data() + melody.size(), track);
  // The number must fill the rest of the text, so anything behind it is refused.
  if (!colour || melody.empty() || error != std::errc() || end != melody.data() + melody.size() ||
      track < 0 || track > 0xFFFF) {
    return std::nullopt;
  }
  return SingerLook{*colour, track};
}

std::optional<SingerTracks> FindSingerTracks(std::span<const uint8_t> bytes) {
  const auto chunks = ChunksOf(bytes);
  // The conductor, the two karaoke tracks and at least one note track come first.
  constexpr std::size_t kFirstPossible = 4;
  if (!chunks || chunks->size() < kFirstPossible + 2) {
    return std::nullopt;
  }
  std::size_t end = chunks->size();
  SingerTracks found;
  if (IsLyricEventTrack(chunks->back().Data)) {
    found.LyricEventTrackBehind = true;
    --end;
  }
  // The singer tracks are the last before `end`: the last one's number says how many there
  // are, and those before it must be numbered 1, 2, ... in order.
  const auto last = ReadSingerTrack((*chunks)[end - 1].Data);
  // One singer alone has no singer tracks, hence at least 2. The last condition keeps four chunks
  // in front and also keeps end - count from wrapping. With 8 chunks, the last of them lyric
  // events, end is 7; a last number of 2 gives FirstChunk 5.
  if (!last || last->Number < 2 || end < kFirstPossible + static_cast<std::size_t>(last->Number)) {
    return std::nullopt;
  }
  const auto count = static_cast<std::size_t>(last->Number);
  found.FirstChunk = end - count;
  found.Offset = (*chunks)[found.FirstChunk].Offset;
  // Reads all but the last track, which was read above and is added after the loop to keep singer
  // order.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    auto track = ReadSingerTrack((*chunks)[found.FirstChunk + i].Data);
    if (!track || track->Number != static_cast<int32_t>(i + 1)) {
      return std::nullopt;
    }
    found.Tracks.push_back(std::move(track->Track));
  }
  found.Tracks.push_back(last->Track);
  return found;
}

// The lyrics must be in ascending tick order, the first at 0 or later, because each delta is cast
// to unsigned.
std::vector<uint8_t> BuildSingerTrack(int32_t index, std::string_view encodedName,
                                      const SingerLook& look,
                                      std::span<const RawSingerLyric> lyrics) {
  using smf::AppendMeta;
  std::vector<uint8_t> body;
  AppendMeta(body, 0, kTrackName, SingerTrackName(index, encodedName));
  // The part's name stays empty because the properties text uses only colour and melody track.
  AppendMeta(body, 0, kText, SingerProperties(SingerPart{{}, look.Colour, look.MelodyTrack}));
  int64_t last = 0;
  for (const RawSingerLyric& lyric : lyrics) {
    AppendMeta(body, static_cast<uint64_t>(lyric.Tick - last), kText, lyric.Bytes);
    last = lyric.Tick;
  }
  smf::AppendEndOfTrack(body);
  std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
  chunk.reserve(8 + body.size());
  smf::AppendU32(chunk, static_cast<uint32_t>(body.size()));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

}  // namespace cantorelle::kar
