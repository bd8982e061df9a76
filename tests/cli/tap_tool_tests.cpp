// cantorelle-kar tap run as a child process, and the written file read back: every lyric at the
// tick the taps and the tempo map give it.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "cli/tap_command.h"
#include "tests/cli/json_value.h"
#include "tests/cli/tool_runner.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {
namespace {

// Division 96, a step is 24 ticks. The conductor plays 120 quarters a minute (1/8 s a step) up to
// step 8, 60 (1/4 s a step) up to step 16, then 240 (1/16 s a step): step 8 begins at 1 s, step
// 16 at 3 s. Track 1, "Vocal", has a note on every fourth step from 0 to 28; track 2 a bass note
// and track 3 none. The song is 32 steps long.
Bytes TempoSong() {
  const Bytes conductor =
      TrackChunk(Track().Tempo(0, 500000).Tempo(192, 1000000).Tempo(192, 250000).End(384));
  Track vocal;
  vocal.MetaText(0, 0x03, "Vocal");
  for (int note = 0; note < 8; ++note) {
    vocal.NoteOn(0, 0, 60 + note).NoteOff(96, 0, 60 + note);
  }
  const Bytes bass = TrackChunk(Track().NoteOn(0, 1, 40).NoteOff(768, 1, 40).End());
  const Bytes empty = TrackChunk(Track().MetaText(0, 0x01, "no notes").End());
  return MidiFile({conductor, TrackChunk(vocal.End()), bass, empty}, 96);
}

// An independent look at the written bytes: the lyric texts of the track named "Words" with
// their absolute ticks (the "@" tags left out).
std::multimap<int64_t, std::string> WordsTrackLyrics(const Bytes& file) {
  std::multimap<int64_t, std::string> lyrics;
  std::size_t at = 14;
  while (at + 8 <= file.size()) {
    const std::size_t length = (std::size_t{file[at + 4]} << 24) |
                               (std::size_t{file[at + 5]} << 16) |
                               (std::size_t{file[at + 6]} << 8) | file[at + 7];
    const std::size_t end = std::min(file.size(), at + 8 + length);
    std::size_t i = at + 8;
    int64_t tick = 0;
    uint8_t status = 0;
    bool words = false;
    auto vlq = [&] {
      uint32_t value = 0;
      while (i < end) {
        const uint8_t b = file[i++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
          break;
        }
      }
      return value;
    };
    while (i < end) {
      tick += vlq();
      if (i >= end) {
        break;
      }
      if (file[i] & 0x80) {
        status = file[i++];
      }
      if (status == 0xFF) {
        const uint8_t type = file[i++];
        const uint32_t size = vlq();
        const std::string text(file.begin() + static_cast<std::ptrdiff_t>(i),
                               file.begin() + static_cast<std::ptrdiff_t>(std::min(end, i + size)));
        i += size;
        words = words || (type == 0x03 && text == "Words");
        if (words && type == 0x01 && !text.starts_with("@")) {
          lyrics.emplace(tick, text);
        }
      } else if (status == 0xF0 || status == 0xF7) {
        i += vlq();
      } else {
        i += (status & 0xE0) == 0xC0 ? 1 : 2;
      }
    }
    at = end;
  }
  return lyrics;
}

using TickLyrics = std::multimap<int64_t, std::string>;

class TapToolTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name, const std::string& content) {
    WriteString(folder_.File(name), content);
    return folder_.File(name);
  }
  std::string Source() {
    WriteBytes(folder_.File("song.mid"), TempoSong());
    return folder_.File("song.mid");
  }
  // A karaoke copy of the song with lyrics on steps 0, 4, 8 and 12.
  std::string KarSource() {
    const std::string tsv = File("lyrics.tsv", "0\t\\Twin\n4\tkle\n8\t twin\n12\tkle\n");
    const std::string kar = folder_.File("song.kar");
    EXPECT_EQ(RunTool({"write", Source(), kar, "--lyrics", tsv}).ExitCode, 0);
    return kar;
  }
  TempFolder folder_;
};

TEST_F(TapToolTest, TappedSyllablesOfATextLandAtTheirTicks) {
  const std::string target = folder_.File("tapped.kar");
  const std::string text = File("words.txt", "Twin-kle twin-kle\nlit-tle star\n");
  // BOM and CRLF; the steps of the times: 0, 2 (snapped to 4), 5 (no note near), 10 (8 and 12
  // equally near: 8), 12, 20; " star" is not tapped and goes to the next note, 24.
  const std::string times = File("taps.txt",
                                 "\xEF\xBB\xBF"
                                 "0.01\r\n0.3\r\n0.7\r\n1.6\r\n2.05\r\n\r\n3.3\r\n");
  const ToolRun run = RunTool({"tap", Source(), target, "--taps", times, "--syllables", text});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(WordsTrackLyrics(ReadBytes(target)), (TickLyrics{{0, "Twin"},
                                                             {96, "kle"},
                                                             {120, " twin"},
                                                             {192, "kle"},
                                                             {288, "/lit"},
                                                             {480, "tle"},
                                                             {576, " star"}}));
  // The project's own reader reads the same steps back.
  const auto song = ParseJson(RunTool({"inspect", "--kar", target}).Out);
  ASSERT_TRUE(song.has_value());
  std::vector<int64_t> steps;
  for (const JsonValue& pair : (*song)["lyrics"].Array) {
    steps.push_back(pair[0].Int());
  }
  EXPECT_EQ(steps, (std::vector<int64_t>{0, 4, 5, 8, 12, 20, 24}));
}

TEST_F(TapToolTest, RetappingFromAStepAtHalfSpeedKeepsTheLyricsBeforeIt) {
  const std::string target = folder_.File("retapped.kar");
  // From step 4 (0.5 s into the song) at 50 %: 0.9 s is 0.45 s of the song, in step 7; 2.1 s
  // is 1.05 s, 1.55 s into the song, in step 10. The lyric of step 12 is not tapped: its step
  // lies after the last tap, and it goes back there.
  const std::string times = File("taps.txt", "0\n0.9\n");
  const ToolRun run = RunTool({"tap", "--kar", KarSource(), target, "--taps", times, "--from", "4",
                               "--speed", "50", "--snap", "0"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(WordsTrackLyrics(ReadBytes(target)),
            (TickLyrics{{0, "\\Twin"}, {96, "kle"}, {168, " twin"}, {288, "kle"}}));

  const std::string third = File("three.txt", "0\n0.9\n2.1\n");
  ASSERT_EQ(RunTool({"tap", "--kar", KarSource(), target, "--taps", third, "--from=4", "--speed=50",
                     "--snap=0"})
                .ExitCode,
            0);
  EXPECT_EQ(WordsTrackLyrics(ReadBytes(target)),
            (TickLyrics{{0, "\\Twin"}, {96, "kle"}, {168, " twin"}, {240, "kle"}}));
}

// A file has no place for syllables that found no note: the tool names them and writes nothing,
// unless --keep-unplaced puts them after the last note's step, one a step.
TEST_F(TapToolTest, SyllablesWithoutANoteFailOrGoAfterTheLastNote) {
  const std::string target = folder_.File("short.kar");
  const std::string text = File("words.txt", "one two three four five");
  // Taps on steps 24 and 26 (3 s + 8 and 10 sixteenths of 1/16 s): "three" takes the note on
  // 28, the last; "four" and "five" find no note.
  const std::string times = File("taps.txt", "3.5\n3.625\n");
  const std::string source = Source();
  const std::vector<std::string> args{"tap", source,    target, "--taps", times, "--syllables",
                                      text,  "--track", "1",    "--snap", "0"};
  WriteString(target, "former content");
  const ToolRun refused = RunTool(args);
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.ErrLines(),
            (std::vector<std::string>{"cantorelle-kar: tap: 2 syllables found no note after the "
                                      "last tap: \" four\", \" five\"; " +
                                      target +
                                      " is not written (--keep-unplaced puts them after the last "
                                      "note)"}));
  EXPECT_EQ(ReadBytes(target), Str("former content"));

  std::vector<std::string> keep = args;
  keep.push_back("--keep-unplaced");
  const ToolRun kept = RunTool(keep);
  ASSERT_EQ(kept.ExitCode, 0) << kept.Err;
  EXPECT_EQ(kept.Err, "");
  EXPECT_EQ(
      WordsTrackLyrics(ReadBytes(target)),
      (TickLyrics{{576, "one"}, {624, " two"}, {672, " three"}, {696, " four"}, {720, " five"}}));

  // Past the song's last step (32) there is no step left: those are named and nothing written.
  const std::string many = File("many.txt", "one two three a b c d e");
  keep[6] = many;
  WriteString(target, "former content");
  const ToolRun full = RunTool(keep);
  EXPECT_EQ(full.ExitCode, 1);
  EXPECT_NE(full.Err.find("tap: 1 syllable found no step after the song's last note either: "
                          "\" e\""),
            std::string::npos)
      << full.Err;
  EXPECT_EQ(ReadBytes(target), Str("former content"));
}

TEST_F(TapToolTest, EveryForeignChunkCopiedSaysUhOhAsWriteDoes) {
  // The conductor and 15 note tracks are read; the 17th chunk is foreign and copied.
  Bytes file = HeaderChunk(1, 17, 96);
  for (int i = 0; i < 16; ++i) {
    file = Concat({file, TrackChunk(Track().Event(0, {0x90, 60, 1}).End(24))});
  }
  file = Concat({file, Chunk("XTRA", {1, 2, 3})});
  WriteBytes(folder_.File("seventeen.mid"), file);
  const std::string target = folder_.File("seventeen.kar");
  const ToolRun run = RunTool({"tap", folder_.File("seventeen.mid"), target, "--taps",
                               File("taps.txt", "0\n"), "--syllables", File("la.txt", "la")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"Uh oh."});
  EXPECT_EQ(WordsTrackLyrics(ReadBytes(target)), (TickLyrics{{0, "la"}}));
}

TEST_F(TapToolTest, FailuresExitWithOneAndLeaveTheTargetUntouched) {
  const std::string source = Source();
  const std::string kar = KarSource();
  const std::string target = folder_.File("target.kar");
  const std::string text = File("words.txt", "a b c");
  struct Case {
    std::string Times;
    std::vector<std::string> Extra;
    std::string Message;
  };
  const std::vector<Case> cases = {
      {"1\n2\n2\n", {}, "taps.txt: line 3: the time 2 s is not later than the one before it (2 s)"},
      {"1\n0.5\n", {}, "line 2: the time 0.5 s is not later than the one before it (1 s)"},
      {"1\nsoon\n", {}, "line 2: the text \"soon\" is not a time in seconds"},
      {"-1\n", {}, "line 1: the time -1 s lies before the play started"},
      {"1\n2\n3\n4\n", {}, "taps.txt holds 4 taps for 3 syllables"},
      {"1\n", {"--speed", "60"}, "tap: --speed 60: the speed is 100, 75 or 50 (percent)"},
      {"1\n", {"--speed", "fast"}, "tap: --speed fast: the speed is 100, 75 or 50 (percent)"},
      {"1\n", {"--track", "4"}, "tap: --track 4: the song has 3 note tracks"},
      {"1\n", {"--track", "3"}, "tap: --track 3: the track has no notes"},
      {"1\n", {"--track", "0"}, "tap: --track \"0\" is not a whole number from 1"},
      {"1\n", {"--from", "33"}, "tap: --from 33 lies after the song's last step, 32"},
      {"1\n", {"--snap", "-1"}, "tap: --snap \"-1\" is not a whole number from 0"},
      {"1\n5\n", {}, "taps.txt: line 2: the tap falls after the song's last step, 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    WriteString(target, "former content");
    std::vector<std::string> args{
        "tap", source, target, "--taps", File("taps.txt", c.Times), "--syllables", text};
    args.insert(args.end(), c.Extra.begin(), c.Extra.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(target), Str("former content"));
  }
  // Without --syllables the source's lyrics from the start step are the syllables.
  WriteString(target, "former content");
  const ToolRun fromKar =
      RunTool({"tap", "--kar", kar, target, "--taps", File("taps.txt", "0\n1\n"), "--from", "9"});
  EXPECT_EQ(fromKar.ExitCode, 1);
  EXPECT_NE(fromKar.Err.find("taps.txt holds 2 taps for 1 syllable"), std::string::npos);
  const ToolRun badText = RunTool({"tap", source, target, "--taps", File("taps.txt", "1\n"),
                                   "--syllables", File("bad.txt", "an @Title")});
  EXPECT_EQ(badText.ExitCode, 1);
  EXPECT_NE(badText.Err.find("bad.txt: "), std::string::npos) << badText.Err;
  // A syllable beginning with "@" or a word beginning with "/" would not load back as a lyric.
  for (const char* refusedText : {"an @info", "a /mark"}) {
    const ToolRun refused = RunTool({"tap", source, target, "--taps", File("taps.txt", "1\n2\n"),
                                     "--syllables", File("refused.txt", refusedText)});
    EXPECT_EQ(refused.ExitCode, 1) << refusedText;
    EXPECT_NE(refused.Err.find("is read by karaoke players as"), std::string::npos) << refused.Err;
  }
  const ToolRun noTimes = RunTool({"tap", source, target, "--taps", folder_.File("none.txt")});
  EXPECT_EQ(noTimes.ExitCode, 1);
  EXPECT_NE(noTimes.Err.find("cannot read " + folder_.File("none.txt")), std::string::npos);
  EXPECT_EQ(ReadBytes(target), Str("former content"));
}

TEST_F(TapToolTest, ACommandLineItCannotReadIsAUsageError) {
  const std::string source = Source();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"tap", source, folder_.File("t.kar")},
           {"tap", source, "--taps", "taps.txt"},
           {"tap", source, folder_.File("t.kar"), "--taps"},
           {"tap", source, folder_.File("t.kar"), "--taps", "x", "--tempo", "1"},
       }) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.ExitCode, 2) << args.size();
    EXPECT_NE(run.Err.find("cantorelle-kar tap: "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("usage: cantorelle-kar"), std::string::npos);
  }
}

TEST(TapArgsTest, DefaultsAndEveryOption) {
  const auto plain = ParseTapArgs({"a.mid", "b.kar", "--taps", "t.txt"});
  ASSERT_TRUE(plain.Ok()) << plain.Message();
  EXPECT_EQ(plain->From, 0);
  EXPECT_EQ(plain->Speed, 100);
  EXPECT_EQ(plain->Snap, 2);
  EXPECT_FALSE(plain->Track.has_value());
  EXPECT_FALSE(plain->SyllablesPath.has_value());
  const auto full =
      ParseTapArgs({"--kar", "a.kar", "--speed=75", "b.kar", "--taps", "t.txt", "--syllables",
                    "s.txt", "--from", "16", "--snap", "0", "--track", "2"});
  ASSERT_TRUE(full.Ok()) << full.Message();
  EXPECT_TRUE(full->Kar);
  EXPECT_EQ(full->Source, "a.kar");
  EXPECT_EQ(full->Target, "b.kar");
  EXPECT_EQ(full->TapsPath, "t.txt");
  EXPECT_EQ(full->SyllablesPath, "s.txt");
  EXPECT_EQ(full->From, 16);
  EXPECT_EQ(full->Speed, 75);
  EXPECT_EQ(full->Snap, 0);
  EXPECT_EQ(full->Track, 2);
}

}  // namespace
}  // namespace cantorelle::testing
