// The conversion of a library: a dry run writes nothing and says why songs would be skipped, a
// real run mirrors the folders under the output folder, a source is never written over, an
// existing target is replaced only with force, and a failing song leaves the others going.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "edit/song_load.h"
#include "kar/kar_writer.h"
#include "library/batch_convert.h"
#include "model/singers.h"
#include "tests/library/library_fixture.h"

namespace cantorelle::library {
namespace {

namespace fs = std::filesystem;

// Every file below root with its bytes, by its path below root.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) {
    return files;
  }
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[entry.path().lexically_relative(root).string()] = bytes.str();
    }
  }
  return files;
}

class LibraryConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cantorelle-convert-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    root_ = base_ / "songs";
    out_ = base_ / "out";
    cantorelle::testing::BuildLibrary(root_);
  }
  void TearDown() override { fs::remove_all(base_); }

  ConvertRun Convert(ConvertFormat format, bool toOut, bool dryRun = false, bool force = false) {
    ConvertOptions options;
    options.Format = format;
    options.OutDir = toOut ? out_.string() : std::string();
    options.DryRun = dryRun;
    options.Force = force;
    options.Jobs = 3;
    return RunConversions({root_.string()}, options);
  }
  const ConvertResult& For(const ConvertRun& run, const std::string& relative) {
    for (const ConvertResult& r : run.Results) {
      if (fs::path(r.Source).lexically_relative(root_) == relative) {
        return r;
      }
    }
    ADD_FAILURE() << relative << " has no result";
    static const ConvertResult none;
    return none;
  }

  fs::path base_;
  fs::path root_;
  fs::path out_;
};

TEST_F(LibraryConvertTest, DryRunWritesNothingAndSaysWhy) {
  const auto before = Snapshot(base_);
  const ConvertRun run = Convert(ConvertFormat::Lrc, true, true);
  EXPECT_EQ(Snapshot(base_), before);
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_EQ(For(run, "Sound.KAR").Outcome, ConvertOutcome::WouldWrite);
  EXPECT_EQ(For(run, "Sound.KAR").Target, (out_ / "Sound.lrc").string());
  EXPECT_EQ(For(run, "broken.mid").Outcome, ConvertOutcome::Failed);
  EXPECT_FALSE(For(run, "broken.mid").Reason.empty());
  // A song without lyrics has nothing to export; the exporter says so.
  EXPECT_EQ(For(run, "nested/no lyrics.mid").Outcome, ConvertOutcome::Failed);
}

TEST_F(LibraryConvertTest, ConvertMirrorsTheFoldersAndGoesOnPastFailures) {
  const auto sources = Snapshot(root_);
  const ConvertRun run = Convert(ConvertFormat::Lrc, true);
  EXPECT_EQ(Snapshot(root_), sources) << "the sources stay as they were";
  const auto written = Snapshot(out_);
  std::set<std::string> names;
  for (const auto& [name, bytes] : written) {
    names.insert(name);
  }
  EXPECT_EQ(names,
            (std::set<std::string>{"Sound.lrc", "copies/sound copy.lrc", "copies/retexted.lrc",
                                   "nested/deep/other.lrc", "cyrillic.lrc", "nested/song.lrc"}));
  // LRC: the title, then one "[mm:ss.xx]" line a lyric line, each syllable at its time.
  EXPECT_NE(written.at("Sound.lrc").find("[00:02.00]<00:02.00>lit<00:02.50>tle"), std::string::npos)
      << written.at("Sound.lrc");
  EXPECT_NE(written.at("cyrillic.lrc").find("Мороз"), std::string::npos);
  EXPECT_NE(written.at("Sound.lrc").find("[ti:Little Star]"), std::string::npos);
  EXPECT_EQ(For(run, "broken.mid").Outcome, ConvertOutcome::Failed);
}

TEST_F(LibraryConvertTest, SourceIsNeverWrittenOverEvenWithForce) {
  const auto sources = Snapshot(root_);
  for (const bool force : {false, true}) {
    const ConvertRun run = Convert(ConvertFormat::Kar, false, false, force);
    const ConvertResult& self = For(run, "cyrillic.kar");
    EXPECT_EQ(self.Outcome, ConvertOutcome::Skipped);
    EXPECT_NE(self.Reason.find("never written over"), std::string::npos) << self.Reason;
  }
  auto after = Snapshot(root_);
  // Beside the songs: the .mid songs became .kar files; every source is as it was.
  for (const auto& [name, bytes] : sources) {
    EXPECT_EQ(after.at(name), bytes) << name;
  }
  EXPECT_TRUE(after.contains("copies/retexted.kar"));
  EXPECT_TRUE(after.contains("nested/song.kar"));
}

TEST_F(LibraryConvertTest, ExistingTargetIsReplacedOnlyWithForce) {
  fs::create_directories(out_);
  std::ofstream(out_ / "Sound.kar") << "an older file";
  const ConvertRun kept = Convert(ConvertFormat::Kar, true);
  EXPECT_EQ(For(kept, "Sound.KAR").Outcome, ConvertOutcome::Skipped);
  EXPECT_NE(For(kept, "Sound.KAR").Reason.find("--force"), std::string::npos);
  EXPECT_EQ(Snapshot(out_).at("Sound.kar"), "an older file");
  EXPECT_EQ(For(kept, "cyrillic.kar").Outcome, ConvertOutcome::Written);

  const ConvertRun forced = Convert(ConvertFormat::Kar, true, false, true);
  EXPECT_EQ(For(forced, "Sound.KAR").Outcome, ConvertOutcome::Written);
  const std::string replaced = Snapshot(out_).at("Sound.kar");
  EXPECT_EQ(replaced.substr(0, 4), "MThd");
  EXPECT_NE(replaced.find("Twin"), std::string::npos);
}

TEST_F(LibraryConvertTest, TwoSongsForOneTargetWriteOnlyTheFirst) {
  cantorelle::testing::PutFile(root_ / "Sound.mid",
                               cantorelle::testing::LibrarySong({60, 62}, {"x", "y"}));
  const ConvertRun run = Convert(ConvertFormat::Lrc, true, true);
  EXPECT_EQ(For(run, "Sound.KAR").Outcome, ConvertOutcome::WouldWrite);
  EXPECT_EQ(For(run, "Sound.mid").Outcome, ConvertOutcome::Skipped);
  EXPECT_NE(For(run, "Sound.mid").Reason.find("Sound.KAR"), std::string::npos);
}

// The .KAR files' texts in the song's own encoding or the one asked for, and the track of lyric
// events only when asked for, as the bytes of the written files show them.
TEST_F(LibraryConvertTest, KarTextEncodingAndLyricEventsAreAsAsked) {
  struct Case {
    std::optional<std::string> Encoding;
    bool LyricEvents;
    std::string Expected;  // "Мороз" in the bytes of this encoding
  };
  const std::vector<Case> cases = {
      {std::nullopt, false, cantorelle::testing::Cp1251("Мороз")},
      {"UTF-8", true, "Мороз"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Encoding.value_or("the song's own"));
    fs::remove_all(out_);
    ConvertOptions options;
    options.Format = ConvertFormat::Kar;
    options.OutDir = out_.string();
    options.TextEncoding = c.Encoding;
    options.LyricEvents = c.LyricEvents;
    const ConvertRun run = RunConversions({root_.string()}, options);
    ASSERT_EQ(For(run, "cyrillic.kar").Outcome, ConvertOutcome::Written);
    const std::string kar = Snapshot(out_).at("cyrillic.kar");
    EXPECT_NE(kar.find(c.Expected), std::string::npos);
    EXPECT_EQ(kar.find("\xFF\x03\x06Lyrics") != std::string::npos, c.LyricEvents);
  }
}

}  // namespace
}  // namespace cantorelle::library

namespace cantorelle::library {
namespace {

// The rendered format: the renderer is handed each song file and its target; renders overlap
// no more than the format allows whatever the jobs, one failing render is reported while the
// others are written, and the results keep the songs' order.
TEST_F(LibraryConvertTest, VideoRendersAreFewAtOnceAndAFailureLeavesTheOthersGoing) {
  for (int i = 0; i < 6; ++i) {
    cantorelle::testing::PutFile(root_ / "many" / ("song " + std::to_string(i) + ".mid"),
                                 cantorelle::testing::LibrarySong({60, 62}, {"la ", "la"}));
  }
  std::mutex mutex;
  int running = 0;
  int most = 0;
  std::vector<std::string> rendered;
  ConvertOptions options;
  options.Format = ConvertFormat::Mp4;
  options.OutDir = out_.string();
  options.Jobs = 8;
  options.RenderFile = [&](const std::string& source, const std::string& target) -> Result<Done> {
    {
      const std::lock_guard lock(mutex);
      most = std::max(most, ++running);
      rendered.push_back(source);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::lock_guard lock(mutex);
    --running;
    if (source.find("song 3") != std::string::npos) {
      return Result<Done>::Failure("the encoder gave up");
    }
    cantorelle::testing::PutFile(target, {'v'});
    return Done{};
  };
  const ConvertRun run = RunConversions({root_.string()}, options);
  EXPECT_EQ(most, ConvertFormatOf(ConvertFormat::Mp4).MaxJobs);
  EXPECT_GT(most, 1) << "renders still overlap";
  EXPECT_TRUE(std::is_sorted(
      run.Results.begin(), run.Results.end(),
      [](const ConvertResult& a, const ConvertResult& b) { return a.Source < b.Source; }));
  for (int i = 0; i < 6; ++i) {
    const std::string name = "many/song " + std::to_string(i);
    SCOPED_TRACE(name);
    const ConvertResult& result = For(run, name + ".mid");
    EXPECT_EQ(result.Target, (out_ / (name + ".mp4")).string());
    EXPECT_EQ(result.Outcome, i == 3 ? ConvertOutcome::Failed : ConvertOutcome::Written);
    EXPECT_EQ(fs::exists(out_ / (name + ".mp4")), i != 3);
  }
  EXPECT_EQ(For(run, "many/song 3.mid").Reason,
            (out_ / "many/song 3.mp4").string() + " could not be rendered: the encoder gave up");
  // What cannot be rendered is found before the renderer is asked: the song without lyrics, the
  // unreadable file.
  EXPECT_EQ(For(run, "nested/no lyrics.mid").Outcome, ConvertOutcome::Failed);
  EXPECT_EQ(For(run, "broken.mid").Outcome, ConvertOutcome::Failed);
  for (const std::string& source : rendered) {
    EXPECT_EQ(source.find("no lyrics"), std::string::npos);
    EXPECT_EQ(source.find("broken"), std::string::npos);
  }
}

// A duet converted to UltraStar: each singer's part takes the pitches of their own melody
// track (the second singer's is the one their part names), not freestyle notes.
TEST(LibraryConvertDuet, EachPartSingsOnItsSingersMelody) {
  using namespace cantorelle::testing;  // NOLINT(google-build-using-namespace)
  const fs::path root = fs::temp_directory_path() / ("cantorelle-duet-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  Track low;
  Track high;
  for (int i = 0; i < 4; ++i) {
    low.NoteOn(0, 0, 60).NoteOff(96, 0, 60);
    high.NoteOn(0, 1, 72).NoteOff(96, 1, 72);
  }
  auto song = ReadSong(MidiFile({Conductor(), TrackChunk(low.End()), TrackChunk(high.End())}),
                       LoadRequest{"duet.mid", false, 0});
  ASSERT_TRUE(song.Ok());
  SetSingerCount(song.Value(), 2);
  song->Singers[1].MelodyTrack = 2;
  LaneOf(song.Value(), 0).Text[0] = "\\la";
  LaneOf(song.Value(), 1).Text[4] = "\\do";
  const auto saved = SaveKarFile(SaveInputOf(song.Value()));
  ASSERT_TRUE(saved.Ok()) << saved.Message();
  PutFile(root / "duet.kar", saved->Bytes);

  ConvertOptions options;
  options.Format = ConvertFormat::UltraStar;
  options.RenderWav = [](std::span<const uint8_t>, const std::string& wav) -> Result<Done> {
    std::ofstream(wav) << "RIFF";
    return Done{};
  };
  const ConvertRun run = RunConversions({root.string()}, options);
  ASSERT_EQ(run.Results.size(), 1u);
  ASSERT_EQ(run.Results[0].Outcome, ConvertOutcome::Written) << run.Results[0].Reason;
  std::ifstream in(root / "duet.txt");
  std::stringstream text;
  text << in.rdbuf();
  // Pitches are semitones from C4: the first singer's track sings C4 (0), the second's C5 (12).
  EXPECT_NE(text.str().find("P1\n: 0 4 0 la"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("P2\n: 4 4 12 do"), std::string::npos) << text.str();
  fs::remove_all(root);
}

}  // namespace
}  // namespace cantorelle::library
