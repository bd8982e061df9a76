// Loads any bytes as a .MID and as a .KAR file, saves each song that loads as a karaoke file
// (in a text encoding and with or without a track of lyric events, as the input chooses) and
// reads the result back. A save either fails with a message or gives a file that loads with the
// song's notes, division, non-empty information lines, text encoding, and lyrics with each
// syllable at its tick.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "model/lyric_events.h"
#include "model/midi_reader.h"
#include "model/text_codec.h"

namespace {

using cantorelle::KarLayer;

// A grid this long is far beyond any song; the fuzzer would only spend its memory on it.
constexpr int32_t kLongestSong = 1 << 16;

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Lyrics of a .MID song: syllables made of the input's letters, at steps the input chooses.
std::vector<std::string> SyllablesFrom(std::span<const uint8_t> bytes, int32_t length) {
  std::vector<std::string> lyrics(static_cast<std::size_t>(length) + 1);
  for (std::size_t i = 0; i + 1 < bytes.size() && i < 64; i += 2) {
    const std::size_t step = bytes[i] % lyrics.size();
    lyrics[step] = std::string(1 + bytes[i + 1] % 3, static_cast<char>('a' + bytes[i + 1] % 26));
  }
  return lyrics;
}

template <std::size_t N>
std::array<std::string, N> NonEmptyFirst(const std::array<std::string, N>& lines) {
  std::array<std::string, N> packed;
  std::size_t next = 0;
  for (const std::string& line : lines) {
    if (!line.empty()) {
      packed[next++] = line;
    }
  }
  return packed;
}

void SaveAndReadBack(std::span<const uint8_t> bytes, bool sourceIsKar) {
  const auto midi = cantorelle::LoadMidiFile(bytes, "fuzz.mid", sourceIsKar);
  if (!midi.Ok() || midi->Division <= 0 || midi->Length < 0 || midi->Length > kLongestSong) {
    return;
  }
  KarLayer song;
  if (sourceIsKar) {
    auto layer = cantorelle::LoadKarLyrics(bytes, "fuzz.kar", midi->Division, midi->Length);
    if (!layer.Ok()) {
      return;
    }
    song = std::move(layer.Value());
  } else {
    song.Lyrics = SyllablesFrom(bytes, midi->Length);
    song.FileInfoLines = {"", "from the fuzzer"};
    song.SongInfoLines = {"Title", "", "1.0"};
  }

  cantorelle::KarSaveInput input;
  input.SourceBytes = bytes;
  input.SourceIsKar = sourceIsKar;
  input.Division = midi->Division;
  input.Lyrics = &song.Lyrics;
  input.FileInfoLines = song.FileInfoLines;
  input.SongInfoLines = song.SongInfoLines;
  input.Timed = &song.Timed;
  input.Kept = &song.Kept;
  // A karaoke file's texts are saved in the encoding they were read in (its "@E" text's, or the
  // one its bytes show); the syllables of a .MID song are ASCII, which every listed encoding
  // holds.
  const auto encodings = cantorelle::TextEncodings();
  const std::string_view encoding = sourceIsKar ? std::string_view(song.TextEncoding)
                                                : encodings[bytes.size() % encodings.size()];
  input.TextEncoding = std::string(encoding);
  input.LyricEvents = bytes.size() % 3 == 0;
  const auto saved = cantorelle::SaveKarFile(input);
  if (!saved.Ok()) {
    Check(!saved.Message().empty());
    return;
  }
  const std::vector<uint8_t>& out = saved->Bytes;

  const auto reloaded = cantorelle::LoadMidiFile(out, "fuzz.kar", true);
  Check(reloaded.Ok());
  Check(reloaded->Division == midi->Division);
  // The length may change where the save replaces a karaoke source's own karaoke tracks or
  // corrects a note track's stated length; every lyric still lies in the song.
  for (std::size_t s = static_cast<std::size_t>(std::max(reloaded->Length, 0)) + 1;
       s < song.Lyrics.size(); ++s) {
    Check(song.Lyrics[s].empty());
  }
  for (std::size_t t = 0; t < reloaded->Tracks.size() && t < midi->Tracks.size(); ++t) {
    Check(reloaded->Tracks[t].Notes == midi->Tracks[t].Notes);
  }
  // Read as a load reads it: the file says its encoding where a reader could not tell it.
  const auto layer = cantorelle::LoadKarLyrics(out, "fuzz.kar", midi->Division, midi->Length);
  Check(layer.Ok());
  Check(layer->TextEncoding == encoding);
  Check(layer->FileInfoLines == NonEmptyFirst(song.FileInfoLines));
  Check(layer->SongInfoLines == NonEmptyFirst(song.SongInfoLines));
  Check(layer->Lyrics == song.Lyrics);
  // Every syllable at its own tick.
  const auto want = cantorelle::LyricEventsOf(song.Lyrics, &song.Timed, midi->Division);
  const auto got = cantorelle::LyricEventsOf(layer->Lyrics, &layer->Timed, midi->Division);
  Check(want.size() == got.size());
  for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
    Check(want[i].Tick == got[i].Tick && want[i].Text == got[i].Text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  SaveAndReadBack(bytes, false);
  SaveAndReadBack(bytes, true);
  return 0;
}
