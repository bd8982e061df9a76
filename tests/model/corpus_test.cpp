// Every file of the edge-case MIDI corpus, loaded both as a MIDI file and as a karaoke file,
// gives a layer that keeps the model's invariants, or a failure with a message of the reader's
// own, or one of the failures that have none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/midi_reader.h"
#include "model/song_length.h"

namespace cantorelle {
namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t HeaderField(const std::vector<uint8_t>& bytes, std::size_t offset) {
  return bytes.size() >= offset + 2 ? static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1])
                                    : 0;
}

// The failures without a message that the header alone explains: a format, chunk-count or
// division field with its top bit set, or too few chunks for one note track.
bool HeaderExplainsSilentFailure(const std::vector<uint8_t>& bytes, bool kar) {
  const uint16_t format = HeaderField(bytes, 8);
  const uint16_t count = HeaderField(bytes, 10);
  const uint16_t division = HeaderField(bytes, 12);
  const int noteTracks = std::min<int>(count, 16) - (kar ? 3 : 1);
  return (format & 0x8000) != 0 || (count & 0x8000) != 0 || (division & 0x8000) != 0 ||
         noteTracks < 1;
}

void CheckLayer(const MidiLayer& layer, const std::vector<uint8_t>& bytes, bool kar) {
  EXPECT_GE(layer.TrackCount, 1);
  EXPECT_LE(layer.TrackCount, kar ? 13 : 15);
  EXPECT_GE(layer.Division, 1);
  ASSERT_EQ(layer.Tracks.size(), static_cast<std::size_t>(layer.TrackCount));
  for (const TrackNotes& track : layer.Tracks) {
    ASSERT_EQ(track.Notes.size(), static_cast<std::size_t>(track.NoteCount));
    for (std::size_t i = 0; i < track.Notes.size(); ++i) {
      const NoteEvent& note = track.Notes[i];
      EXPECT_EQ(note.Status & 0xF0, 0x90);
      EXPECT_GE(note.Duration, 0);
      if (i > 0) {
        EXPECT_GE(note.StartTick, track.Notes[i - 1].StartTick);
      }
    }
  }
  EXPECT_EQ(layer.Length, SongLengthSteps(bytes));
}

TEST(MidiCorpusTest, EveryFileLoadsOrFailsCleanly) {
  const std::filesystem::path dir = CANTORELLE_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) {
    GTEST_SKIP() << "no corpus folder " << dir;
  }
  int files = 0;
  int loaded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".mid") {
      continue;
    }
    ++files;
    const std::vector<uint8_t> bytes = ReadFile(entry.path());
    for (const bool kar : {false, true}) {
      SCOPED_TRACE(entry.path().filename().string() + (kar ? " as karaoke" : " as MIDI"));
      const auto result = LoadMidiFile(bytes, entry.path().string(), kar);
      if (result.Ok()) {
        ++loaded;
        CheckLayer(result.Value(), bytes, kar);
      } else if (result.Message().empty()) {
        EXPECT_TRUE(HeaderExplainsSilentFailure(bytes, kar));
      }
      SongLengthSteps(bytes);
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace cantorelle
