// Writes a .KAR file: a format-1 Standard MIDI File holding the loaded file's conductor track,
// then a "Soft Karaoke" information track and a "Words" lyric track built from the song, then
// the loaded file's remaining track chunks byte for byte. Meta-event lengths are written as
// variable-length quantities, one byte for every text under 128 bytes.

#include "kar/kar_writer.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kar/kar_bytes.h"
#include "kar/kar_texts.h"

namespace cantorelle {
namespace {

using kar::AppendText;
using kar::AppendU32;
using kar::AppendVlq;
using kar::Bytes;
using kar::Has;
using kar::TagAt;
using kar::U16At;
using kar::U32At;

// "@I" or "@T" and the line fit in a text whose length has always been one byte.
constexpr std::size_t kInfoLineLimit = 253;
constexpr uint8_t kTrackName = 0x03;
constexpr uint8_t kText = 0x01;

struct Lyric {
  int64_t Tick = 0;
  std::string Text;  // windows-1252
};

// The song's texts as the bytes they take in the file.
struct KaraokeTexts {
  std::vector<std::string> FileInfoLines;  // the non-empty ones, in order
  std::vector<std::string> SongInfoLines;
  std::vector<Lyric> Lyrics;  // the non-empty ones, in ascending step order
};

Result<std::string> Encode(std::string_view utf8, const std::string& what) {
  kar::EncodedText encoded = kar::EncodeCp1252(utf8);
  if (!encoded.Bytes) {
    return Result<std::string>::Failure(
        what + " holds a character that a karaoke file cannot store: " + encoded.Unstorable + ".");
  }
  return std::move(*encoded.Bytes);
}

template <std::size_t N>
Result<std::vector<std::string>> EncodeInfoLines(const std::array<std::string, N>& lines,
                                                 std::string_view dialog) {
  std::vector<std::string> encoded;
  for (std::size_t k = 0; k < N; ++k) {
    if (lines[k].empty()) {
      continue;
    }
    const std::string what = std::string(dialog) + " line " + std::to_string(k + 1);
    Result<std::string> line = Encode(lines[k], what);
    if (!line) {
      return Result<std::vector<std::string>>::Failure(line.Message());
    }
    if (line->size() > kInfoLineLimit) {
      return Result<std::vector<std::string>>::Failure(
          what + " is longer than " + std::to_string(kInfoLineLimit) +
          " characters, more than a karaoke file can store.");
    }
    encoded.push_back(std::move(line.Value()));
  }
  return encoded;
}

Result<std::vector<Lyric>> EncodeLyrics(const std::vector<std::string>* lyrics, int32_t division) {
  std::vector<Lyric> encoded;
  if (lyrics == nullptr) {
    return encoded;
  }
  for (std::size_t step = 0; step < lyrics->size(); ++step) {
    const std::string& text = (*lyrics)[step];
    if (text.empty()) {
      continue;
    }
    const std::string what = "The lyric at step " + std::to_string(step);
    Result<std::string> bytes = Encode(text, what);
    if (!bytes) {
      return Result<std::vector<Lyric>>::Failure(bytes.Message());
    }
    // Step s begins at tick Division * s / 4, the division truncating.
    const int64_t tick = int64_t{division} * static_cast<int64_t>(step) / 4;
    if (tick > std::numeric_limits<int32_t>::max()) {
      return Result<std::vector<Lyric>>::Failure(
          what + " lies further into the song than a karaoke file can reach.");
    }
    encoded.push_back({tick, std::move(bytes.Value())});
  }
  return encoded;
}

Result<KaraokeTexts> EncodeTexts(const KarSaveInput& input) {
  auto fileInfo = EncodeInfoLines(input.FileInfoLines, "File Info");
  if (!fileInfo) {
    return Result<KaraokeTexts>::Failure(fileInfo.Message());
  }
  auto songInfo = EncodeInfoLines(input.SongInfoLines, "Song Info");
  if (!songInfo) {
    return Result<KaraokeTexts>::Failure(songInfo.Message());
  }
  auto lyrics = EncodeLyrics(input.Lyrics, input.Division);
  if (!lyrics) {
    return Result<KaraokeTexts>::Failure(lyrics.Message());
  }
  return KaraokeTexts{std::move(fileInfo.Value()), std::move(songInfo.Value()),
                      std::move(lyrics.Value())};
}

// A meta event: delta time, FF, type, the length as a variable-length quantity, the data.
void AppendMeta(std::vector<uint8_t>& out, uint64_t delta, uint8_t type, std::string_view data) {
  AppendVlq(out, delta);
  out.push_back(0xFF);
  out.push_back(type);
  AppendVlq(out, data.size());
  AppendText(out, data);
}

void AppendEndOfTrack(std::vector<uint8_t>& out) {
  for (const uint8_t b : {0x00, 0xFF, 0x2F, 0x00}) {
    out.push_back(b);
  }
}

std::string WithTag(std::string_view tag, const std::string& line) {
  return std::string(tag) + line;
}

std::vector<uint8_t> InformationTrackEvents(const KaraokeTexts& texts) {
  std::vector<uint8_t> events;
  AppendMeta(events, 0, kTrackName, "Soft Karaoke");
  AppendMeta(events, 0, kText, "@KMIDI KARAOKE FILE");
  AppendMeta(events, 0, kText, "@V0100");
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

// Reads the loaded file's chunks in order and copies or skips them.
class SourceChunks {
 public:
  explicit SourceChunks(Bytes bytes) : bytes_(bytes) {}

  // The chunk at the read position: its tag, length and data must lie inside the file. A tag
  // other than "MTrk" is counted for "Uh oh." and the chunk is still taken as a track.
  Result<Bytes> Next(std::size_t number, int& uhOhCount) {
    const auto length = U32At(bytes_, pos_ + 4);
    if (!length || !Has(bytes_, pos_ + 8, *length)) {
      return Result<Bytes>::Failure("The loaded file ends inside its track chunk " +
                                    std::to_string(number) +
                                    ", so its tracks cannot be copied into a karaoke file.");
    }
    if (!TagAt(bytes_, pos_, "MTrk")) {
      ++uhOhCount;
    }
    const Bytes chunk = bytes_.subspan(pos_, 8 + std::size_t{*length});
    pos_ += chunk.size();
    return chunk;
  }

  void Seek(uint64_t pos) { pos_ = pos; }

 private:
  Bytes bytes_;
  uint64_t pos_ = 0;
};

Result<std::size_t> AppendTrack(std::vector<uint8_t>& out, const std::vector<uint8_t>& events) {
  if (events.size() > std::numeric_limits<uint32_t>::max()) {
    return Result<std::size_t>::Failure("A karaoke track would exceed the 4 GB a chunk can hold.");
  }
  AppendText(out, "MTrk");
  AppendU32(out, static_cast<uint32_t>(events.size()));
  out.insert(out.end(), events.begin(), events.end());
  return events.size();
}

Result<KarSaveOutput> Failure(std::string message) {
  return Result<KarSaveOutput>::Failure(std::move(message));
}

}  // namespace

KarSaveInput SaveInputOf(const Song& song) {
  KarSaveInput input;
  input.SourceBytes = song.SourceBytes;
  input.SourceIsKar = song.SourceIsKar;
  input.Division = song.Division;
  input.Lyrics = &song.Lyrics.Text;
  input.FileInfoLines = song.FileInfoLines;
  input.SongInfoLines = song.SongInfoLines;
  return input;
}

Result<KarSaveOutput> SaveKarFile(const KarSaveInput& input) {
  if (input.Division < 0 || input.Division > 0x7FFF) {
    return Failure("The division " + std::to_string(input.Division) +
                   " cannot be written into a karaoke file.");
  }
  Result<KaraokeTexts> texts = EncodeTexts(input);
  if (!texts) {
    return Failure(texts.Message());
  }
  const Bytes source = input.SourceBytes;
  const auto headerLength = U32At(source, 4);
  const auto trackCount = U16At(source, 10);
  if (!headerLength || !trackCount) {
    return Failure("The loaded file is too short to hold a MIDI header.");
  }
  if (!input.SourceIsKar && *trackCount > 0xFFFF - 2) {
    return Failure("The loaded file has " + std::to_string(*trackCount) +
                   " track chunks; with the two karaoke tracks their number would not fit in "
                   "the header.");
  }

  KarSaveOutput output;
  std::vector<uint8_t>& out = output.Bytes;
  const uint16_t written = input.SourceIsKar ? *trackCount : *trackCount + 2;
  // clang-format off
  const std::array<uint8_t, 14> header = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6,  // a header chunk of 6 bytes
      0, 1,                            // format 1
      static_cast<uint8_t>(written >> 8), static_cast<uint8_t>(written & 0xFF),
      static_cast<uint8_t>(input.Division / 256), static_cast<uint8_t>(input.Division & 255)};
  // clang-format on
  out.assign(header.begin(), header.end());
  out.reserve(source.size() + 256);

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

  if (auto r = AppendTrack(out, InformationTrackEvents(texts.Value())); !r) {
    return Failure(r.Message());
  }
  if (auto r = AppendTrack(out, LyricTrackEvents(texts.Value())); !r) {
    return Failure(r.Message());
  }

  // A karaoke source's own information and lyric tracks are left out: the new ones replace them.
  int32_t remaining = int32_t{*trackCount} - 1;
  std::size_t number = 1;
  if (input.SourceIsKar) {
    for (; number <= 2; ++number) {
      if (Result<Bytes> skipped = chunks.Next(number, output.UhOhCount); !skipped) {
        return Failure(skipped.Message());
      }
    }
    remaining -= 2;
  }
  for (; remaining > 0; --remaining, ++number) {
    Result<Bytes> chunk = chunks.Next(number, output.UhOhCount);
    if (!chunk) {
      return Failure(chunk.Message());
    }
    out.insert(out.end(), chunk->begin(), chunk->end());
  }
  return output;
}

}  // namespace cantorelle
