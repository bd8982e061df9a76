// Any bytes: LoadMidiFile in both modes and SongLengthSteps stay inside the buffer and agree on
// the song length of every file that loads; the song's meter (tempo map and bars) reads any
// bytes and counts bars and beats from 1; the text codec round-trips every byte string.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "model/midi_reader.h"
#include "model/song_length.h"
#include "model/song_meter.h"
#include "model/text_codec.h"

namespace {

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void CheckLayer(const cantorelle::MidiLayer& layer, int32_t length) {
  Require(layer.Length == length);
  Require(layer.Division >= 1);
  Require(layer.Tracks.size() == static_cast<std::size_t>(layer.TrackCount));
  for (const auto& track : layer.Tracks) {
    Require(track.Notes.size() == static_cast<std::size_t>(track.NoteCount));
    for (std::size_t i = 1; i < track.Notes.size(); ++i) {
      Require(track.Notes[i].StartTick >= track.Notes[i - 1].StartTick);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const int32_t length = cantorelle::SongLengthSteps(bytes);
  Require(length >= 0);
  for (const bool kar : {false, true}) {
    const auto layer = cantorelle::LoadMidiFile(bytes, "fuzz.mid", kar);
    if (layer.Ok()) {
      CheckLayer(layer.Value(), length);
    }
  }
  const cantorelle::SongMeter meter = cantorelle::ReadSongMeter(bytes);
  Require(!meter.Bars.Changes().empty() && meter.Bars.Changes().front().Tick == 0);
  for (const int64_t tick : {int64_t{0}, int64_t{1} << 20, int64_t{1} << 40}) {
    const cantorelle::BarBeat place = meter.Bars.AtTick(tick);
    Require(place.Bar >= 1 && place.Beat >= 1);
  }
  const std::string utf8 = cantorelle::Cp1252ToUtf8(bytes);
  Require(cantorelle::Utf8Length(utf8) == size);
  const auto back = cantorelle::Utf8ToCp1252(utf8);
  Require(back && back->size() == size &&
          (size == 0 || std::memcmp(back->data(), data, size) == 0));
  cantorelle::Utf8ToCp1252(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
