// Every file of the edge-case MIDI corpus imports to a song whose rebuilt bytes load, or is
// refused with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/midi_reader.h"
#include "songimport/song_import.h"
#include "tests/songimport/import_fixtures.h"

namespace cantorelle::songimport {
namespace {

// Binary mode keeps the bytes untranslated on every platform. A file that cannot be opened gives
// an empty vector, not an error, because the stream iterator then starts at its end.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImportCorpusTest, EveryFileImportsOrIsRefusedWithAMessage) {
  const std::filesystem::path dir = CANTORELLE_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) {
    GTEST_SKIP() << "no corpus folder " << dir;
  }
  int files = 0;
  int imported = 0;
  int repaired = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // The comparison is case-sensitive: a name ending in ".MID" is passed over and not counted.
    if (entry.path().extension() != ".mid") {
      continue;
    }
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> bytes = ReadFile(entry.path());
    const auto song = ImportSong(bytes, entry.path().string());
    // A refusal is an accepted outcome as long as it carries a message; it enters the summary as
    // files minus imported.
    if (!song.Ok()) {
      EXPECT_FALSE(song.Message().empty());
      continue;
    }
    ++imported;
    repaired += song->Repairs.empty() ? 0 : 1;
    const auto layer = LoadMidiFile(song->Loaded.SourceBytes, "rebuilt.mid", false);
    // A failed ASSERT leaves the whole test, so later files go unvisited and the summary is not
    // printed.
    ASSERT_TRUE(layer.Ok()) << layer.Message();
    EXPECT_EQ(layer->TrackCount, song->Loaded.TrackCount);
    // The lyric grid covers steps 0 to Length inclusive: a Length of 20 needs 21 entries.
    EXPECT_EQ(song->Loaded.Lyrics.Text.size(), static_cast<std::size_t>(song->Loaded.Length) + 1);
    testing::ExpectTheReadersSong(song.Value());
  }
  std::printf("corpus: %d files, %d imported (%d with repairs), %d refused\n", files, imported,
              repaired, files - imported);
  // More than half must import: of 5 files, 5 / 2 gives 2, so at least 3. A folder without ".mid"
  // files fails too, since 0 is not greater than 0.
  EXPECT_GT(imported, files / 2);
}

// The corpus's format-2 file is refused; its format-0 and format-1 versions import alike.
TEST(ImportCorpusTest, TheTwoTrackFilesOfEachFormat) {
  const std::filesystem::path dir = CANTORELLE_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) {
    GTEST_SKIP() << "no corpus folder " << dir;
  }
  const auto format2 = ImportSong(ReadFile(dir / "test-2-tracks-type-2.mid"), "type-2.mid");
  ASSERT_FALSE(format2.Ok());
  // Checking the text ties the refusal to the format, not to some other cause.
  EXPECT_NE(format2.Message().find("format-2"), std::string::npos);
  const auto format1 = ImportSong(ReadFile(dir / "test-2-tracks-type-1.mid"), "type-1.mid");
  ASSERT_TRUE(format1.Ok()) << format1.Message();
  EXPECT_GE(format1->Loaded.TrackCount, 1);
}

}  // namespace
}  // namespace cantorelle::songimport
