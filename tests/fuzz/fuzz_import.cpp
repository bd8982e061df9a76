// Any bytes: the import gives a song or a message; a song's rebuilt bytes load as a .MID file,
// with the same tracks, and its texts decode again in another encoding and build a track of
// lyric events or a message. The text codec decodes any bytes in any encoding.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "kar/lyric_event_track.h"
#include "model/midi_reader.h"
#include "model/text_codec.h"
#include "songimport/song_import.h"

namespace {

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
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
    for (const std::string& text : song.Loaded.Lyrics.Text) {
      Require(cantorelle::IsValidUtf8(text));
    }
    const auto track = cantorelle::kar::BuildLyricEventTrack(
        song.Loaded.Lyrics.Text, &song.Loaded.Lyrics.Timed, song.Loaded.Division, "windows-1251");
    Require(track.Ok() || !track.Message().empty());
  }
  const std::string_view encoding =
      cantorelle::TextEncodings()[size % cantorelle::TextEncodings().size()];
  Require(cantorelle::IsValidUtf8(cantorelle::DecodeText(bytes, encoding)));
  const auto encoded =
      cantorelle::EncodeText(std::string_view(reinterpret_cast<const char*>(data), size), encoding);
  Require(encoded.Bytes.has_value() != !encoded.Unstorable.empty());
  return 0;
}
