// The exports of a duet: the UltraStar duet file read back by a small reader of the format
// (both parts, the singers' names, each note's beat, length and pitch from its singer's melody),
// a singer's part alone, the LRC lines under their singers' names, and the ASS styles of the
// singers as libass (through ffmpeg) paints them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "exports/ass_export.h"
#include "exports/lrc_export.h"
#include "exports/ultrastar_export.h"
#include "model/singers.h"
#include "tests/support/command_output.h"

namespace cantorelle {
namespace {

// 96 ticks a quarter at 120 a minute: a step is 0.125 s, an UltraStar beat.
constexpr int kStepTicks = 24;

TrackNotes Notes(const std::vector<std::array<int, 3>>& notes) {  // step, steps, pitch
  TrackNotes track;
  for (const auto& [step, steps, pitch] : notes) {
    track.Notes.push_back({step * kStepTicks, 0x90, uint8_t(pitch), steps * kStepTicks});
  }
  track.NoteCount = int32_t(track.Notes.size());
  return track;
}

// Ann sings "Hello" (0, 2) and "Ann's line" (8, 10), Bob "Hey you" (4, 6) and "Bob's" (12), and
// both "All sing" (16, 18). Ann's melody is track 1, Bob's track 2, each with its own pitches;
// Bob's "you" holds its note past Ann's "Ann's" at 8, until step 10.
Song Duet() {
  Song song;
  song.Division = 96;
  song.Length = 24;
  song.Lyrics.Text.resize(25);
  song.Tracks = {Notes({{0, 2, 60}, {2, 2, 62}, {8, 2, 64}, {10, 2, 65}, {16, 2, 67}, {18, 2, 69}}),
                 Notes({{4, 2, 70}, {6, 4, 72}, {12, 2, 74}, {16, 2, 55}, {18, 2, 57}})};
  song.TrackCount = 2;
  song.SongInfoLines = {"Duet", "Both", ""};
  SetSingerCount(song, 2);
  song.Singers[0].Name = "Ann";
  song.Singers[1].Name = "Bob";
  song.Singers[1].MelodyTrack = 2;
  for (const auto& [step, text] : std::vector<std::pair<int, std::string>>{
           {0, "Hel"}, {2, "lo"}, {8, "/Ann's"}, {10, " line"}, {16, "/All"}, {18, " sing"}}) {
    LaneOf(song, 0).Text[std::size_t(step)] = text;
  }
  for (const auto& [step, text] : std::vector<std::pair<int, std::string>>{
           {4, "Hey "}, {6, "you"}, {12, "/Bob's"}, {16, "/All"}, {18, " sing"}}) {
    LaneOf(song, 1).Text[std::size_t(step)] = text;
  }
  return song;
}

// An UltraStar file as a player reads it: the header's tags, and the notes and line breaks of
// each part (part 0 for a file without parts).
struct UltraStarNote {
  char Kind = ':';
  long Start = 0;
  long Length = 0;
  int Pitch = 0;
  std::string Text;
  bool operator==(const UltraStarNote&) const = default;
};
struct UltraStarFile {
  std::map<std::string, std::string> Tags;
  std::map<int, std::vector<UltraStarNote>> Notes;
  std::map<int, std::vector<long>> Breaks;
  bool Ended = false;
  std::vector<std::string> Faults;
};

UltraStarFile ReadUltraStar(const std::string& text) {
  UltraStarFile file;
  std::istringstream in(text);
  int part = 0;
  for (std::string line; std::getline(in, line);) {
    if (file.Ended) {
      file.Faults.push_back("after E: " + line);
    } else if (line.starts_with('#')) {
      const auto colon = line.find(':');
      file.Tags[line.substr(1, colon - 1)] = line.substr(colon + 1);
    } else if (std::regex_match(line, std::regex("P[1-9]"))) {
      part = line[1] - '0';
    } else if (line.starts_with(": ") || line.starts_with("F ")) {
      UltraStarNote note;
      note.Kind = line[0];
      std::istringstream fields(line.substr(2));
      fields >> note.Start >> note.Length >> note.Pitch;
      fields.get();
      std::getline(fields, note.Text);
      file.Notes[part].push_back(note);
    } else if (line.starts_with("- ")) {
      file.Breaks[part].push_back(std::stol(line.substr(2)));
    } else if (line == "E") {
      file.Ended = true;
    } else {
      file.Faults.push_back("unknown line: " + line);
    }
  }
  return file;
}

const std::vector<UltraStarNote> kAnnsPart = {{':', 0, 2, 0, "Hel"},    {':', 2, 2, 2, "lo "},
                                              {':', 8, 2, 4, "Ann's "}, {':', 10, 2, 5, "line "},
                                              {':', 16, 2, 7, "All "},  {':', 18, 2, 9, "sing "}};
const std::vector<UltraStarNote> kBobsPart = {{':', 4, 2, 10, "Hey "},
                                              {':', 6, 4, 12, "you "},
                                              {':', 12, 2, 14, "Bob's "},
                                              {':', 16, 2, -5, "All "},
                                              {':', 18, 2, -3, "sing "}};

TEST(DuetExportTest, UltraStarWritesAPartForEachSingerUnderTheirNames) {
  const Song song = Duet();
  const Result<std::string> text =
      exports::ExportUltraStar(song, TempoMap(96), exports::SingerMelodies(1), "duet.wav");
  ASSERT_TRUE(text.Ok()) << text.Message();
  const UltraStarFile file = ReadUltraStar(text.Value());
  EXPECT_TRUE(file.Faults.empty()) << file.Faults.front();
  EXPECT_TRUE(file.Ended);
  EXPECT_EQ(file.Tags.at("P1"), "Ann");
  EXPECT_EQ(file.Tags.at("P2"), "Bob");
  EXPECT_EQ(file.Tags.at("BPM"), "120");
  EXPECT_EQ(file.Tags.at("GAP"), "0");
  EXPECT_EQ(file.Notes.count(0), 0u) << "a note outside the parts";
  // Each part complete with its own line breaks; the line both sing in both, each with the
  // pitches of the singer's own melody.
  EXPECT_EQ(file.Notes.at(1), kAnnsPart);
  EXPECT_EQ(file.Notes.at(2), kBobsPart);
  EXPECT_EQ(file.Breaks.at(1), (std::vector<long>{4, 12}));
  EXPECT_EQ(file.Breaks.at(2), (std::vector<long>{10, 14}));
}

TEST(DuetExportTest, UltraStarWritesOneSingersPartAloneAsAPlainFile) {
  Song song = Duet();
  for (const int singer : {0, 1}) {
    SCOPED_TRACE(singer);
    const Result<std::string> text = exports::ExportUltraStar(
        song, TempoMap(96), exports::SingerMelodies(1), "duet.wav", singer);
    ASSERT_TRUE(text.Ok()) << text.Message();
    const UltraStarFile file = ReadUltraStar(text.Value());
    EXPECT_TRUE(file.Faults.empty());
    EXPECT_EQ(file.Tags.count("P1") + file.Tags.count("P2"), 0u);
    EXPECT_EQ(file.Notes.size(), 1u);
    // Bob's part alone begins at his first syllable.
    std::vector<UltraStarNote> expected = singer == 0 ? kAnnsPart : kBobsPart;
    if (singer == 1) {
      EXPECT_EQ(file.Tags.at("GAP"), "500");
      for (UltraStarNote& note : expected) {
        note.Start -= 4;
      }
    }
    ASSERT_EQ(file.Notes.count(0), 1u);
    EXPECT_EQ(file.Notes.at(0), expected);
  }
  // A singer without lyrics has no part: the file is the other's, plain.
  LaneOf(song, 1).Text.assign(LaneOf(song, 1).Text.size(), "");
  const Result<std::string> alone =
      exports::ExportUltraStar(song, TempoMap(96), exports::SingerMelodies(1), "duet.wav");
  ASSERT_TRUE(alone.Ok());
  EXPECT_EQ(ReadUltraStar(alone.Value()).Notes[0], kAnnsPart);
  const Result<std::string> empty =
      exports::ExportUltraStar(song, TempoMap(96), exports::SingerMelodies(1), "duet.wav", 1);
  ASSERT_FALSE(empty.Ok());
  EXPECT_EQ(empty.Message(), "Bob has no lyrics to export.");
}

// The LRC lines as "[stamp]" and the text before the first word stamp, and each line's end.
TEST(DuetExportTest, LrcNamesTheSingersOfEachLine) {
  Song song = Duet();
  const Result<std::string> lrc = exports::ExportLrc(song, TempoMap(96), 1);
  ASSERT_TRUE(lrc.Ok()) << lrc.Message();
  std::vector<std::string> heads;
  std::vector<std::string> ends;
  std::istringstream in(lrc.Value());
  const std::regex line(R"((\[\d\d:\d\d\.\d\d\])([^<]*)<.*<(\d\d:\d\d\.\d\d)>)");
  for (std::string row; std::getline(in, row);) {
    std::smatch m;
    if (std::regex_match(row, m, line)) {
      heads.push_back(m[1].str() + m[2].str());
      ends.push_back(m[3]);
    }
  }
  EXPECT_EQ(heads,
            (std::vector<std::string>{"[00:00.00]Ann: ", "[00:00.50]Bob: ", "[00:01.00]Ann: ",
                                      "[00:01.50]Bob: ", "[00:02.00]Ann, Bob: "}));
  // Bob's "you" holds its note until step 10 while Ann sings at 8: his line ends then.
  EXPECT_EQ(ends[1], "00:01.25");
  // A line shared in part is each singer's own: Bob sings one syllable more.
  LaneOf(song, 1).Text[20] = " loud";
  const Result<std::string> part = exports::ExportLrc(song, TempoMap(96), 1);
  ASSERT_TRUE(part.Ok());
  EXPECT_NE(part->find("\n[00:02.00]Ann: <00:02.00>All<00:02.25> sing<"), std::string::npos);
  EXPECT_NE(part->find("\n[00:02.00]Bob: <00:02.00>All<00:02.25> sing<00:02.50> loud<"),
            std::string::npos);
}

bool HasFfmpeg() {
  return std::system("ffmpeg -version > /dev/null 2>&1") == 0;
}

// Pixels of a colour (within a tolerance, as the anti-aliased text's inside is) in a frame.
int CountNear(const std::string& rgb, uint32_t colour) {
  int count = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int r = uint8_t(rgb[i]), g = uint8_t(rgb[i + 1]), b = uint8_t(rgb[i + 2]);
    count += std::abs(r - int(colour >> 16)) <= 24 &&
                     std::abs(g - int((colour >> 8) & 0xFF)) <= 24 &&
                     std::abs(b - int(colour & 0xFF)) <= 24
                 ? 1
                 : 0;
  }
  return count;
}

TEST(DuetExportTest, AssGivesEachSingerAStyleInTheirColour) {
  const Song song = Duet();
  const Result<std::string> ass = exports::ExportAss(song, TempoMap(96), 1);
  ASSERT_TRUE(ass.Ok()) << ass.Message();
  // Each line in its singer's style and under their name.
  std::vector<std::string> styles;
  std::istringstream in(ass.Value());
  const std::regex dialogue(R"(Dialogue: 0,[^,]*,[^,]*,([^,]*),([^,]*),.*)");
  for (std::string row; std::getline(in, row);) {
    std::smatch m;
    if (std::regex_match(row, m, dialogue)) {
      styles.push_back(m[1].str() + "/" + m[2].str());
    }
  }
  EXPECT_EQ(styles, (std::vector<std::string>{"Singer 1/Ann", "Singer 2/Bob", "Singer 1/Ann",
                                              "Singer 2/Bob", "Together/Ann & Bob"}));
  if (!HasFfmpeg()) {
    GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("duet_export_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "duet.ass").string();
  std::ofstream(path) << ass.Value();
  // A frame painted by libass at a time, on black.
  const auto frameAt = [&](const std::string& seconds) {
    return testing::CommandOutput(
        "ffmpeg -v error -f lavfi -i color=c=black:s=960x540:d=3:r=10 -vf \"format=rgb24,ass='" +
        path + "'\" -ss " + seconds + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  };
  // At 0.1 s Ann's first line and Bob's show, still unsung: each in the singer's colour.
  const std::string first = frameAt("0.1");
  // At 1.6 s the line both sing shows ahead in the together colour.
  const std::string together = frameAt("1.6");
  std::filesystem::remove_all(dir);
  ASSERT_EQ(first.size(), 960u * 540u * 3u);
  ASSERT_EQ(together.size(), first.size());
  EXPECT_GT(CountNear(first, kSingerPalette[0]), 200);
  EXPECT_GT(CountNear(first, kSingerPalette[1]), 200);
  EXPECT_GT(CountNear(together, kTogetherColour), 200);
  EXPECT_EQ(CountNear(first, kTogetherColour), 0);
}

}  // namespace
}  // namespace cantorelle
