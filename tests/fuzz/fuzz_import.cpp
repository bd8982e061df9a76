// Any bytes: the import gives a song or a message; a song's rebuilt bytes load as a .MID file,
// with the same tracks, and its texts decode again in another encoding and build a track of
// lyric events or a message; a duet's lanes span the song, as singers or merged. The same bytes
// read as an UltraStar text go onto a small song or give a message. The text codec decodes any
// bytes in any encoding.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "kar/lyric_event_track.h"
#include "model/midi_reader.h"
#include "model/text_codec.h"
#include "model/singers.h"
#include "songimport/song_import.h"

namespace {

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void RequireLanes(const cantorelle::Song& song) {
  Require(cantorelle::SingerCount(song) >= 1 && cantorelle::SingerCount(song) <= 4);
  for (int32_t i = 0; i < cantorelle::SingerCount(song); ++i) {
    const auto& lane = cantorelle::LaneOf(song, i);
    Require(lane.Text.size() == static_cast<std::size_t>(song.Length) + 1);
    for (const std::string& text : lane.Text) {
      Require(cantorelle::IsValidUtf8(text));
    }
  }
}

// A format-1 file of one track: a note a quarter long at division 96, 16 steps.
const cantorelle::songimport::ImportedSong& SmallSong() {
  static const cantorelle::songimport::ImportedSong song = [] {
    static constexpr uint8_t kFile[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 13,
        0, 0x90, 60, 64, 0x83, 0x00, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
    auto imported = cantorelle::songimport::ImportSong(kFile, "small.mid");
    Require(imported.Ok());
    return std::move(imported.Value());
  }();
  return song;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  auto imported = cantorelle::songimport::ImportSong(bytes, "fuzz.mid");
  if (!imported.Ok()) {
    Require(!imported.Message().empty());
  } else {
    cantorelle::songimport::ImportedSong& song = imported.Value();
    const auto layer = cantorelle::LoadMidiFile(song.Loaded.SourceBytes, "fuzz.mid", false);
    Require(layer.Ok());
    Require(layer->TrackCount == song.Loaded.TrackCount);
    Require(layer->Length == song.Loaded.Length);
    Require(song.Loaded.Lyrics.Text.size() == static_cast<std::size_t>(song.Loaded.Length) + 1);
    Require(cantorelle::songimport::DecodeTexts(song, "Shift_JIS"));
    RequireLanes(song.Loaded);
    cantorelle::songimport::ImportAsSingers(song, !song.AsSingers);
    RequireLanes(song.Loaded);
    const auto track = cantorelle::kar::BuildLyricEventTrack(
        song.Loaded.Lyrics.Text, &song.Loaded.Lyrics.Timed, song.Loaded.Division, "windows-1251");
    Require(track.Ok() || !track.Message().empty());
  }
  cantorelle::songimport::ImportedSong onto = SmallSong();
  const auto placed = cantorelle::songimport::ImportSongText(onto, bytes, "fuzz.txt");
  Require(placed.Ok() || !placed.Message().empty());
  RequireLanes(onto.Loaded);
  if (placed.Ok()) {
    Require(cantorelle::songimport::DecodeTexts(onto, "windows-1250"));
    RequireLanes(onto.Loaded);
  }
  const std::string_view encoding =
      cantorelle::TextEncodings()[size % cantorelle::TextEncodings().size()];
  Require(cantorelle::IsValidUtf8(cantorelle::DecodeText(bytes, encoding)));
  const auto encoded =
      cantorelle::EncodeText(std::string_view(reinterpret_cast<const char*>(data), size), encoding);
  Require(encoded.Bytes.has_value() != !encoded.Unstorable.empty());
  return 0;
}
