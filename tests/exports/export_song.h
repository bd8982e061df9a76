#pragma once

// The song of the export tests: Division 96, 120 quarters a minute until tick 384 (step 16),
// then 60; two paragraphs, line breaks, one syllable past a minute, the last two syllables
// without a melody note; and the time of every step computed here from the tempo events.

#include <string>
#include <utility>
#include <vector>

#include "model/song.h"
#include "model/tempo_map.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {

inline constexpr int kExportDivision = 96;

// The song's bytes: the tempo change sits in the note track, not the conductor.
inline Bytes ExportSongBytes() {
  return MidiFile({Conductor(0), TrackChunk(Track().Tempo(384, 1000000).End(0))}, kExportDivision);
}

// Seconds of a step of the song above: 24 ticks a step, 0.125 s a step before step 16 and
// 0.25 s after.
inline double ExpectedSeconds(int step) {
  return step < 16 ? step * 0.125 : 2.0 + (step - 16) * 0.25;
}

struct ExpectedSyllable {
  int Step;
  const char* Shown;
  int Pitch;  // -1: no melody note sounds
  int NoteEndStep;
};

// In order; a line break before 8, 32 and 400, a paragraph break before 20.
inline const std::vector<ExpectedSyllable>& ExpectedSyllables() {
  static const std::vector<ExpectedSyllable> syllables = {
      {0, "Twin", 60, 1},  {2, "kle ", 62, 4},   {4, "twin", 64, 6},   {6, "kle ", 65, 8},
      {8, "lit", 67, 10},  {10, "tle ", 69, 12}, {12, "star", 71, 14}, {20, "How ", 60, 22},
      {22, "I ", 60, 24},  {24, "won", 62, 26},  {26, "der", 64, 28},  {32, "what", -1, 0},
      {400, "end", -1, 0},
  };
  return syllables;
}

inline Song ExportSong(std::array<std::string, 3> songInfo = {"Little Star", "Anon", ""}) {
  Song song;
  song.Division = kExportDivision;
  song.SourceBytes = ExportSongBytes();
  song.Length = 420;
  song.Lyrics.Text.resize(421);
  const std::vector<std::pair<int, std::string>> texts = {
      {0, "\\Twin"}, {2, "kle "},  {4, "twin"},   {6, "kle "},   {8, "/lit"},
      {10, "tle "},  {12, "star"}, {18, "\\"},    {20, "How "},  {22, "I "},
      {24, "won"},   {26, "der"},  {32, "/what"}, {400, "/end"},
  };
  for (const auto& [step, text] : texts) {
    song.Lyrics.Text[static_cast<std::size_t>(step)] = text;
  }
  // Track 1 holds a bass line; track 2 the melody.
  TrackNotes bass;
  bass.Notes = {{0, 0x91, 36, 96 * 8}};
  TrackNotes melody;
  for (const ExpectedSyllable& s : ExpectedSyllables()) {
    if (s.Pitch >= 0) {
      melody.Notes.push_back(
          {s.Step * 24, 0x90, static_cast<uint8_t>(s.Pitch), (s.NoteEndStep - s.Step) * 24});
    }
  }
  bass.NoteCount = static_cast<int32_t>(bass.Notes.size());
  melody.NoteCount = static_cast<int32_t>(melody.Notes.size());
  song.Tracks = {bass, melody};
  song.TrackCount = 2;
  song.SongInfoLines = std::move(songInfo);
  return song;
}

inline TempoMap ExportTempo() {
  Result<TempoMap> tempo = ReadTempoMap(ExportSongBytes());
  return tempo.Ok() ? tempo.Value() : TempoMap(kExportDivision);
}

}  // namespace cantorelle::testing
