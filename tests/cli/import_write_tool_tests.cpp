// cantorelle-kar write --import: a song from another tool imported and written as Save As
// writes it, its texts in the chosen encoding. What the written bytes hold is read with an
// independent reader in import_written_by_mido.py; here the tool's own answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/json_value.h"
#include "tests/cli/tool_runner.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {
namespace {

// Format 0, division 96: notes on channels 0 and 2, and lyric events in windows-1251 ("При",
// then "вет" behind a carriage return), with 2 bytes behind the last chunk.
Bytes DamagedFormatZeroSong() {
  Track track;
  track.Tempo(0, 500000).Meta(0, 0x05, {0xCF, 0xF0, 0xE8, 0x0D});
  track.NoteOn(0, 0, 60).NoteOn(0, 2, 48).Meta(96, 0x05, {0xE2, 0xE5, 0xF2});
  track.NoteOff(0, 0, 60).NoteOff(96, 2, 48);
  Bytes file = MidiFile({TrackChunk(track.End())}, 96, 0);
  Append(file, {0x00, 0x00});
  return file;
}

// The lyrics of the JSON of inspect, as (step, text) pairs.
std::vector<std::pair<int64_t, std::string>> LyricsOf(const ToolRun& run) {
  std::vector<std::pair<int64_t, std::string>> lyrics;
  const auto json = ParseJson(run.Out);
  if (!json) {
    ADD_FAILURE() << "no JSON: " << run.Out << run.Err;
    return lyrics;
  }
  for (const JsonValue& lyric : (*json)["lyrics"].Array) {
    lyrics.emplace_back(lyric[0].Int(), lyric[1].String);
  }
  return lyrics;
}

TEST(ImportWriteToolTest, WritesTheImportedSongWithTheEditsInTheChosenEncoding) {
  TempFolder folder;
  const std::string source = folder.File("song.mid");
  WriteBytes(source, DamagedFormatZeroSong());
  const std::string lyrics = folder.File("lyrics.tsv");
  WriteString(lyrics, "0\tЁж\n8\t\\ик\n");
  const std::string flow = folder.File("flow.txt");
  WriteString(flow, "Ёж");
  struct Case {
    std::vector<std::string> options;
    const char* readAs;  // the encoding the target's texts are in
    std::vector<std::pair<int64_t, std::string>> lyrics;
    std::string songInfo;
    bool lyricEvents = false;
  };
  const std::vector<Case> cases = {
      {{}, "windows-1251", {{0, "При"}, {4, "/вет"}}, ""},
      {{"--text-encoding", "KOI8-R", "--lyrics", lyrics, "--song-info", "Ёлка"},
       "KOI8-R",
       {{0, "Ёж"}, {8, "\\ик"}},
       "Ёлка"},
      {{"--encoding=cp1251", "--text-encoding=UTF-8", "--lyric-events", "--song-info", "☃"},
       "UTF-8",
       {{0, "При"}, {4, "/вет"}},
       "☃",
       true},
      // The flow onto the imported song, checked against the target's encoding (windows-1251,
      // the imported one), onto the melody pick or the track given.
      {{"--flow", flow, "--strict"}, "windows-1251", {{0, "Ёж"}}, ""},
      {{"--flow", flow, "--from", "0", "--track", "2"}, "windows-1251", {{0, "Ёж"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readAs);
    const std::string target = folder.File("out.kar");
    std::vector<std::string> args = {"write", source, "--import", target};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(run.Out.empty());
    // The repair and the remarks of the import, as notes.
    const std::vector<std::string> lines = run.ErrLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "note: 2 bytes behind the last chunk were ignored.");
    for (const std::string& line : lines) {
      EXPECT_EQ(line.rfind("note: ", 0), 0u) << line;
    }

    // The target loads back as a karaoke file with the song's notes; its texts read in the
    // chosen encoding give the lyrics.
    const ToolRun kar = RunTool({"inspect", "--kar", "--summary", target});
    ASSERT_EQ(kar.ExitCode, 0) << kar.Err;
    const auto summary = ParseJson(kar.Out);
    ASSERT_TRUE(summary.has_value());
    // The "Lyrics" track of lyric events loads as a track without notes behind the others.
    EXPECT_EQ((*summary)["trackCount"].Int(), c.lyricEvents ? 3 : 2);
    const ToolRun back = RunTool({"inspect", "--import", "--encoding", c.readAs, target});
    ASSERT_EQ(back.ExitCode, 0) << back.Err;
    EXPECT_EQ(LyricsOf(back), c.lyrics);
    const auto json = ParseJson(back.Out);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ((*json)["songInfo"][0].String, c.songInfo);
  }
}

TEST(ImportWriteToolTest, ATextTheEncodingCannotHoldLeavesTheTargetUntouched) {
  TempFolder folder;
  const std::string source = folder.File("song.mid");
  WriteBytes(source, DamagedFormatZeroSong());
  const std::string target = folder.File("out.kar");
  WriteString(target, "the old file");
  const std::string lyrics = folder.File("lyrics.tsv");
  WriteString(lyrics, "0\t☃\n");
  struct Case {
    std::vector<std::string> options;
    int exitCode;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--text-encoding", "ISO-8859-1"},
       1,
       "cantorelle-kar: cannot write " + target +
           ": The lyric at step 0 holds a character that a karaoke file in ISO-8859-1 cannot "
           "store: \"П\" (U+041F)."},
      {{"--file-info", "Fête", "--text-encoding", "windows-1251"},
       1,
       "cantorelle-kar: cannot write " + target +
           ": File Info line 1 holds a character that a karaoke file in windows-1251 cannot "
           "store: \"ê\" (U+00EA)."},
      {{"--lyrics", lyrics},
       1,
       "cantorelle-kar: " + lyrics +
           ": line 1 (step 0): the text is not valid UTF-8 or holds a character that "
           "windows-1251 cannot hold"},
      {{"--text-encoding", "EBCDIC"}, 2, "cantorelle-kar write: --text-encoding \"EBCDIC\""},
      {{"--encoding", "EBCDIC"}, 2, "cantorelle-kar write: --encoding \"EBCDIC\""},
      {{"--kar"}, 2, "cantorelle-kar write: unknown option --kar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front());
    std::vector<std::string> args = {"write", "--import", source, target};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err;
    EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    const Bytes kept = ReadBytes(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the old file");
  }
  EXPECT_EQ(FolderEntries(folder.Path()).size(), 3u);  // no temporary file left behind

  const ToolRun missing = RunTool({"write", "--import", source});
  EXPECT_EQ(missing.ExitCode, 2);
  const ToolRun unreadable = RunTool({"write", "--import", folder.File("none.mid"), target});
  EXPECT_EQ(unreadable.ExitCode, 1);
  EXPECT_NE(unreadable.Err.find("none.mid"), std::string::npos) << unreadable.Err;
}

}  // namespace
}  // namespace cantorelle::testing
