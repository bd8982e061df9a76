// Feeds any bytes to the lyric exports and the preview's state: the bytes are the MIDI file
// (its notes, length and tempo map), and their tail, cut into texts, is the lyric grid, so that
// markers, empty texts and odd bytes all come up. Every export gives a text or the one message
// for a song without lyrics. The song is then made a duet, its second singer's lane the first's
// texts moved by 0 to 3 steps (0: every line sung together), and exported and previewed again.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "exports/ass_export.h"
#include "exports/lrc_export.h"
#include "exports/ultrastar_export.h"
#include "kar/karaoke_preview_state.h"
#include "model/midi_reader.h"
#include "model/singers.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void CheckExport(const cantorelle::Result<std::string>& text, bool hasLyrics) {
  Check(text.Ok() == hasLyrics);
  Check(text.Ok() || text.Message() == "The song has no lyrics to export.");
}

// The preview's state at times before, in and after the song: every fill between 0 and 1.
void CheckPreview(const cantorelle::KaraokeLines& lines, const cantorelle::TempoMap& tempo,
                  int32_t length) {
  using namespace cantorelle;
  for (double at : {-1.0, 0.0, 0.5, double(length) / 2 + 0.25, double(length) + 9}) {
    const KaraokePreviewState playing = MakePreviewState(lines, tempo, "title", {true, at, 0});
    for (const PreviewLine& line : playing.Lines) {
      for (const PreviewSyllable& syllable : line.Syllables) {
        Check(syllable.Sung >= 0 && syllable.Sung <= 1);
      }
    }
    MakePreviewState(lines, tempo, "title", {false, 0, static_cast<int32_t>(at)});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cantorelle;
  const std::span<const uint8_t> bytes(data, size);
  Result<MidiLayer> layer = LoadMidiFile(bytes, "fuzz.mid", false);
  Result<TempoMap> tempo = ReadTempoMap(bytes);
  if (!layer || !tempo) {
    return 0;
  }
  Song song;
  song.Division = layer->Division;
  song.Tracks = layer->Tracks;
  song.TrackCount = layer->TrackCount;
  song.Length = std::min(layer->Length, 2000);
  song.Lyrics.Text.assign(static_cast<std::size_t>(song.Length) + 1, "");
  // The last bytes, one text a step from step 0 on, cut at every zero byte.
  const std::size_t from = size > 256 ? size - 256 : 0;
  std::size_t step = 0;
  for (std::size_t i = from; i < size && step < song.Lyrics.Text.size(); ++i) {
    if (data[i] == 0) {
      ++step;
    } else {
      song.Lyrics.Text[step].push_back(static_cast<char>(data[i]));
    }
  }
  const bool hasLyrics = !MakeKaraokeLines(song.Lyrics.Text).Empty();
  // The last track as the melody: its notes give the syllables' ends.
  CheckExport(exports::ExportLrc(song, tempo.Value(), song.TrackCount), hasLyrics);
  CheckExport(exports::ExportAss(song, tempo.Value(), song.TrackCount), hasLyrics);
  CheckExport(exports::ExportUltraStar(song, tempo.Value(), song.TrackCount, "song.wav"),
              hasLyrics);

  CheckPreview(MakeKaraokeLines(song.Lyrics.Text), tempo.Value(), song.Length);

  SetSingerCount(song, 2);
  const std::size_t shift = size > 0 ? data[0] % 4 : 0;
  std::vector<std::string>& second = LaneOf(song, 1).Text;
  for (std::size_t i = 0; i < second.size(); ++i) {
    second[i] = song.Lyrics.Text[(i + shift) % second.size()];
  }
  const exports::SingerMelodies melodies(std::vector<int32_t>{song.TrackCount, 1});
  CheckExport(exports::ExportLrc(song, tempo.Value(), melodies), hasLyrics);
  CheckExport(exports::ExportAss(song, tempo.Value(), melodies), hasLyrics);
  CheckExport(exports::ExportUltraStar(song, tempo.Value(), melodies, "song.wav"), hasLyrics);
  const Result<std::string> part =
      exports::ExportUltraStar(song, tempo.Value(), melodies, "song.wav", 1);
  Check(part.Ok() == hasLyrics);
  CheckPreview(MakeSingerLines(SongLanes(song)), tempo.Value(), song.Length);
  return 0;
}
