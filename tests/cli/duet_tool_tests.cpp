// Duets through cantorelle-kar run as a child: --singer on write and tap, --singer-name and
// --singer-track, inspect's "singers", and a duet file whose "Words" track another program
// changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/json_value.h"
#include "tests/cli/tool_runner.h"
#include "tests/support/smf_builder.h"
#include "tests/support/smf_chunks.h"

namespace cantorelle::testing {
namespace {

using Lyrics = std::vector<std::pair<int64_t, std::string>>;

// Division 96 at 120 quarters a minute (a step is 24 ticks, 1/8 s). Track 1 "Voice" has a note
// on steps 0, 4, 8 and 12; track 2 "Harmony" on steps 2, 6 and 10. The song is 16 steps.
Bytes DuetSong() {
  Track first;
  first.MetaText(0, 0x03, "Voice");
  for (int note = 0; note < 4; ++note) {
    first.NoteOn(0, 0, 60 + note).NoteOff(96, 0, 60 + note);
  }
  Track second;
  second.MetaText(0, 0x03, "Harmony").NoteOn(48, 1, 67).NoteOff(48, 1, 67);
  second.NoteOn(48, 1, 65).NoteOff(48, 1, 65).NoteOn(48, 1, 64).NoteOff(48, 1, 64);
  return MidiFile({Conductor(), TrackChunk(first.End()), TrackChunk(second.End(144))}, 96);
}

Lyrics LyricsOf(const JsonValue& lyrics) {
  Lyrics out;
  for (const JsonValue& pair : lyrics.Array) {
    out.emplace_back(pair[0].Int(), pair[1].String);
  }
  return out;
}

class DuetToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(File("song.mid"), DuetSong());
    WriteString(File("ann.tsv"), "0\t\\Hel\n1\tlo\n");
    WriteString(File("bob.tsv"), "0\tHey\n6\tyou\n");
  }
  std::string File(const std::string& name) const { return folder_.File(name); }
  JsonValue Inspect(const std::string& file) {
    const ToolRun run = RunTool({"inspect", "--kar", file});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const auto parsed = ParseJson(run.Out);
    EXPECT_TRUE(parsed.has_value()) << run.Out;
    return parsed.value_or(JsonValue{});
  }
  TempFolder folder_;
};

TEST_F(DuetToolTest, EachSingersLyricsGoOntoTheirLaneAndTheFileReopensWithThem) {
  ToolRun run = RunTool({"write", File("song.mid"), File("a.kar"), "--lyrics", File("ann.tsv"),
                         "--singer-name", "1=Ann", "--singer-name=2=Bob"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  run = RunTool({"write", "--kar", File("a.kar"), File("b.kar"), "--lyrics", File("bob.tsv"),
                 "--singer", "2", "--singer-track", "2=2"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");

  const JsonValue song = Inspect(File("b.kar"));
  EXPECT_EQ(song["trackCount"].Int(), 2) << "the singer tracks are no note tracks";
  EXPECT_EQ(LyricsOf(song["lyrics"]), (Lyrics{{0, "\\Hel Hey"}, {1, "lo"}, {6, "you"}}));
  const JsonValue& singers = song["singers"];
  ASSERT_EQ(singers.Array.size(), 2u);
  EXPECT_EQ(singers[0].Keys, (std::vector<std::string>{"name", "colour", "melodyTrack", "lyrics"}));
  EXPECT_EQ(singers[0]["name"].String, "Ann");
  EXPECT_EQ(singers[0]["colour"].String, "#1e6fd9");
  EXPECT_EQ(singers[0]["melodyTrack"].Int(), 1);
  EXPECT_EQ(LyricsOf(singers[0]["lyrics"]), (Lyrics{{0, "\\Hel"}, {1, "lo"}}));
  EXPECT_EQ(singers[1]["name"].String, "Bob");
  EXPECT_EQ(singers[1]["colour"].String, "#d9366b");
  EXPECT_EQ(singers[1]["melodyTrack"].Int(), 2);
  EXPECT_EQ(LyricsOf(singers[1]["lyrics"]), (Lyrics{{0, "Hey"}, {6, "you"}}));

  // Another lyrics file for Bob replaces his lane alone; written again, the file is the same
  // size: the singer tracks are written once, not copied beside the new ones.
  WriteString(File("bob2.tsv"), "3\tyo\n");
  run = RunTool(
      {"write", "--kar", File("b.kar"), File("c.kar"), "--lyrics", File("bob2.tsv"), "--singer=2"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const JsonValue again = Inspect(File("c.kar"));
  EXPECT_EQ(LyricsOf(again["singers"][0]["lyrics"]), (Lyrics{{0, "\\Hel"}, {1, "lo"}}));
  EXPECT_EQ(LyricsOf(again["singers"][1]["lyrics"]), (Lyrics{{3, "yo"}}));
  ASSERT_EQ(RunTool({"write", "--kar", File("c.kar"), File("d.kar")}).ExitCode, 0);
  EXPECT_EQ(ReadBytes(File("d.kar")), ReadBytes(File("c.kar")));

  // A third singer joins the duet, on the track of the first.
  run = RunTool({"write", "--kar", File("c.kar"), File("e.kar"), "--singer-name", "3=Cy",
                 "--singer-track", "3=1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const JsonValue trio = Inspect(File("e.kar"));
  ASSERT_EQ(trio["singers"].Array.size(), 3u);
  EXPECT_EQ(trio["singers"][1]["name"].String, "Bob");
  EXPECT_EQ(trio["singers"][2]["name"].String, "Cy");
  EXPECT_EQ(trio["singers"][2]["colour"].String, "#2e9e4f");
  EXPECT_EQ(trio["singers"][2]["melodyTrack"].Int(), 1);
  EXPECT_TRUE(trio["singers"][2]["lyrics"].Array.empty());
  EXPECT_EQ(LyricsOf(trio["singers"][1]["lyrics"]), (Lyrics{{3, "yo"}}));

  // A song of one singer lists that singer, with its lane the song's lyrics.
  const JsonValue plain = Inspect(File("a.kar"));
  ASSERT_EQ(plain["singers"].Array.size(), 2u) << "a.kar has Ann and Bob, Bob's lane empty";
  EXPECT_TRUE(plain["singers"][1]["lyrics"].Array.empty());
  // A name for the one singer of a song has nowhere to go in the file, and the tool says so.
  run = RunTool({"write", File("song.mid"), File("one.kar"), "--singer-name", "1=Ann"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
  EXPECT_EQ(run.ErrLines()[0].rfind("note: a karaoke file keeps the name and melody track of "
                                    "singers only in a song of two or more",
                                    0),
            0u);
  EXPECT_EQ(Inspect(File("one.kar"))["singers"][0]["name"].String, "Singer 1");
  const ToolRun mid = RunTool({"inspect", File("song.mid")});
  const auto one = ParseJson(mid.Out);
  ASSERT_TRUE(one.has_value());
  ASSERT_EQ((*one)["singers"].Array.size(), 1u);
  EXPECT_EQ((*one)["singers"][0]["name"].String, "Singer 1");
}

TEST_F(DuetToolTest, FlowAndTapFollowTheSingersMelodyTrack) {
  WriteString(File("words.txt"), "la li lo\n");
  ToolRun run = RunTool(
      {"write", File("song.mid"), File("f.kar"), "--flow", File("words.txt"), "--singer", "2"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  JsonValue song = Inspect(File("f.kar"));
  ASSERT_EQ(song["singers"].Array.size(), 2u);
  EXPECT_EQ(song["singers"][1]["melodyTrack"].Int(), 2) << "the best track singer 1 has not";
  EXPECT_EQ(LyricsOf(song["singers"][1]["lyrics"]), (Lyrics{{2, "la"}, {6, " li"}, {10, " lo"}}));
  EXPECT_TRUE(song["singers"][0]["lyrics"].Array.empty());

  // Taps at 0.40 s and 0.90 s (steps 3 and 7) snap to the nearest notes of singer 1's track.
  WriteString(File("taps.txt"), "0.40\n0.90\n");
  WriteString(File("syllables.txt"), "Hey you\n");
  run = RunTool({"tap", "--kar", File("f.kar"), File("t.kar"), "--taps", File("taps.txt"),
                 "--syllables", File("syllables.txt"), "--singer", "1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  song = Inspect(File("t.kar"));
  EXPECT_EQ(LyricsOf(song["singers"][0]["lyrics"]), (Lyrics{{4, "Hey"}, {8, " you"}}));
  EXPECT_EQ(LyricsOf(song["singers"][1]["lyrics"]), (Lyrics{{2, "la"}, {6, " li"}, {10, " lo"}}));

  // Tapping for a singer the song does not have yet adds them.
  run = RunTool({"tap", "--kar", File("t.kar"), File("v.kar"), "--taps", File("taps.txt"),
                 "--syllables", File("syllables.txt"), "--singer", "3"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  song = Inspect(File("v.kar"));
  ASSERT_EQ(song["singers"].Array.size(), 3u);
  EXPECT_EQ(song["singers"][2]["lyrics"].Array.size(), 2u);
  EXPECT_EQ(LyricsOf(song["singers"][0]["lyrics"]), (Lyrics{{4, "Hey"}, {8, " you"}}));

  // The same taps for singer 2 snap to track 2's notes.
  run = RunTool({"tap", "--kar", File("f.kar"), File("u.kar"), "--taps", File("taps.txt"),
                 "--syllables", File("syllables.txt"), "--singer", "2"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  song = Inspect(File("u.kar"));
  EXPECT_EQ(LyricsOf(song["singers"][1]["lyrics"]), (Lyrics{{2, "Hey"}, {6, " you"}}));
}

TEST_F(DuetToolTest, SingerOptionsThatCannotBeTakenAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string message;  // the first line of standard error
  };
  const std::string mid = File("song.mid");
  const std::string out = File("out.kar");
  const std::string tsv = File("ann.tsv");
  const std::string taps = File("taps.txt");
  WriteString(taps, "0.5\n");
  const std::vector<Case> cases = {
      {{"write", mid, out, "--lyrics", tsv, "--singer", "0"},
       2,
       "cantorelle-kar write: --singer needs a singer number from 1 to 4, not \"0\""},
      {{"write", mid, out, "--lyrics", tsv, "--singer", "5"},
       2,
       "cantorelle-kar write: --singer needs a singer number from 1 to 4, not \"5\""},
      {{"write", mid, out, "--singer", "2"},
       2,
       "cantorelle-kar write: --singer goes with --lyrics or --flow"},
      {{"write", mid, out, "--singer-name", "Bob"},
       2,
       "cantorelle-kar write: --singer-name needs N=NAME with a singer number N from 1 to 4, "
       "not \"Bob\""},
      {{"write", mid, out, "--singer-name", "5=Eve"},
       2,
       "cantorelle-kar write: --singer-name needs N=NAME with a singer number N from 1 to 4, "
       "not \"5=Eve\""},
      {{"write", mid, out, "--singer-name", "2="},
       2,
       "cantorelle-kar write: --singer-name needs N=NAME with a singer number N from 1 to 4, "
       "not \"2=\""},
      {{"write", mid, out, "--singer-name", "2=Bob", "--singer-name", "2=Rob"},
       2,
       "cantorelle-kar write: --singer-name names singer 2 twice"},
      {{"write", mid, out, "--singer-track", "2=16"},
       2,
       "cantorelle-kar write: --singer-track needs a track number from 1 to 15, not \"16\""},
      {{"write", mid, out, "--singer-track", "2=3"},
       1,
       "cantorelle-kar: --singer-track 2=3: " + mid + " has 2 note tracks"},
      {{"tap", mid, out, "--taps", taps, "--singer", "x"},
       2,
       "cantorelle-kar tap: --singer needs a singer number from 1 to 4, not \"x\""},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.ExitCode, c.exit) << c.message;
    ASSERT_FALSE(run.ErrLines().empty()) << c.message;
    EXPECT_EQ(run.ErrLines().front(), c.message);
    if (c.exit == 2) {
      EXPECT_NE(run.Err.find("usage: cantorelle-kar"), std::string::npos) << c.message;
    }
    EXPECT_TRUE(FolderEntries(folder_.Path()).size() == 4u) << "nothing is written";
  }
}

// The "Words" track of a saved duet, changed by another program: "lo" became "LO". The song
// opens with one singer and the lyrics of "Words", and says so; written again, it has no singer
// tracks.
TEST_F(DuetToolTest, AWordsTrackAnotherProgramChangedOpensWithOneSinger) {
  ASSERT_EQ(
      RunTool({"write", File("song.mid"), File("a.kar"), "--lyrics", File("ann.tsv")}).ExitCode, 0);
  ASSERT_EQ(RunTool({"write", "--kar", File("a.kar"), File("b.kar"), "--lyrics", File("bob.tsv"),
                     "--singer", "2"})
                .ExitCode,
            0);
  Bytes bytes = ReadBytes(File("b.kar"));
  // The first "lo" text of the file is the one of "Words", the third chunk: FF 01 02 'l' 'o'.
  const Bytes lo = {0xFF, 0x01, 0x02, 'l', 'o'};
  auto at = std::search(bytes.begin(), bytes.end(), lo.begin(), lo.end());
  ASSERT_NE(at, bytes.end());
  at[3] = 'L';
  at[4] = 'O';
  WriteBytes(File("changed.kar"), bytes);

  ToolRun run = RunTool({"inspect", "--kar", File("changed.kar")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
  EXPECT_EQ(run.ErrLines()[0].rfind("note: " + File("changed.kar") +
                                        " holds the tracks of a duet's singers, but its \"Words\" "
                                        "track no longer holds their lyrics merged",
                                    0),
            0u)
      << run.Err;
  auto song = ParseJson(run.Out);
  ASSERT_TRUE(song.has_value());
  ASSERT_EQ((*song)["singers"].Array.size(), 1u);
  EXPECT_EQ(LyricsOf((*song)["lyrics"]), (Lyrics{{0, "\\Hel Hey"}, {1, "LO"}, {6, "you"}}));
  EXPECT_EQ((*song)["trackCount"].Int(), 2);

  run = RunTool({"export", "--kar", File("changed.kar"), File("out.lrc"), "--lrc"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Err.find("no longer holds their lyrics merged"), std::string::npos) << run.Err;

  run = RunTool({"write", "--kar", File("changed.kar"), File("out.kar")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Err.find("a save writes it without the singers' tracks"), std::string::npos);
  const Bytes written = ReadBytes(File("out.kar"));
  ASSERT_GE(written.size(), 12u);
  EXPECT_EQ((written[10] << 8) | written[11], 5) << "conductor, karaoke tracks, two note tracks";
  EXPECT_EQ(RunTool({"inspect", "--kar", File("out.kar")}).Err, "");
}

// The track names of a Standard MIDI File, read chunk by chunk by the test itself: a name event
// at the chunk's start (delta 0, FF 03, a one-byte length).
std::vector<std::string> TrackNames(const Bytes& file) {
  std::vector<std::string> names;
  for (const std::span<const uint8_t> chunk : ChunkBodies(file)) {
    std::string name;
    if (chunk.size() >= 4 && chunk[0] == 0 && chunk[1] == 0xFF && chunk[2] == 0x03) {
      const std::size_t size = std::min<std::size_t>(chunk[3], chunk.size() - 4);
      name.assign(chunk.begin() + 4, chunk.begin() + 4 + static_cast<std::ptrdiff_t>(size));
    }
    names.push_back(name);
  }
  return names;
}

// An UltraStar duet put onto a MIDI song by write --import --ultrastar: the saved file holds
// each part as a singer's track, and reopens with both singers on their melody tracks;
// --merge-singers writes one lane.
TEST_F(DuetToolTest, AnUltraStarDuetGoesOntoTheSongAsItsSingers) {
  WriteString(File("duet.txt"),
              "#TITLE:Pair\n#BPM:120\n#P1:Ann\n#P2:Bob\nP1\n: 0 2 0 Hel\n: 4 2 0 lo \nP2\n"
              ": 2 2 7 Hey \n: 6 2 5 you\nE\n");
  ToolRun run = RunTool(
      {"write", "--import", File("song.mid"), File("duet.kar"), "--ultrastar", File("duet.txt")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::vector<std::string> names = TrackNames(ReadBytes(File("duet.kar")));
  EXPECT_NE(std::find(names.begin(), names.end(), "Singer 1: Ann"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Singer 2: Bob"), names.end());
  JsonValue song = Inspect(File("duet.kar"));
  ASSERT_EQ(song["singers"].Array.size(), 2u);
  EXPECT_EQ(LyricsOf(song["singers"][0]["lyrics"]), (Lyrics{{0, "\\Hel"}, {4, "lo"}}));
  EXPECT_EQ(LyricsOf(song["singers"][1]["lyrics"]), (Lyrics{{2, "\\Hey"}, {6, " you"}}));
  EXPECT_EQ(song["singers"][0]["melodyTrack"].Int(), 1);
  EXPECT_EQ(song["singers"][1]["melodyTrack"].Int(), 2);

  run = RunTool({"write", "--import", File("song.mid"), File("one.kar"), "--ultrastar",
                 File("duet.txt"), "--merge-singers"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  song = Inspect(File("one.kar"));
  EXPECT_EQ(song["singers"].Array.size(), 1u);
  EXPECT_EQ(LyricsOf(song["lyrics"]).size(), 4u);

  run = RunTool(
      {"write", "--import", File("song.mid"), File("bad.kar"), "--ultrastar", File("song.mid")});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("it is not an UltraStar song"), std::string::npos) << run.Err;
  run = RunTool({"write", "--import", File("song.mid"), File("bad.kar"), "--ultrastar",
                 File("duet.txt"), "--lyrics", File("ann.tsv")});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_FALSE(std::filesystem::exists(File("bad.kar")));
}

}  // namespace
}  // namespace cantorelle::testing
