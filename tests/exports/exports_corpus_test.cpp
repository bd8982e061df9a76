// Every file of the edge-case MIDI corpus that loads gives a tempo map or a message, and each
// export of it, with a syllable every quarter note and the first track as the melody, gives a
// text whose syllable times never go backwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <cctype>
#include <sstream>

#include "exports/ass_export.h"
#include "exports/lrc_export.h"
#include "exports/ultrastar_export.h"
#include "model/midi_reader.h"

namespace cantorelle {
namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The times of the "<mm:ss.xx>" stamps of an LRC text, in centiseconds.
std::vector<long> WordTimes(const std::string& lrc) {
  std::vector<long> times;
  const std::regex stamp(R"(<([0-9]+):([0-9]{2})\.([0-9]{2})>)");
  for (auto it = std::sregex_iterator(lrc.begin(), lrc.end(), stamp); it != std::sregex_iterator();
       ++it) {
    times.push_back(std::stol((*it)[1]) * 6000 + std::stol((*it)[2]) * 100 + std::stol((*it)[3]));
  }
  return times;
}

TEST(ExportsCorpusTest, EveryLoadableFileExports) {
  const std::filesystem::path dir = CANTORELLE_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) {
    GTEST_SKIP() << "no corpus folder";
  }
  int exported = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".mid" && entry.path().extension() != ".kar") {
      continue;
    }
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> bytes = ReadFile(entry.path());
    Result<MidiLayer> layer = LoadMidiFile(bytes, entry.path().string(), false);
    Result<TempoMap> tempo = ReadTempoMap(bytes);
    if (!tempo) {
      EXPECT_FALSE(tempo.Message().empty());
      continue;
    }
    if (!layer) {
      continue;
    }
    Song song;
    song.Division = layer->Division;
    song.Tracks = layer->Tracks;
    song.TrackCount = layer->TrackCount;
    song.Length = std::min(layer->Length, 4000);
    song.Lyrics.Text.assign(static_cast<std::size_t>(song.Length) + 1, "");
    for (int32_t step = 0; step <= song.Length; step += 4) {
      song.Lyrics.Text[static_cast<std::size_t>(step)] = step % 64 == 0 ? "/la " : "la";
    }
    Result<std::string> lrc = exports::ExportLrc(song, tempo.Value());
    Result<std::string> ultrastar =
        exports::ExportUltraStar(song, tempo.Value(), song.TrackCount >= 1 ? 1 : 0, "song.wav");
    Result<std::string> ass = exports::ExportAss(song, tempo.Value());
    ASSERT_TRUE(lrc.Ok() && ultrastar.Ok() && ass.Ok());
    const std::vector<long> times = WordTimes(lrc.Value());
    // A stamp before each syllable and one at each line's end.
    std::size_t lineCount = 0;
    std::istringstream lrcLines(lrc.Value());
    for (std::string line; std::getline(lrcLines, line);) {
      lineCount += line.size() > 1 && line[0] == '[' && std::isdigit(static_cast<unsigned char>(line[1]));
    }
    EXPECT_EQ(times.size(), song.Length / 4 + 1u + lineCount);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_NE(ultrastar->find("\nE\n"), std::string::npos);
    ++exported;
  }
  EXPECT_GT(exported, 0);  // the corpus holds format-1 files that load
}

}  // namespace
}  // namespace cantorelle
