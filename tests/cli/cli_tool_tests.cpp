// The built cantorelle-kar run as a child process on files the tests build.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/json_value.h"
#include "tests/cli/tool_runner.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {
namespace {

// Format 1, division 96: a conductor track with a tempo, and two note tracks. Track 1 ends at
// tick 384, so the song is 384 * 4 / 96 = 16 steps long.
Bytes TwoTrackSong() {
  const Bytes conductor = Track().Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}).End().Events();
  // The deltas add up to 96 + 96 + 192 = 384 ticks. The last 192 come after the last note has
  // ended, so the song's length depends on the end-of-track event and not on the notes.
  const Bytes track1 = Track()
                           .Event(0, {0x90, 60, 100})
                           .Event(96, {0x80, 60, 0})
                           .Event(0, {0x90, 64, 100})
                           .Event(96, {64, 0})  // running status: a note-on of velocity 0
                           .End(192)
                           .Events();
  // The first note starts at tick 48, the second at 48 + 24 = 72, and the first ends at 96, 48
  // ticks long. The second, pitch 69, gets no note-off, which the tests expect to read back as
  // length 0. Its status byte is carried over the text event in between.
  const Bytes track2 = Track()
                           .MetaText(0, 0x03, "Melody \xE9")  // windows-1252 for U+00E9
                           .Event(0, {0xC1, 5})
                           .Event(48, {0x91, 67, 80})
                           .MetaText(0, 0x01, "text between")
                           .Event(24, {69, 80})  // running status 0x91
                           .Event(24, {0x81, 67, 0})
                           .End()
                           .Events();
  return Concat({HeaderChunk(1, 3, 96), Chunk("MTrk", conductor), Chunk("MTrk", track1),
                 Chunk("MTrk", track2)});
}

// The tool prints the path in upper case in some load messages. The parameter is unsigned char
// because std::toupper is undefined for negative values, which the bytes of a non-ASCII path can
// be as plain char.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Tests compare this with whole lines of the tool's output, so the wording and spelling must stay
// exactly as the tool prints them. The path keeps its own case here.
std::string Generic(const std::string& path) {
  return "An error has occured while loading " + path + ".";
}

// ASSERT macros need a function that returns void, so a parse failure is recorded with EXPECT and
// the caller goes on with a default JsonValue. Only the first 400 characters of the output are
// quoted.
JsonValue ParsedOut(const ToolRun& run) {
  const auto parsed = ParseJson(run.Out);
  EXPECT_TRUE(parsed.has_value()) << "not JSON: " << run.Out.substr(0, 400);
  return parsed.value_or(JsonValue{});
}

// Takes one entry of "tracks", not the whole song. Each note becomes a row of start tick, status
// byte, pitch and length in ticks, so {48, 0x91, 67, 48} is pitch 67 from tick 48 to tick 96.
std::vector<std::vector<int64_t>> Notes(const JsonValue& track) {
  std::vector<std::vector<int64_t>> notes;
  for (const JsonValue& note : track["notes"].Array) {
    std::vector<int64_t> fields;
    for (const JsonValue& field : note.Array) {
      fields.push_back(field.Int());
    }
    notes.push_back(fields);
  }
  return notes;
}

std::vector<std::string> Strings(const JsonValue& array) {
  std::vector<std::string> out;
  for (const JsonValue& v : array.Array) {
    out.push_back(v.String);
  }
  return out;
}

// Each pair holds a step, not a tick, and its text. With division 96 a step is 96 / 4 = 24 ticks.
// The order of the output is kept, so comparisons check it too.
std::vector<std::pair<int64_t, std::string>> Lyrics(const JsonValue& song) {
  std::vector<std::pair<int64_t, std::string>> out;
  for (const JsonValue& pair : song["lyrics"].Array) {
    out.emplace_back(pair[0].Int(), pair[1].String);
  }
  return out;
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder. Several tests
// compare the folder's full listing, which also catches stray files the tool leaves behind.
class ToolTest : public ::testing::Test {
 protected:
  // Each call writes the file anew and returns its path, so a test that has changed song.mid gets
  // the original bytes back by calling it again.
  std::string Song(const std::string& name = "song.mid") {
    const std::string path = folder_.File(name);
    WriteBytes(path, TwoTrackSong());
    return path;
  }
  TempFolder folder_;
};

TEST_F(ToolTest, InspectPrintsTheNotesAndAnEmptyKaraokeLayer) {
  const ToolRun run = RunTool({"inspect", Song()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out.back(), '\n');
  const JsonValue song = ParsedOut(run);
  // The keys are compared as a list, so a change in their order fails the test as much as a
  // missing one.
  EXPECT_EQ(song.Keys, (std::vector<std::string>{"trackCount", "division", "length", "melodyTrack",
                                                 "melodyScore", "tracks", "fileInfo", "songInfo",
                                                 "lyrics", "singers"}));
  // The file has three chunks. The conductor track is not counted, so "tracks" and "trackCount"
  // cover the two note tracks.
  EXPECT_EQ(song["trackCount"].Int(), 2);
  // Track 1 has the single line in the voice range, track 2 the name that says melody.
  EXPECT_EQ(song["melodyTrack"].Int(), 2);
  EXPECT_EQ(song["division"].Int(), 96);
  EXPECT_EQ(song["length"].Int(), 16);
  ASSERT_EQ(song["tracks"].Array.size(), 2u);
  EXPECT_EQ(song["tracks"][0]["name"].String, "");
  // The single byte E9 in the file comes out as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(song["tracks"][1]["name"].String, "Melody \xC3\xA9");
  EXPECT_EQ(Notes(song["tracks"][0]),
            (std::vector<std::vector<int64_t>>{{0, 0x90, 60, 96}, {96, 0x90, 64, 96}}));
  // Pitch 69 is never released in the track, so its length is 0. Its status 0x91 shows that the
  // running status survived the text event.
  EXPECT_EQ(Notes(song["tracks"][1]),
            (std::vector<std::vector<int64_t>>{{48, 0x91, 67, 48}, {72, 0x91, 69, 0}}));
  // Information lines come in fixed numbers, two for the file and three for the song, with empty
  // strings where the file has none.
  EXPECT_EQ(Strings(song["fileInfo"]), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Strings(song["songInfo"]), (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(song["lyrics"].Array.empty());
}

TEST_F(ToolTest, SummaryGivesNoteCountsInPlaceOfTheNotes) {
  const ToolRun run = RunTool({"inspect", "--summary", Song()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const JsonValue song = ParsedOut(run);
  EXPECT_FALSE(song.Has("tracks"));
  // The presence and the size are asserted before the elements are read, so a missing list ends
  // the test here.
  ASSERT_TRUE(song.Has("noteCounts"));
  ASSERT_EQ(song["noteCounts"].Array.size(), 2u);
  EXPECT_EQ(song["noteCounts"][0].Int(), 2);
  // The note without a note-off counts as well: track 2 has the pitches 67 and 69.
  EXPECT_EQ(song["noteCounts"][1].Int(), 2);
  EXPECT_EQ(Strings(song["trackNames"]), (std::vector<std::string>{"", "Melody \xC3\xA9"}));
  // Track numbers count from 1, so 2 means the entry at index 1 of "trackNames".
  EXPECT_EQ(song["melodyTrack"].Int(), 2);
  EXPECT_EQ(song["length"].Int(), 16);
}

// A case gives the expected standard error in up to three lines: its own message, the generic one,
// then the reason. For a file that is not MIDI at /t/bad.mid the first line is "Missing MIDI
// Header Track in /T/BAD.MID.  It is not a valid MIDI file." and the second the generic message
// with the path as given.
struct FailedLoad {
  const char* Name;
  Bytes File;
  // Adds --kar, which loads the file as karaoke and so expects two karaoke tracks between the
  // conductor and the notes.
  bool Kar;
  std::string OwnMessage;  // before the path in upper case; empty: the generic message alone
  std::string AfterPath;
  std::string Reason = {};  // the generic message's second line, where it has one
};

TEST_F(ToolTest, AFailedLoadPrintsTheWindowsMessagesAndNothingElse) {
  const Bytes song = TwoTrackSong();
  Bytes format0 = song;
  // In a MIDI header, bytes 8 and 9 hold the format and bytes 10 and 11 the number of tracks, high
  // byte first. Changing the low byte is enough here: format 1 becomes 0, and below a count of 3
  // becomes 4.
  format0[9] = 0;
  Bytes oneChunk = Concat({HeaderChunk(1, 1, 96), TrackChunk(Track().End())});
  Bytes announcesFour = song;
  // Three chunks follow a header that promises four. Messages count from the conductor as track 0,
  // so the fourth chunk is the missing "Track 3".
  announcesFour[11] = 4;
  // A karaoke file whose information track has bytes behind its end-of-track event: the MIDI
  // layer skips that chunk by its length, the karaoke reader expects the lyric track right there.
  Bytes infoTrack = Track().MetaText(0, 0x01, "@Ihello").End().Events();
  // The bytes are added before Chunk wraps the track, so they lie inside the chunk, behind its
  // end-of-track event.
  infoTrack.insert(infoTrack.end(), {0, 0});
  const Bytes strayBytes =
      Concat({HeaderChunk(1, 4, 96), TrackChunk(Track().End()), Chunk("MTrk", infoTrack),
              TrackChunk(Track().End()), TrackChunk(Track().End())});
  // Division 1 and a note-off 2^25 - 1 ticks in: 134217724 steps, a lyric grid of gigabytes.
  const Bytes tooLong =
      Concat({HeaderChunk(1, 2, 1), TrackChunk(Track().End()),
              TrackChunk(Track().Event(0, {0x90, 60, 64}).Event(0x1FFFFFF, {60, 0}).End())});
  const std::string notMidi = ".  It is not a valid MIDI file.";
  // The same three-chunk song that loads without --kar fails with it, since the conductor and two
  // karaoke tracks use up all three. The empty OwnMessage in such a case leaves the generic line
  // and the reason.
  const std::vector<FailedLoad> cases = {
      {"not a MIDI file",
       {'R', 'I', 'F', 'F', 0, 0},
       false,
       "Missing MIDI Header Track in ",
       notMidi},
      {"empty file", {}, false, "Missing MIDI Header Track in ", notMidi},
      {"format 0", format0, false,
       "This is not a Type 1 MIDI file.  Please convert the file into a Type 1 MIDI file.", ""},
      {"no note track", oneChunk, false, "", "",
       "Its header states 1 track, which leaves no note track after the conductor track."},
      {"a karaoke load of three chunks", song, true, "", "",
       "Its header states 3 tracks, which leaves no note track after the conductor and the two "
       "karaoke tracks."},
      {"a missing third note track", announcesFour, false, "Missing MIDI Track 3 in ", notMidi},
      {"a song too long for the lyric grid", tooLong, false, "The MIDI file ",
       " is 134217724 steps long; songs of at most 4194304 steps can be edited."},
      {"stray bytes behind the information track", strayBytes, true, "Missing MIDI Track 2 in ",
       ".  It is not a valid Karaoke file."},
  };
  for (const FailedLoad& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one file name, and each round overwrites the file of the round before.
    const std::string path = folder_.File("bad.mid");
    WriteBytes(path, c.File);
    std::vector<std::string> args{"inspect"};
    if (c.Kar) {
      args.push_back("--kar");
    }
    args.push_back(path);
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    std::vector<std::string> expected;
    if (!c.OwnMessage.empty()) {
      // Without text after the path the message does not name the path at all, as for format 0,
      // where the line ends with the advice to convert.
      const bool namesPath = !c.AfterPath.empty();
      expected.push_back(c.OwnMessage + (namesPath ? Upper(path) + c.AfterPath : ""));
    }
    expected.push_back(Generic(path));
    if (!c.Reason.empty()) {
      expected.push_back(c.Reason);
    }
    // The whole list is compared, so an extra line, a missing one or another order fails.
    EXPECT_EQ(run.ErrLines(), expected);
  }
}

TEST_F(ToolTest, AnUnreadableFileIsNamedWithTheReason) {
  // One path does not exist, the other is a folder. Both must give a single line, without the
  // generic message that a file with bad content gets.
  for (const std::string& path : {folder_.File("missing.mid"), folder_.Path()}) {
    const ToolRun run = RunTool({"inspect", path});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_NE(run.Err.find("cannot read " + path + ": "), std::string::npos) << run.Err;
  }
  // Only the missing file's reason is checked by its text, which is the system's own wording for
  // it.
  EXPECT_NE(RunTool({"inspect", folder_.File("missing.mid")}).Err.find("No such file"),
            std::string::npos);
}

TEST_F(ToolTest, UsageErrorsExitWithTwo) {
  const std::string song = Song();
  // The last two rows give one line too many: a file takes two --file-info lines and three
  // --song-info lines. Between them they use both ways to pass a value, as the next argument and
  // behind "=".
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"inspect"},
      {"inspect", song, song},
      {"inspect", "--bogus", song},
      {"write", song},
      {"write", song, folder_.File("out.kar"), "--lyrics"},
      {"write", song, folder_.File("out.kar"), "--file-info", "a", "--file-info", "b",
       "--file-info", "c"},
      {"write", song, folder_.File("out.kar"), "--song-info=a", "--song-info=b", "--song-info=c",
       "--song-info=d"},
  };
  for (const auto& args : cases) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.ExitCode, 2) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("usage: cantorelle-kar"), std::string::npos);
  }
  // The rejected writes name out.kar as their target, so a listing with the source alone shows
  // that none of them created it.
  EXPECT_EQ(FolderEntries(folder_.Path()), std::vector<std::string>{"song.mid"});
  // Asking for help is no error: the usage text opens standard output and the exit code is 0,
  // while the cases above print it to standard error.
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Out.rfind("usage: cantorelle-kar", 0), 0u);
}

TEST_F(ToolTest, WrittenLyricsAndInfoLinesReadBack) {
  const std::string source = Song();
  const std::string target = folder_.File("song.kar");
  const std::string tsv = folder_.File("lyrics.tsv");
  // 253 characters are the longest information line accepted; a test below has 254 refused.
  const std::string infoLine(253, 'i');
  // Only the first tab of a line parts the step from the text, so "4\t\ttab\tbed\t" is the text
  // "\ttab\tbed\t" on step 4. The CR before a newline is dropped, and the last line needs no
  // newline. The literal is split after \x01 because the "c" of "char" would otherwise be read as
  // another hex digit. Step 16 equals the song's length and is still allowed.
  WriteString(tsv,
              "0\tHel\n"
              "2\t lo \n"
              "4\t\ttab\tbed\t\n"
              "6\tsay \"caf\xC3\xA9\" \\ \xE2\x82\xAC\n"
              "8\tctl\x01"
              "char\r\n"
              "16\tend");
  const ToolRun write = RunTool({"write", source, target, "--lyrics", tsv, "--file-info", "First",
                                 "--file-info", infoLine, "--song-info", "Title \xC3\xA9"});
  ASSERT_EQ(write.ExitCode, 0) << write.Err;
  EXPECT_EQ(write.Err, "");
  EXPECT_EQ(write.Out, "");

  // The source was read as plain MIDI, but the target has the karaoke tracks and must be read with
  // --kar.
  const ToolRun read = RunTool({"inspect", "--kar", target});
  ASSERT_EQ(read.ExitCode, 0) << read.Err;
  const JsonValue song = ParsedOut(read);
  EXPECT_EQ(Lyrics(song), (std::vector<std::pair<int64_t, std::string>>{
                              {0, "Hel"},
                              {2, " lo "},
                              {4, "\ttab\tbed\t"},
                              {6, "say \"caf\xC3\xA9\" \\ \xE2\x82\xAC"},
                              {8,
                               "ctl\x01"
                               "char"},
                              {16, "end"}}));
  EXPECT_EQ(Strings(song["fileInfo"]), (std::vector<std::string>{"First", infoLine}));
  EXPECT_EQ(Strings(song["songInfo"]), (std::vector<std::string>{"Title \xC3\xA9", "", ""}));

  // The source, read without --kar, is the measure. The karaoke tracks added by write must not
  // show in the track count, the length or the notes.
  const JsonValue original = ParsedOut(RunTool({"inspect", source}));
  EXPECT_EQ(song["trackCount"].Int(), original["trackCount"].Int());
  EXPECT_EQ(song["length"].Int(), original["length"].Int());
  ASSERT_EQ(song["tracks"].Array.size(), original["tracks"].Array.size());
  for (std::size_t t = 0; t < original["tracks"].Array.size(); ++t) {
    EXPECT_EQ(Notes(song["tracks"][t]), Notes(original["tracks"][t])) << "track " << t + 1;
  }
}

TEST_F(ToolTest, AKaraokeSourceKeepsWhatIsNotReplaced) {
  const std::string tsv = folder_.File("lyrics.tsv");
  WriteString(tsv, "1\tla\n3\tli\n");
  const std::string first = folder_.File("first.kar");
  ASSERT_EQ(RunTool({"write", Song(), first, "--lyrics", tsv, "--file-info", "a", "--file-info",
                     "b", "--song-info", "x", "--song-info", "y"})
                .ExitCode,
            0);

  // Nothing given: the same song, the same bytes.
  const std::string again = folder_.File("again.kar");
  // Without new lyrics or information lines the karaoke content of the source is carried over, and
  // the copy must match it byte for byte.
  const ToolRun copy = RunTool({"write", "--kar", first, again});
  ASSERT_EQ(copy.ExitCode, 0) << copy.Err;
  EXPECT_EQ(ReadBytes(again), ReadBytes(first));

  // One song-info line given: it replaces the song-info lines, the rest stays.
  const std::string edited = folder_.File("edited.kar");
  ASSERT_EQ(RunTool({"write", "--kar", first, edited, "--song-info", "z"}).ExitCode, 0);
  const JsonValue song = ParsedOut(RunTool({"inspect", "--kar", edited}));
  // The old second line "y" is gone too: one --song-info replaces the whole set, it does not
  // overwrite the first line alone.
  EXPECT_EQ(Strings(song["songInfo"]), (std::vector<std::string>{"z", "", ""}));
  EXPECT_EQ(Strings(song["fileInfo"]), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Lyrics(song), (std::vector<std::pair<int64_t, std::string>>{{1, "la"}, {3, "li"}}));

  // An empty lyrics file empties the grid.
  WriteString(tsv, "");
  const std::string cleared = folder_.File("cleared.kar");
  // An empty --lyrics file differs from no --lyrics at all: the edit above gave none and kept "la"
  // and "li".
  ASSERT_EQ(RunTool({"write", "--kar", first, cleared, "--lyrics", tsv}).ExitCode, 0);
  EXPECT_TRUE(ParsedOut(RunTool({"inspect", "--kar", cleared}))["lyrics"].Array.empty());
}

TEST_F(ToolTest, ABadLyricOrInfoLineFailsAndLeavesTheTargetUntouched) {
  const std::string source = Song();
  const std::string target = folder_.File("target.kar");
  const std::string tsv = folder_.File("lyrics.tsv");
  struct Case {
    std::string Tsv;
    std::vector<std::string> Extra;
    std::string Message;
  };
  // The messages number the file's lines from 1 and name the step where it could be read. The song
  // has 16 steps, so step 17 is the first one outside. Information lines are numbered within their
  // own option, so the second --file-info is "--file-info 2".
  const std::vector<Case> cases = {
      {"0\tok\nx\tfoo\n", {}, "lyrics.tsv: line 2: the step \"x\" is not a decimal number"},
      {"17\tfoo\n", {}, "line 1 (step 17): the step lies outside the song's steps 0 to 16"},
      {"0\tok\n1 no tab\n", {}, "line 2: no tab"},
      {"3\t\xE6\xBC\xA2\n", {}, "line 1 (step 3): the text is not valid UTF-8"},
      {"3\t\xC3\n", {}, "line 1 (step 3): the text is not valid UTF-8"},
      {"0\tok\n",
       {"--file-info", "ok", "--file-info", std::string(254, 'x')},
       "--file-info 2: the text has 254 characters"},
      {"0\tok\n", {"--song-info", "\xE6\xBC\xA2"}, "--song-info 1: the text is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    // The target is filled anew in each round, so its content afterwards shows whether this very
    // run touched it.
    WriteString(target, "former content");
    WriteString(tsv, c.Tsv);
    std::vector<std::string> args{"write", source, target, "--lyrics", tsv};
    args.insert(args.end(), c.Extra.begin(), c.Extra.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(target),
              (Bytes{'f', 'o', 'r', 'm', 'e', 'r', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'}));
    // The listing holds just the three files the test made, so a failed write leaves no temporary
    // file beside the target.
    EXPECT_EQ(FolderEntries(folder_.Path()),
              (std::vector<std::string>{"lyrics.tsv", "song.mid", "target.kar"}));
  }
}

TEST_F(ToolTest, FailuresOfTheFilesAreReported) {
  const std::string source = Song();
  const ToolRun noLyrics =
      RunTool({"write", source, folder_.File("t.kar"), "--lyrics", folder_.File("none.tsv")});
  EXPECT_EQ(noLyrics.ExitCode, 1);
  EXPECT_NE(noLyrics.Err.find("cannot read " + folder_.File("none.tsv")), std::string::npos);

  // The folders above the target do not exist, and write reports that instead of creating them.
  const std::string noFolder = folder_.File("no/such/folder.kar");
  const ToolRun noTarget = RunTool({"write", source, noFolder});
  EXPECT_EQ(noTarget.ExitCode, 1);
  EXPECT_NE(noTarget.Err.find("cannot write " + noFolder), std::string::npos) << noTarget.Err;

  const std::string bad = folder_.File("bad.mid");
  WriteString(bad, "not midi");
  const ToolRun badSource = RunTool({"write", bad, folder_.File("t.kar")});
  EXPECT_EQ(badSource.ExitCode, 1);
  // A message of the load's own may come first, so only the last line is compared with the generic
  // one.
  EXPECT_EQ(badSource.ErrLines().back(), Generic(bad));
  // Checked once at the end for the three runs: neither t.kar nor the folder "no" was created.
  EXPECT_EQ(FolderEntries(folder_.Path()), (std::vector<std::string>{"bad.mid", "song.mid"}));
}

TEST_F(ToolTest, WritingOverTheSourceGivesTheSameBytesAsWritingElsewhere) {
  const std::string source = Song();
  const std::string tsv = folder_.File("lyrics.tsv");
  WriteString(tsv, "0\tone\n5\ttwo\n");
  const std::string elsewhere = folder_.File("elsewhere.kar");
  // This copy has to be made first, because the next run replaces the source it is read from.
  // Equal bytes then show that the source was read in full before it was written over.
  ASSERT_EQ(RunTool({"write", source, elsewhere, "--lyrics", tsv}).ExitCode, 0);
  const ToolRun over = RunTool({"write", source, source, "--lyrics", tsv});
  ASSERT_EQ(over.ExitCode, 0) << over.Err;
  EXPECT_EQ(ReadBytes(source), ReadBytes(elsewhere));
  EXPECT_EQ(FolderEntries(folder_.Path()),
            (std::vector<std::string>{"elsewhere.kar", "lyrics.tsv", "song.mid"}));
}

TEST_F(ToolTest, EveryForeignChunkCopiedSaysUhOh) {
  // 17 chunks: the reader takes the conductor and 15 note tracks, the writer copies all 16
  // chunks behind track 0, the last of them foreign.
  Bytes file = HeaderChunk(1, 17, 96);
  // These 16 tracks and the foreign chunk behind them make up the 17 that the header announces.
  // The first one serves as the conductor, although it holds a note.
  for (int i = 0; i < 16; ++i) {
    file = Concat({file, TrackChunk(Track().Event(0, {0x90, 60, 1}).End(24))});
  }
  const Bytes foreign = Chunk("XTRA", {1, 2, 3});
  file = Concat({file, foreign});
  const std::string source = folder_.File("seventeen.mid");
  WriteBytes(source, file);
  const std::string target = folder_.File("seventeen.kar");
  const ToolRun run = RunTool({"write", source, target});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The remark is the only line on standard error, and the write still succeeds.
  EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"Uh oh."});
  const Bytes written = ReadBytes(target);
  // The size is asserted first, because the comparison below steps back from the end of the file
  // by the length of the foreign chunk. That chunk must close the target unchanged.
  ASSERT_GE(written.size(), foreign.size());
  EXPECT_TRUE(std::equal(foreign.begin(), foreign.end(), written.end() - foreign.size()));
}

TEST_F(ToolTest, PlayWithoutASongIsAUsageError) {
  // The song is the one thing missing, so the run ends while the arguments are read, with the same
  // code as for inspect and write.
  const ToolRun run = RunTool({"play"});
  EXPECT_EQ(run.ExitCode, 2) << run.Err;
}

}  // namespace
}  // namespace cantorelle::testing
