// The tool's parts in-process: lyrics files, JSON strings and the song object, the command
// line, and the atomic file write.
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/command_line.h"
#include "cli/file_io.h"
#include "cli/lyrics_tsv.h"
#include "cli/song_json.h"
#include "tests/cli/json_value.h"

namespace cantorelle {
namespace {

using testing::ParseJson;

struct TsvAccepted {
  const char* Name;
  std::string Content;
  std::vector<std::pair<int32_t, std::string>> Lyrics;
};

TEST(LyricsTsv, KeepsTheTextAfterTheFirstTabExactly) {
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
    const auto parsed = ParseLyricsTsv(c.Content, 16);
    ASSERT_TRUE(parsed.Ok()) << parsed.Message();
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
  };
  for (const auto& [content, message] : cases) {
    SCOPED_TRACE(content.substr(0, 40));
    const auto parsed = ParseLyricsTsv(content, 16);
    ASSERT_FALSE(parsed.Ok());
    EXPECT_EQ(parsed.Message().rfind(message, 0), 0u) << parsed.Message();
  }
}

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsTheRest) {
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
    EXPECT_TRUE(ParseJson(out).has_value()) << out;
  }
}

TEST(JsonString, EveryValidTextReadsBackUnchanged) {
  std::string all;
  for (int c = 0; c < 0x80; ++c) {
    all += static_cast<char>(c);
  }
  all += "\xC2\x80\xC3\xBF\xE2\x80\x9C\xF0\x9F\x8E\xA4";
  std::string out;
  AppendJsonString(out, all);
  const auto parsed = ParseJson(out);
  ASSERT_TRUE(parsed.has_value()) << out;
  EXPECT_EQ(parsed->String, all);
}

Song SmallSong() {
  Song song;
  song.TrackCount = 2;
  song.Division = 96;
  song.Length = 4;
  song.Tracks.resize(2);
  song.Tracks[0].Notes = {{0, 0x90, 60, 96}, {96, 0x90, 64, 0}};
  song.Tracks[0].NoteCount = 2;
  song.Lyrics.Text = {"Hel", "", "lo\t", "", "!"};
  song.FileInfoLines = {"by me", ""};
  song.SongInfoLines = {"", "Title", ""};
  return song;
}

TEST(SongJson, WritesTheSongAsOneObject) {
  EXPECT_EQ(SongToJson(SmallSong(), false),
            R"({"trackCount": 2, "division": 96, "length": 4, )"
            R"("tracks": [{"notes": [[0, 144, 60, 96], [96, 144, 64, 0]]}, {"notes": []}], )"
            R"("fileInfo": ["by me", ""], "songInfo": ["", "Title", ""], )"
            R"("lyrics": [[0, "Hel"], [2, "lo\u0009"], [4, "!"]]})");
}

TEST(SongJson, SummaryCountsTheNotesInPlaceOfListingThem) {
  const auto parsed = ParseJson(SongToJson(SmallSong(), true));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->Keys,
            (std::vector<std::string>{"trackCount", "division", "length", "noteCounts", "fileInfo",
                                      "songInfo", "lyrics"}));
  ASSERT_EQ((*parsed)["noteCounts"].Array.size(), 2u);
  EXPECT_EQ((*parsed)["noteCounts"][0].Int(), 2);
  EXPECT_EQ((*parsed)["noteCounts"][1].Int(), 0);
}

TEST(CommandLine, AcceptsOptionsAnywhereInBothForms) {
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

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("cantorelle-atomic-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                                  std::filesystem::directory_iterator()));
  }
  std::filesystem::path folder_;
};

TEST_F(FileIo, AnAtomicWriteReplacesTheWholeFileAndKeepsItsMode) {
  const std::string target = (folder_ / "song.kar").string();
  std::ofstream(target) << "a much longer former content";
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::vector<uint8_t> bytes = {'n', 'e', 'w', 0, 0xFF};
  EXPECT_EQ(WriteFileAtomically(target, bytes), "");
  const auto read = ReadFileBytes(target);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(read.Value(), bytes);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntryCount(), 1u);  // no temporary file left behind
}

TEST_F(FileIo, AFailedAtomicWriteSaysWhyAndLeavesNothingBehind) {
  const std::string intoFolder = folder_.string();  // a folder cannot be replaced by a file
  const std::string error = WriteFileAtomically(intoFolder, std::vector<uint8_t>{1, 2, 3});
  EXPECT_NE(error.find("cannot write " + intoFolder), std::string::npos) << error;
  const std::string missing = (folder_ / "no" / "such.kar").string();
  EXPECT_NE(WriteFileAtomically(missing, std::vector<uint8_t>{1}).find("cannot write " + missing),
            std::string::npos);
  EXPECT_EQ(EntryCount(), 0u);
  const auto read = ReadFileBytes(missing);
  EXPECT_FALSE(read.Ok());
  EXPECT_NE(read.Message().find("No such file or directory"), std::string::npos);
}

// Content of every size the reading takes apart: a small file into a plain buffer, a large one
// into a huge-page buffer (one byte over a 2 MB boundary), nothing for an empty file.
TEST_F(FileIo, ContentReadBackIsTheWholeFile) {
  for (const std::size_t size : {std::size_t{70000}, (std::size_t{4} << 20) + 1, std::size_t{0}}) {
    SCOPED_TRACE(size);
    const std::string file = (folder_ / ("bytes-" + std::to_string(size) + ".mid")).string();
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    ASSERT_EQ(WriteFileAtomically(file, bytes), "");
    const auto content = FileContent::Open(file);
    ASSERT_TRUE(content.Ok()) << content.Message();
    EXPECT_TRUE(
        std::equal(bytes.begin(), bytes.end(), content->Bytes().begin(), content->Bytes().end()));
    const auto read = ReadFileBytes(file);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.Value(), bytes);
  }

  const auto folder = FileContent::Open(folder_.string());
  EXPECT_FALSE(folder.Ok());
  EXPECT_NE(folder.Message().find("Is a directory"), std::string::npos) << folder.Message();
  const std::string missing = (folder_ / "missing.mid").string();
  const auto none = FileContent::Open(missing);
  EXPECT_FALSE(none.Ok());
  EXPECT_NE(none.Message().find("cannot read " + missing + ": No such file or directory"),
            std::string::npos)
      << none.Message();
}

// The content is a copy taken when the file is opened: another program shortening or rewriting
// the file afterwards changes nothing (a mapping of the file would fault on the lost pages).
TEST_F(FileIo, ContentOutlivesChangesToTheFile) {
  const std::string file = (folder_ / "changing.mid").string();
  const std::vector<uint8_t> bytes((std::size_t{3} << 20) + 12345, 0x5A);
  ASSERT_EQ(WriteFileAtomically(file, bytes), "");
  auto content = FileContent::Open(file);
  ASSERT_TRUE(content.Ok()) << content.Message();
  std::filesystem::resize_file(file, 10);
  std::ofstream(file, std::ios::binary | std::ios::in) << "changed";
  FileContent moved = std::move(content.Value());  // moving hands over the same bytes
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), moved.Bytes().begin(), moved.Bytes().end()));
}

// Something other than a regular file is read to its end.
TEST_F(FileIo, ContentOfAPipeIsReadToItsEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text = "MThd through a pipe";
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  const auto content = FileContent::Open("/dev/fd/" + std::to_string(fds[0]));
  ::close(fds[0]);
  ASSERT_TRUE(content.Ok()) << content.Message();
  EXPECT_EQ(std::string(content->Bytes().begin(), content->Bytes().end()), text);
}

}  // namespace
}  // namespace cantorelle
