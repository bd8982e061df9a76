// The tool's parts in-process: lyrics files, JSON strings and the song object, and the command
// line.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "cli/command_line.h"
#include "cli/lyrics_tsv.h"
#include "cli/song_json.h"
#include "tests/cli/json_value.h"

namespace cantorelle {
namespace {

using testing::ParseJson;

// Calls the tool's parsers and writers directly, without starting the program, and checks their
// exact results and error texts. Most tests walk a table of inputs beside expected outcomes, so a
// new case is usually a new row. The lyrics tests feed file content to the parser with 16 as the
// song's last step. The JSON tests compare the written text itself or read it back with ParseJson,
// and both song tests build on the same SmallSong. The command-line tests pass argument lists and
// check the parsed settings or the refusal, with FailureOf bringing the results of different
// parsers to one type.
struct TsvAccepted {
  const char* Name;
  std::string Content;
  std::vector<std::pair<int32_t, std::string>> Lyrics;
};

// Only the first tab separates step from text, so "2\t  a\tb  " gives step 2 and the text "  a\tb
// " with its second tab and outer spaces. One carriage return is dropped at the end of a line,
// also when the content ends there without a newline: "3\t\r\r\n" keeps one of its two, and the
// final "2\tli\r" gives "li".
TEST(LyricsTsv, KeepsTheTextAfterTheFirstTabExactly) {
  // The byte-order mark stands in a literal of its own because a hex escape takes every hex digit
  // that follows: written together, the "0" of the step would become part of \xBF.
  const std::vector<TsvAccepted> cases = {
      {"empty file", "", {}},
      {"final newline ends the last line", "0\tla\n", {{0, "la"}}},
      {"no final newline", "0\tla\n3\tli", {{0, "la"}, {3, "li"}}},
      {"spaces and tabs kept", "2\t  a\tb  \n", {{2, "  a\tb  "}}},
      {"CRLF lines", "1\tla\r\n2\tli\r\n", {{1, "la"}, {2, "li"}}},
      {"CRLF blank line and last line without a break",
       "1\tla\r\n\r\n2\tli\r",
       {{1, "la"}, {2, "li"}}},
      {"a carriage return inside the text is kept",
       "1\tl\ra\r\n3\t\r\r\n",
       {{1, "l\ra"}, {3, "\r"}}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "0\tla\n",
       {{0, "la"}}},
      {"empty text", "5\t\n", {{5, ""}}},
      {"empty lines passed over", "\n1\tx\n\n\n2\ty\n", {{1, "x"}, {2, "y"}}},
      {"leading zeros", "007\tx\n", {{7, "x"}}},
      {"last step of the song", "16\tend\n", {{16, "end"}}},
      {"windows-1252 letters", "1\tcaf\xC3\xA9 \xE2\x82\xAC\n", {{1, "caf\xC3\xA9 \xE2\x82\xAC"}}},
      {"a lyric of any length", "1\t" + std::string(300, 'a'), {{1, std::string(300, 'a')}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The 16 is the last step allowed, not a count: step 16 is accepted here, and 17 is refused in
    // the next test.
    const auto parsed = ParseLyricsTsv(c.Content, 16);
    // ASSERT leaves the whole test at the first refused row, so Value() below is reached only with
    // a parsed list.
    ASSERT_TRUE(parsed.Ok()) << parsed.Message();
    // Copied into pairs so that one comparison covers steps, texts, their order and their number.
    std::vector<std::pair<int32_t, std::string>> got;
    for (const LyricLine& line : parsed.Value()) {
      got.emplace_back(line.Step, line.Text);
    }
    EXPECT_EQ(got, c.Lyrics);
  }
}

TEST(LyricsTsv, RefusesBadLinesNamingTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0\tok\nx\tfoo\n", "line 2: the step \"x\" is not a decimal number"},
      {"-1\tfoo", "line 1: the step \"-1\" is not a decimal number"},
      {" 1\tfoo", "line 1: the step \" 1\" is not a decimal number"},
      {"\tfoo", "line 1: the step \"\" is not a decimal number"},
      {"17\tfoo", "line 1 (step 17): the step lies outside the song's steps 0 to 16"},
      {"99999999999999999999999\tx", "line 1 (step 99999999999999999999999): the step lies"},
      {"1\tok\n\n3 foo\n", "line 3: no tab"},
      {"1\t\xFF", "line 1 (step 1): the text is not valid UTF-8"},
      {"1\t\xE6\xBC\xA2", "line 1 (step 1): the text is not valid UTF-8 or holds a character"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "1\tx",
       "line 1: the step \"\xEF\xBB\xBF"
       "1\" is not a decimal number"},
      {"3\ta\n1\tb\r\n\n03\tc\n", "line 4 (step 3): the step already has its lyric on line 1"},
      {"1\tok\n2\t@Title\n",
       "line 2 (step 2): a syllable beginning with \"@\" is read by karaoke players as "
       "information, not as a lyric."},
  };
  for (const auto& [content, message] : cases) {
    SCOPED_TRACE(content.substr(0, 40));
    const auto parsed = ParseLyricsTsv(content, 16);
    ASSERT_FALSE(parsed.Ok());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Rows may therefore leave off the end of a long message, as "the step lies" does.
    EXPECT_EQ(parsed.Message().rfind(message, 0), 0u) << parsed.Message();
  }
}

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsTheRest) {
  // The control characters need the explicit length 6, since the leading zero byte would otherwise
  // end the string at once. 0x7F is escaped as well, although JSON does not require it, while "/"
  // and the valid two-byte character C2 81 stay as they are. Invalid input becomes EF BF BD
  // (U+FFFD) once per bad byte: the two bytes C0 AF give two, the three of the surrogate ED A0 80
  // give three.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"say \"hi\" \\ /", R"("say \"hi\" \\ /")"},
      {std::string("\x00\x01\t\n\x1F\x7F", 6), R"("\u0000\u0001\u0009\u000a\u001f\u007f")"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xC2\x81", "\"caf\xC3\xA9 \xE2\x82\xAC \xC2\x81\""},
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},                                                       // a stray byte
      {"\xC3", "\"\xEF\xBF\xBD\""},                                  // a cut sequence
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // an overlong form
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
  };
  for (const auto& [text, literal] : cases) {
    std::string out;
    AppendJsonString(out, text);
    EXPECT_EQ(out, literal);
    // Guards the table as well: an expected literal that is not JSON itself would pass the
    // comparison above but fail here.
    EXPECT_TRUE(ParseJson(out).has_value()) << out;
  }
}

TEST(JsonString, EveryValidTextReadsBackUnchanged) {
  std::string all;
  // Covers all 128 ASCII characters, the zero byte included. The counter is an int because a
  // signed char can never reach 0x80, and the loop would not end.
  for (int c = 0; c < 0x80; ++c) {
    all += static_cast<char>(c);
  }
  // One or more characters of each longer UTF-8 length: U+0080 and U+00FF in two bytes, U+201C in
  // three, U+1F3A4 in four.
  all += "\xC2\x80\xC3\xBF\xE2\x80\x9C\xF0\x9F\x8E\xA4";
  std::string out;
  AppendJsonString(out, all);
  const auto parsed = ParseJson(out);
  ASSERT_TRUE(parsed.has_value()) << out;
  EXPECT_EQ(parsed->String, all);
}

// The song both SongJson tests write. Its values are chosen to show up in the output: a track
// without a name, a track without notes, quotes in a name, a tab in a lyric and empty info lines.
Song SmallSong() {
  Song song;
  song.TrackCount = 2;
  song.Division = 96;
  song.Length = 4;
  song.Tracks.resize(2);
  song.Tracks[0].Notes = {{0, 0x90, 60, 96}, {96, 0x90, 64, 0}};
  // The count is a field apart from the list, so it has to be changed together with Notes above.
  song.Tracks[0].NoteCount = 2;
  song.Tracks[1].Name = "Bass \"low\"";
  // The index is the step, so a Length of 4 takes five entries, 0 to 4. Steps 1 and 3 are empty
  // and must not appear among the written lyrics.
  song.Lyrics.Text = {"Hel", "", "lo\t", "", "!"};
  song.FileInfoLines = {"by me", ""};
  song.SongInfoLines = {"", "Title", ""};
  return song;
}

TEST(SongJson, WritesTheSongAsOneObject) {
  // Compared as raw text, so key order, spacing and the three decimals of the scores are fixed
  // too. Five lyric slots give three pairs, at steps 0, 2 and 4, whereas empty info lines are kept
  // because their position counts. A song with no singers set up still lists one, whose lyrics
  // repeat the song's.
  EXPECT_EQ(SongToJson(SmallSong(), false),
            R"({"trackCount": 2, "division": 96, "length": 4, "melodyTrack": 1, )"
            R"("melodyScore": [0.650, 0.000], )"
            R"("tracks": [{"name": "", "notes": [[0, 144, 60, 96], [96, 144, 64, 0]]}, )"
            R"({"name": "Bass \"low\"", "notes": []}], )"
            R"("fileInfo": ["by me", ""], "songInfo": ["", "Title", ""], )"
            R"("lyrics": [[0, "Hel"], [2, "lo\u0009"], [4, "!"]], )"
            R"("singers": [{"name": "Singer 1", "colour": "#1e6fd9", "melodyTrack": 1, )"
            R"("lyrics": [[0, "Hel"], [2, "lo\u0009"], [4, "!"]]}]})");
}

TEST(SongJson, SummaryCountsTheNotesInPlaceOfListingThem) {
  const auto parsed = ParseJson(SongToJson(SmallSong(), true));
  ASSERT_TRUE(parsed.has_value());
  // Keys are compared in order. In the summary "noteCounts" and "trackNames" stand where the full
  // form has "tracks"; the other keys are the same.
  EXPECT_EQ(parsed->Keys,
            (std::vector<std::string>{"trackCount", "division", "length", "melodyTrack",
                                      "melodyScore", "noteCounts", "trackNames", "fileInfo",
                                      "songInfo", "lyrics", "singers"}));
  // Tracks are numbered from 1 here, while the arrays below are indexed from 0: melody track 1 is
  // the entry [0] with two notes.
  EXPECT_EQ((*parsed)["melodyTrack"].Int(), 1);
  // The size is asserted first, so that the indexing after it stays within the array.
  ASSERT_EQ((*parsed)["trackNames"].Array.size(), 2u);
  EXPECT_EQ((*parsed)["trackNames"][1].String, "Bass \"low\"");
  ASSERT_EQ((*parsed)["noteCounts"].Array.size(), 2u);
  EXPECT_EQ((*parsed)["noteCounts"][0].Int(), 2);
  EXPECT_EQ((*parsed)["noteCounts"][1].Int(), 0);
}

// The failure of a parse, its value dropped.
template <class T>
Result<Done> FailureOf(const Result<T>& parsed) {
  // Hands on the whole error, so its kind and message can both be checked. A parse that succeeded
  // becomes a successful Result<Done>, which makes its row in the table fail rather than pass
  // unnoticed.
  return parsed ? Result<Done>(Done{}) : Result<Done>::Failure(parsed.Error());
}

TEST(CommandLine, AcceptsOptionsAnywhereInBothForms) {
  // An option with "=" is split at the first one, so "--file-info=a=b" has the value "a=b". An
  // option that needs a value takes the next argument whatever it looks like, here the second
  // "--kar". After "--" everything is a file name, which lets the target begin with dashes.
  const auto write = ParseWriteArgs({"--file-info=a=b", "src.mid", "--kar", "--lyrics", "l.tsv",
                                     "--song-info", "--kar", "--", "--odd name"});
  ASSERT_TRUE(write.Ok()) << write.Message();
  EXPECT_TRUE(write->Kar);
  EXPECT_EQ(write->Source, "src.mid");
  EXPECT_EQ(write->Target, "--odd name");
  EXPECT_EQ(write->LyricsPath.value_or(""), "l.tsv");
  EXPECT_EQ(write->FileInfo, std::vector<std::string>{"a=b"});
  EXPECT_EQ(write->SongInfo, std::vector<std::string>{"--kar"});   // a value, not the flag
  EXPECT_FALSE(ParseWriteArgs({"a", "dst.kar", "--", "b"}).Ok());  // three names

  // A lone "-" counts as the file name, not as an option.
  const auto inspect = ParseInspectArgs({"-", "--summary"});
  ASSERT_TRUE(inspect.Ok());
  EXPECT_EQ(inspect->File, "-");
  EXPECT_TRUE(inspect->Summary);
  EXPECT_FALSE(inspect->Kar);
}

TEST(CommandLine, RefusesWhatItCannotRead) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> inspect = {
      {{}, "inspect: expected one FILE, got 0"},
      {{"a", "b"}, "inspect: expected one FILE, got 2"},
      {{"--sumary", "a"}, "inspect: unknown option --sumary"},
      {{"--kar=yes", "a"}, "inspect: option --kar takes no value"},
  };
  for (const auto& [args, message] : inspect) {
    EXPECT_EQ(ParseInspectArgs(args).Message(), message);
  }
  // Each limit is overstepped by exactly one, file-info in the two-argument form and song-info in
  // the "=" form. "--summary" belongs to inspect alone, so write does not know it.
  const std::vector<std::pair<std::vector<std::string>, std::string>> write = {
      {{"a"}, "write: expected SOURCE and TARGET, got 1 file names"},
      {{"a", "b", "--lyrics"}, "write: option --lyrics needs a value"},
      {{"a", "b", "--file-info", "1", "--file-info", "2", "--file-info", "3"},
       "write: at most two --file-info lines, got 3"},
      {{"a", "b", "--song-info=1", "--song-info=2", "--song-info=3", "--song-info=4"},
       "write: at most three --song-info lines, got 4"},
      {{"a", "b", "--summary"}, "write: unknown option --summary"},
  };
  for (const auto& [args, message] : write) {
    EXPECT_EQ(ParseWriteArgs(args).Message(), message);
  }
}

TEST(CommandLine, ReadsTheFlowAndExportOptions) {
  // The two names stand among the options, and their order alone decides which is source and which
  // is target. 15 is the highest track allowed; 16 is refused further down.
  const auto flow = ParseWriteArgs({"src.mid", "--flow", "t.txt", "--track=15", "dst.kar", "--from",
                                    "7", "--hyphenate", "de_DE"});
  ASSERT_TRUE(flow.Ok()) << flow.Message();
  EXPECT_EQ(flow->FlowPath.value_or(""), "t.txt");
  // The fallback 0 lies outside the valid 1 to 15, so a missing track shows up as a mismatch.
  EXPECT_EQ(flow->FlowTrack.value_or(0), 15);
  EXPECT_EQ(flow->FlowFrom, 7);
  EXPECT_EQ(flow->Hyphenate.value_or(""), "de_DE");
  EXPECT_FALSE(flow->LyricsPath.has_value());
  const auto plain = ParseWriteArgs({"src.mid", "dst.kar", "--flow", "t.txt"});
  ASSERT_TRUE(plain.Ok());
  EXPECT_FALSE(plain->FlowTrack.has_value());  // the editor's melody pick
  EXPECT_EQ(plain->FlowFrom, 0);

  struct ExportCase {
    std::vector<std::string> Args;
    ExportLoad Load;
    ExportFormat Format;
    std::optional<int32_t> Track;
  };
  // Without --kar or --import a file is loaded as a MIDI, as in the first row. The load and format
  // options may stand before, between or after the names.
  const std::vector<ExportCase> exports = {
      {{"a.mid", "a.lrc", "--lrc"}, ExportLoad::Mid, ExportFormat::Lrc, std::nullopt},
      {{"--kar", "a.kar", "a.ass", "--ass"}, ExportLoad::Kar, ExportFormat::Ass, std::nullopt},
      {{"a.mid", "--import", "--ultrastar", "a.txt", "--track", "3"},
       ExportLoad::Import,
       ExportFormat::UltraStar,
       3},
  };
  for (const ExportCase& c : exports) {
    const auto parsed = ParseExportArgs(c.Args);
    ASSERT_TRUE(parsed.Ok()) << parsed.Message();
    EXPECT_EQ(parsed->Load, c.Load);
    EXPECT_EQ(parsed->Format, c.Format);
    EXPECT_EQ(parsed->Track, c.Track);
    // Finds the source name in the row: the second argument where "--kar" comes first, otherwise
    // the first. A new row that opens with any other option would need this index changed.
    EXPECT_EQ(parsed->File, c.Args[c.Args[0] == "--kar" ? 1 : 0]);
  }
  // One singer's UltraStar part; every part without --singer.
  const auto part = ParseExportArgs({"a.kar", "--kar", "a.txt", "--ultrastar", "--singer", "2"});
  ASSERT_TRUE(part.Ok()) << part.Message();
  EXPECT_EQ(part->Singer, 2);
  EXPECT_FALSE(ParseExportArgs({"a.mid", "a.txt", "--ultrastar"})->Singer.has_value());
  // The video's settings, and their defaults.
  const auto video = ParseExportArgs({"a.kar", "--kar", "a.mp4", "--mp4", "--size", "1920x1080",
                                      "--fps=60", "--background=b.jpg"});
  ASSERT_TRUE(video.Ok()) << video.Message();
  EXPECT_EQ(video->Format, ExportFormat::Mp4);
  EXPECT_EQ(std::make_tuple(video->Width, video->Height, video->Fps, video->Background),
            std::make_tuple(1920, 1080, 60, std::string("b.jpg")));
  const auto plainVideo = ParseExportArgs({"a.mid", "a.mp4", "--mp4"});
  ASSERT_TRUE(plainVideo.Ok()) << plainVideo.Message();
  EXPECT_EQ(std::make_tuple(plainVideo->Width, plainVideo->Height, plainVideo->Fps,
                            plainVideo->Background),
            std::make_tuple(1280, 720, 30, std::string()));

  // Every refusal is a usage error, with its message.
  const std::vector<std::pair<Result<Done>, std::string>> refused = {
      {FailureOf(ParseWriteArgs({"a", "b", "--flow", "t", "--lyrics", "l"})),
       "write: --flow and --lyrics cannot be given together"},
      {FailureOf(ParseWriteArgs({"a", "b", "--track", "2"})),
       "write: --track, --from, --hyphenate and --strict go with --flow"},
      {FailureOf(ParseWriteArgs({"a", "b", "--flow", "t", "--track", "16"})),
       "write: --track needs a track number from 1 to 15, not \"16\""},
      {FailureOf(ParseWriteArgs({"a", "b", "--flow", "t", "--from", "99999999999"})),
       "write: --from needs a step number, not \"99999999999\""},
      {FailureOf(ParseExportArgs({"a", "b"})),
       "export: expected one of --lrc, --ultrastar, --ass, --mp4 and --cdg"},
      {FailureOf(ParseExportArgs({"a", "b", "--ass", "--track", "1"})),
       "export: --track goes with --ultrastar"},
      {FailureOf(ParseExportArgs({"--import", "--kar", "a", "b", "--lrc"})),
       "export: --kar and --import cannot be given together"},
      {FailureOf(ParseExportArgs({"a", "b.mp4", "--mp4", "--size", "800x600"})),
       "export: --size is 1280x720 or 1920x1080, not 800x600"},
      {FailureOf(ParseExportArgs({"a", "b.mp4", "--mp4", "--fps=25"})),
       "export: --fps is 30 or 60, not 25"},
      {FailureOf(ParseExportArgs({"a", "b.lrc", "--lrc", "--background", "x.png"})),
       "export: --size, --fps and --background go with --mp4"},
      {FailureOf(ParseExportArgs({"a", "b.mp4", "--mp4", "--track", "2"})),
       "export: --track goes with --ultrastar"},
      {FailureOf(ParseExportArgs({"a", "b.lrc", "--lrc", "--singer", "1"})),
       "export: --singer goes with --ultrastar"},
      {FailureOf(ParseExportArgs({"a", "b.txt", "--ultrastar", "--singer", "5"})),
       "export: --singer needs a singer number from 1 to 4, not \"5\""},
      {FailureOf(ParseExportArgs({"a", "b.txt", "--ultrastar", "--singer=0"})),
       "export: --singer needs a singer number from 1 to 4, not \"0\""},
  };
  // The parsers have already run while the table was built; the loop only compares. Numbers are
  // tried just outside their range, such as singers 0 and 5 for 1 to 4. The step 99999999999 is
  // too large for 32 bits and has to be refused with the text as typed, not cut down to a smaller
  // number.
  for (const auto& [result, message] : refused) {
    EXPECT_FALSE(result.Ok());
    // EXPECT lets the remaining rows run after a mismatch, and the added message tells which row
    // it was.
    EXPECT_EQ(result.Kind(), ErrorKind::Usage) << message;
    EXPECT_EQ(result.Message(), message);
  }
}

}  // namespace
}  // namespace cantorelle
