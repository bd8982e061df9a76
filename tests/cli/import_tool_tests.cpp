// cantorelle-kar inspect --import: the song through the import, with its text encoding and the
// repairs of a damaged file in the JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/json_value.h"
#include "tests/cli/tool_runner.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {
namespace {

// Format 0, division 96: notes on channels 0 and 2, a tempo, and lyric events in windows-1251
// ("При" "вет"), the second behind a carriage return.
Bytes FormatZeroSong() {
  // The carriage return is the last byte of the first lyric event, but it shows as the "/" in
  // front of the second lyric when the song is inspected. The second event comes at tick 96, which
  // is step 4 at 24 ticks a step.
  Track track;
  track.Tempo(0, 500000).Meta(0, 0x05, {0xCF, 0xF0, 0xE8, 0x0D});
  track.NoteOn(0, 0, 60).NoteOn(0, 2, 48).Meta(96, 0x05, {0xE2, 0xE5, 0xF2});
  track.NoteOff(0, 0, 60).NoteOff(96, 2, 48);
  return MidiFile({TrackChunk(track.End())}, 96, 0);
}

// Turns a JSON array into plain strings, so that a whole list is compared, and printed on failure,
// in one assertion.
std::vector<std::string> Strings(const JsonValue& array) {
  std::vector<std::string> strings;
  for (const JsonValue& value : array.Array) {
    strings.push_back(value.String);
  }
  return strings;
}

TEST(ImportToolTest, InspectImportPrintsTheSongWithItsEncodingAndRepairs) {
  TempFolder folder;
  const std::string sound = folder.File("song.mid");
  WriteBytes(sound, FormatZeroSong());
  // The same song with two bytes appended behind its only chunk; the song data itself is intact,
  // so exactly one repair is expected.
  Bytes damaged = FormatZeroSong();
  Append(damaged, {0x00, 0x00});
  const std::string broken = folder.File("broken.mid");
  WriteBytes(broken, damaged);

  // The encoding is given by an alias, and the JSON must name it in full as windows-1251.
  const ToolRun run = RunTool({"inspect", "--import", "--encoding", "cp1251", sound});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto json = ParseJson(run.Out);
  ASSERT_TRUE(json.has_value()) << run.Out;
  // The file has one track chunk; the two tracks come from its two channels, 0 and 2.
  EXPECT_EQ((*json)["trackCount"].Int(), 2);
  EXPECT_EQ((*json)["encoding"].String, "windows-1251");
  EXPECT_TRUE((*json)["repairs"].Array.empty());
  const JsonValue& lyrics = (*json)["lyrics"];
  ASSERT_EQ(lyrics.Array.size(), 2u);
  EXPECT_EQ(lyrics[0][1].String, "При");
  EXPECT_EQ(lyrics[1][0].Int(), 4);
  EXPECT_EQ(lyrics[1][1].String, "/вет");

  // Without --encoding the import has to settle on one itself. The test asks only that some
  // encoding is named, not which.
  const ToolRun repaired = RunTool({"inspect", "--import", "--summary", broken});
  ASSERT_EQ(repaired.ExitCode, 0) << repaired.Err;
  const auto summary = ParseJson(repaired.Out);
  ASSERT_TRUE(summary.has_value()) << repaired.Out;
  EXPECT_TRUE((*summary).Has("noteCounts"));
  EXPECT_EQ(Strings((*summary)["repairs"]),
            std::vector<std::string>{"2 bytes behind the last chunk were ignored."});
  EXPECT_FALSE((*summary)["encoding"].String.empty());
}

TEST(ImportToolTest, RefusalsAndUsageErrors) {
  TempFolder folder;
  const std::string song = folder.File("song.mid");
  WriteBytes(song, FormatZeroSong());
  const std::string patterns = folder.File("patterns.mid");
  // The last argument is the format in the header, here 2.
  WriteBytes(patterns, MidiFile({TrackChunk(Track().End())}, 96, 2));

  // A file that is refused gives code 1 and a message, and nothing on the standard output that a
  // caller could take for a song.
  const ToolRun format2 = RunTool({"inspect", "--import", patterns});
  EXPECT_EQ(format2.ExitCode, 1);
  EXPECT_NE(format2.Err.find("format-2"), std::string::npos) << format2.Err;
  EXPECT_TRUE(format2.Out.empty());

  const ToolRun unknown = RunTool({"inspect", "--import", "--encoding=EBCDIC", song});
  EXPECT_EQ(unknown.ExitCode, 1);
  EXPECT_NE(unknown.Err.find("EBCDIC"), std::string::npos) << unknown.Err;

  // An encoding without --import, --import together with --kar, and an option without its value.
  // Each element spells out its vector type, because the loop could not deduce a type from bare
  // nested braces.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"inspect", "--encoding", "UTF-8", song},
        std::vector<std::string>{"inspect", "--import", "--kar", song},
        std::vector<std::string>{"inspect", "--import", "--encoding"}}) {
    const ToolRun run = RunTool(args);
    // Every list has at least three entries, so the label may read args[2].
    EXPECT_EQ(run.ExitCode, 2) << args[1] << " " << args[2] << ": " << run.Err;
  }
}

}  // namespace
}  // namespace cantorelle::testing
