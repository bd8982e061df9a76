// write --flow: a lyrics text flowed onto the melody's notes by the built tool, read back with
// inspect.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/json_value.h"
#include "tests/cli/tool_runner.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {
namespace {

using Lyrics = std::vector<std::pair<int64_t, std::string>>;

// Division 96, a step is 24 ticks, 16 steps. Track 1, "Lead Vocal", has note starts on the even
// steps 0 to 14, a chord on step 4; track 2 (an accompaniment, no name) on steps 0, 1 and 2;
// track 3 has no notes.
Bytes FlowSong() {
  Track vocal;
  vocal.MetaText(0, 0x03, "Lead Vocal");
  // The first argument of each call is the time since the track's previous event, so a note sounds
  // for one step and the next begins one step after it ends: step 2 starts at 0 + 24 + 24 = tick
  // 48.
  for (int step = 0; step < 16; step += 2) {
    vocal.NoteOn(step == 0 ? 0 : 24, 0, 64);
    // The second chord note begins 0 ticks after the first, so step 4 holds two notes but a single
    // start. A flow that counted notes instead of starts would put a syllable too many here.
    if (step == 4) {
      vocal.NoteOn(0, 0, 67);
    }
    vocal.NoteOff(24, 0, 64);
    // This release adds no time either. Another 24 ticks here would push the later notes off the
    // even steps that the expected lyrics name.
    if (step == 4) {
      vocal.NoteOff(0, 0, 67);
    }
  }
  Track accompaniment;
  for (int step = 0; step < 3; ++step) {
    accompaniment.NoteOn(0, 1, 48).NoteOff(24, 1, 48);
  }
  // The last vocal note is released at tick 360, and End(24) carries the track on to 384, which is
  // 16 steps of 24. The conductor takes no number of its own: --track 1 is the vocal, 2 the
  // accompaniment and 3 the empty track.
  return MidiFile({Conductor(), TrackChunk(vocal.End(24)), TrackChunk(accompaniment.End()),
                   TrackChunk(Track().End())});
}

Lyrics LyricsOf(const ToolRun& run) {
  // The ASSERT macros return without a value, so a function that returns one has to use EXPECT and
  // go on. A failed run or parse is therefore recorded here and yields an empty list, which still
  // fails a test whose expected lyrics are empty.
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const auto song = ParseJson(run.Out);
  EXPECT_TRUE(song.has_value()) << run.Out;
  Lyrics lyrics;
  if (song) {
    for (const JsonValue& pair : (*song)["lyrics"].Array) {
      lyrics.emplace_back(pair[0].Int(), pair[1].String);
    }
  }
  return lyrics;
}

// Sets up a folder with a finished karaoke source for each test. A test runs the tool through
// Flow, which writes a separate target, and reads that back through LyricsOf; the source stays as
// it was, so several flows in one test all start from the same old lyrics.
class FlowToolTest : public ::testing::Test {
 protected:
  // The song as a karaoke file with lyrics on steps 1 (off the melody) and 15, so that a flow
  // shows which lyrics it clears and which it keeps.
  void SetUp() override {
    WriteBytes(folder_.File("song.mid"), FlowSong());
    WriteString(folder_.File("old.tsv"), "1\told one\n15\told fifteen\n");
    const ToolRun run = RunTool({"write", folder_.File("song.mid"), source_, "--lyrics",
                                 folder_.File("old.tsv"), "--song-info", "Title"});
    // A fatal failure in SetUp keeps the test body from running, so no test works on a source that
    // was not made.
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
  }
  // write --kar SOURCE TARGET --flow TEXT and the extra arguments.
  ToolRun Flow(const std::string& text, const std::vector<std::string>& extra) {
    WriteString(text_, text);
    std::vector<std::string> args{"write", "--kar", source_, target_, "--flow", text_};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunTool(args);
  }
  // Must stay declared before the three paths: members are initialized in order of declaration,
  // and the paths are built from this folder.
  TempFolder folder_;
  const std::string source_ = folder_.File("source.kar");
  const std::string target_ = folder_.File("target.kar");
  const std::string text_ = folder_.File("lyrics.txt");
};

TEST_F(FlowToolTest, TheSyllablesLandOnTheMelodysNoteStarts) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Extra;
    Lyrics Expected;
  };
  // A flow clears the old lyrics from its start step to the end, so with --from 5 the one on 15
  // goes and "x" lands on step 6, the first note start from there. A lone "_" uses up a start
  // without a lyric: in the second case step 4 stays empty and " song" moves to 6. The byte-order
  // mark before "beautiful" is a literal of its own because the letters b, e and a would otherwise
  // be read as more digits of the \xBF escape.
  const std::vector<Case> cases = {
      {"syllables, words and lines; the chord on step 4 is one note start",
       "Twin-kle twin-kle\nlit-tle star\n",
       {"--strict"},
       {{0, "Twin"},
        {2, "kle"},
        {4, " twin"},
        {6, "kle"},
        {8, "/lit"},
        {10, "tle"},
        {12, " star"}}},
      {"a kept hyphen, a held note and a paragraph",
       "well--known _ song\n\n\nnext",
       {"--strict"},
       {{0, "well-"}, {2, "known"}, {6, " song"}, {8, "\\next"}}},
      {"a byte-order mark, CRLF lines and trailing spaces",
       "\xEF\xBB\xBFone  two  \r\nthree \r\n",
       {"--strict"},
       {{0, "one"}, {2, " two"}, {4, "/three"}}},
      {"from step 5 on: the lyric on step 1 stays, the one on 15 goes",
       "x y",
       {"--from", "5"},
       {{1, "old one"}, {6, "x"}, {8, " y"}}},
      {"from step 14, the last note start", "end", {"--from=14"}, {{1, "old one"}, {14, "end"}}},
      {"another track", "a b c", {"--track", "2"}, {{0, "a"}, {1, " b"}, {2, " c"}}},
      {"hyphenated first",
       "beautiful day",
       {"--hyphenate", "en_US"},
       {{0, "beau"}, {2, "ti"}, {4, "ful"}, {6, " day"}}},
      {"hyphenated with a byte-order mark and CRLF lines",
       "\xEF\xBB\xBF"
       "beautiful\r\nday\r\n",
       {"--hyphenate", "en_US", "--strict"},
       {{0, "beau"}, {2, "ti"}, {4, "ful"}, {6, "/day"}}},
      {"hyphenation leaves split words alone",
       "be-autiful",
       {"--hyphenate=en_US"},
       {{0, "be"}, {2, "autiful"}}},
      {"an empty text clears the lyrics", "", {}, {}},
      {"exactly as many syllables as notes",
       "a b c d e f g h",
       {},
       {{0, "a"}, {2, " b"}, {4, " c"}, {6, " d"}, {8, " e"}, {10, " f"}, {12, " g"}, {14, " h"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const ToolRun run = Flow(c.Text, c.Extra);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(LyricsOf(RunTool({"inspect", "--kar", target_})), c.Expected);
  }
}

TEST_F(FlowToolTest, FlowAndInformationLinesGoTogetherAndTheNotesStay) {
  const ToolRun run = Flow("la li", {"--song-info", "New title", "--file-info", "By hand"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto song = ParseJson(RunTool({"inspect", "--kar", target_}).Out);
  ASSERT_TRUE(song.has_value());
  // The source already had the line "Title"; finding the new one first shows that it was not
  // merely added after the old.
  EXPECT_EQ((*song)["songInfo"][0].String, "New title");
  EXPECT_EQ((*song)["fileInfo"][0].String, "By hand");
  const auto original = ParseJson(RunTool({"inspect", folder_.File("song.mid")}).Out);
  ASSERT_TRUE(original.has_value());
  for (std::size_t t = 0; t < 3; ++t) {
    EXPECT_EQ((*song)["tracks"][t]["notes"].Array.size(),
              (*original)["tracks"][t]["notes"].Array.size());
  }
  // A .MID source has no lyrics to keep; the melody is picked on it all the same.
  WriteString(text_, "one two");
  ASSERT_EQ(RunTool({"write", folder_.File("song.mid"), target_, "--flow", text_}).ExitCode, 0);
  // Step 2 for the second word shows that track 1 was picked: on track 2 it would have landed on
  // step 1.
  EXPECT_EQ(LyricsOf(RunTool({"inspect", "--kar", target_})), (Lyrics{{0, "one"}, {2, " two"}}));
}

TEST_F(FlowToolTest, AFlowThatCannotBeStoredFailsAndLeavesTheTargetUntouched) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Extra;
    std::string Message;
  };
  // Only the file's name, because messages carry the full path in a temporary folder; the cases
  // are matched as fragments for the same reason.
  const std::string text = "lyrics.txt";
  // The counts follow from the even steps: from step 10 on only 10, 12 and 14 are left, so four
  // syllables are one too many. Step 17 is the first past the end at 16.
  const std::vector<Case> cases = {
      {"more syllables than notes",
       "a b c d e f g h i",
       {},
       text + ": 9 syllables for 8 notes from step 0 on: 1 of them do not fit"},
      {"more syllables than notes from the start step",
       "a b c d",
       {"--from", "10"},
       text + ": 4 syllables for 3 notes from step 10 on: 1 of them do not fit"},
      {"a track without notes", "a", {"--track", "3"}, "track 3 of "},
      {"a track the song does not have",
       "a",
       {"--track", "9"},
       "has 3 note tracks; there is no track 9"},
      {"an unknown language",
       "a",
       {"--hyphenate", "xx_YY"},
       "--hyphenate: No hyphenation dictionary is installed for the language \"xx_YY\""},
      {"a character windows-1252 lacks", "one\nsnow\xE2\x98\x83man", {}, text + ": Line 2"},
      {"a karaoke tag", "say x@Thello", {}, "is read back as a karaoke tag, not as a lyric."},
      {"a syllable beginning with @",
       "say @hello",
       {},
       "a syllable beginning with \"@\" is read by karaoke players as information"},
      {"a word beginning with /",
       "say /hello",
       {},
       "a syllable beginning with \"/\" is read by karaoke players as a line or paragraph "
       "mark"},
      {"bytes that are not UTF-8", "ok\n\xC3", {}, text + ": Line 2 is not valid UTF-8 text."},
      {"a start step past the end",
       "a",
       {"--from", "17"},
       "--from 17 lies past the song's end at step 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Written anew for each case, so that a target emptied or partly written before the failure
    // shows up in the comparison below.
    WriteString(target_, "former content");
    const ToolRun run = Flow(c.Text, c.Extra);
    EXPECT_EQ(run.ExitCode, 1);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_EQ(run.Err.rfind("cantorelle-kar: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(target_),
              (Bytes{'f', 'o', 'r', 'm', 'e', 'r', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'}));
  }
  // The exact listing also catches a temporary file left beside the target.
  EXPECT_EQ(
      FolderEntries(folder_.Path()),
      (std::vector<std::string>{"lyrics.txt", "old.tsv", "song.mid", "source.kar", "target.kar"}));
  // A missing text file is named with the reason.
  const ToolRun missing =
      RunTool({"write", "--kar", source_, target_, "--flow", folder_.File("none.txt")});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find("cannot read " + folder_.File("none.txt")), std::string::npos)
      << missing.Err;
}

TEST_F(FlowToolTest, FlowOptionsThatDoNotGoTogetherAreUsageErrors) {
  WriteString(text_, "a");
  // These fail on the arguments alone and exit with 2. Track 9 in the test above is a well-formed
  // number that this song happens to lack, so it exits with 1.
  const std::vector<std::vector<std::string>> cases = {
      {"--flow", text_, "--lyrics", folder_.File("old.tsv")},
      {"--track", "1"},
      {"--from", "0"},
      {"--hyphenate", "en_US"},
      {"--strict"},
      {"--flow", text_, "--track", "0"},
      {"--flow", text_, "--track", "16"},
      {"--flow", text_, "--track", "one"},
      {"--flow", text_, "--from", "-1"},
      {"--flow", text_, "--from", "1x"},
      {"--flow"},
  };
  for (const auto& extra : cases) {
    // Some cases have fewer than three arguments, so the third is read only where it exists.
    SCOPED_TRACE(extra[0] + " " + (extra.size() > 2 ? extra[2] : ""));
    std::vector<std::string> args{"write", "--kar", source_, target_};
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Err.find("usage: cantorelle-kar"), std::string::npos);
  }
  // No target.kar in the list: a usage error ends the run before the target is created.
  EXPECT_EQ(FolderEntries(folder_.Path()),
            (std::vector<std::string>{"lyrics.txt", "old.tsv", "song.mid", "source.kar"}));
}

// The words a user split by hand in the window, kept in the data folder, split the tool's
// --hyphenate too.
TEST_F(FlowToolTest, HyphenationUsesTheUsersOwnSplits) {
  const char* previous = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards that pointer is
  // only compared with null, to tell an unset variable from an empty one.
  const std::string saved = previous != nullptr ? previous : "";
  const std::string data = folder_.File("data");
  std::filesystem::create_directories(data + "/Cantorelle/Cantorelle Creator/hyphenation");
  // Two parts where the dictionary gives three (beau, ti, ful), so the result tells which of them
  // was used. The entry is in lower case while the text has "Beautiful", whose capital must
  // survive.
  WriteString(data + "/Cantorelle/Cantorelle Creator/hyphenation/en_US.txt", "beau-tiful\n");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const ToolRun run = Flow("Beautiful day", {"--hyphenate", "en_US", "--strict"});
  // Restored before the first ASSERT, which would leave the test at once and let later tests run
  // with this data folder.
  if (previous != nullptr) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(LyricsOf(RunTool({"inspect", "--kar", target_})),
            (Lyrics{{0, "Beau"}, {2, "tiful"}, {4, " day"}}));
}

// A song whose only track lies below a singer's range: the flow takes it all the same, and says
// on standard error that the melody is a guess, naming the track.
TEST_F(FlowToolTest, AMelodyThatIsAGuessIsNamedAndTheFlowDone) {
  Track bass;
  bass.MetaText(0, 0x03, "Bass");
  for (int note = 0; note < 4; ++note) {
    bass.NoteOn(note == 0 ? 0 : 24, 0, 30).NoteOff(24, 0, 30);
  }
  const std::string song = folder_.File("bass.mid");
  WriteBytes(song, MidiFile({Conductor(), TrackChunk(bass.End())}));
  WriteString(text_, "la li");
  const ToolRun run = RunTool({"write", song, target_, "--flow", text_});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The run succeeds, so this is a note without the "cantorelle-kar: " prefix of the errors, and
  // it must be the only line.
  EXPECT_EQ(
      run.ErrLines(),
      (std::vector<std::string>{"note: no track of " + song +
                                " looks much like a sung melody; track 1 (Bass) is a guess (name "
                                "another with --track)"}));
  EXPECT_EQ(LyricsOf(RunTool({"inspect", "--kar", target_})), (Lyrics{{0, "la"}, {2, " li"}}));
}

}  // namespace
}  // namespace cantorelle::testing
