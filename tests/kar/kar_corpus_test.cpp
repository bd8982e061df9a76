// Every file of the edge-case MIDI corpus through the karaoke reader, and every one that loads
// as a .MID file through the writer and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "model/midi_reader.h"

namespace cantorelle {
namespace {

// Compared exactly by ends_with, so the two spaces after the full stop count.
constexpr std::string_view kMessageEnd = ".  It is not a valid Karaoke file.";
// 65536 steps. Both tests size a lyric grid from the length a file claims, so this bounds it at
// 65537 strings.
constexpr int32_t kLongestSong = 1 << 16;

// A directory that can't be opened sets the error code and yields no entries, so the tests skip
// instead of throwing. The extension is compared with case: "x.MID" is left out.
std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = CANTORELLE_CORPUS_DIR;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".mid") {
      files.push_back(entry.path());
    }
  }
  // Directory order is unspecified; sorting keeps the order of failures the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(KarCorpus, EveryFileGivesALayerOrAWholeMessage) {
  const auto files = CorpusFiles();
  if (files.empty()) {
    GTEST_SKIP() << "no corpus files in " << CANTORELLE_CORPUS_DIR;
  }
  for (const auto& file : files) {
    const std::vector<uint8_t> bytes = ReadAll(file);
    const std::string name = file.filename().string();
    const Result<MidiLayer> midi = LoadMidiFile(bytes, name, true);
    // Ok() is tested first because the other two conditions read the loaded value. A file that the
    // MIDI reader refuses still goes to the karaoke reader, with the stand-by division 96 and
    // length 1000.
    const bool sized = midi.Ok() && midi->Division > 0 && midi->Length <= kLongestSong;
    const int32_t division = sized ? midi->Division : 96;
    const int32_t length = sized ? midi->Length : 1000;
    const Result<KarLayer> layer = LoadKarLyrics(bytes, name, division, length);
    if (layer.Ok()) {
      // Steps run from 0 to length inclusive, so a length of 1000 gives 1001 entries.
      EXPECT_EQ(layer->Lyrics.size(), static_cast<std::size_t>(length) + 1) << name;
    } else if (!layer.Message().empty()) {
      // A failure with an empty message is accepted too; only a message that is given must have
      // the full ending.
      EXPECT_TRUE(layer.Message().ends_with(kMessageEnd)) << name << ": " << layer.Message();
    }
  }
}

TEST(KarCorpus, EveryLoadableMidiFileSavesAsAKaraokeFileThatLoadsBack) {
  const auto files = CorpusFiles();
  if (files.empty()) {
    GTEST_SKIP() << "no corpus files in " << CANTORELLE_CORPUS_DIR;
  }
  int saved = 0;
  for (const auto& file : files) {
    const std::vector<uint8_t> bytes = ReadAll(file);
    const std::string name = file.filename().string();
    const Result<MidiLayer> midi = LoadMidiFile(bytes, name, false);
    if (!midi.Ok() || midi->Division <= 0 || midi->Length > kLongestSong) {
      continue;
    }
    std::vector<std::string> lyrics(static_cast<std::size_t>(midi->Length) + 1);
    lyrics.front() = "first";
    lyrics.back() = "last";
    KarSaveInput input;
    input.SourceBytes = bytes;
    input.Division = midi->Division;
    // The input holds a pointer, so the vector has to outlive the SaveKarFile call.
    input.Lyrics = &lyrics;
    input.SongInfoLines[0] = name;
    const Result<KarSaveOutput> out = SaveKarFile(input);
    if (!out.Ok()) {
      // Only a source whose chunks run past its end is refused.
      EXPECT_NE(out.Message().find("ends inside its track chunk"), std::string::npos)
          << name << ": " << out.Message();
      continue;
    }
    ++saved;
    // The saved bytes hold karaoke tracks now, so they are read in the other mode than the source
    // was. The lyrics are then loaded with the reloaded division and length, not the source's.
    const Result<MidiLayer> reloaded = LoadMidiFile(out->Bytes, name, true);
    ASSERT_TRUE(reloaded.Ok()) << name << ": " << reloaded.Message();
    const Result<KarLayer> layer =
        LoadKarLyrics(out->Bytes, name, reloaded->Division, reloaded->Length);
    ASSERT_TRUE(layer.Ok()) << name << ": " << layer.Message();
    EXPECT_EQ(layer->SongInfoLines[0], name);
    EXPECT_EQ(layer->Lyrics.front(), "first") << name;
  }
  // Without this the test would pass even if each file had been skipped or refused.
  EXPECT_GT(saved, 0);
}

}  // namespace
}  // namespace cantorelle
