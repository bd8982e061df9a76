// The check of a library: each file's entry and problem codes, the JSON and CSV reports read
// back by readers of their own, the cache (a second run opens no song file, a changed file is
// checked again, a damaged or unusable cache is rebuilt or left aside), and the same report
// whatever the number of threads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "library/batch_check.h"
#include "library/check_report.h"
#include "tests/cli/json_value.h"
#include "tests/library/library_fixture.h"

namespace cantorelle::library {
namespace {

namespace fs = std::filesystem;
using cantorelle::testing::BuildLibrary;
using cantorelle::testing::ExpectedCheck;
using cantorelle::testing::JsonValue;
using cantorelle::testing::ParseJson;

// Runs the library check over songs built in a fresh temporary folder and compares results,
// reports and cache use with the table that the builder returns with the songs. The fixture's
// tests call Check, which hands root_ and cache_ to RunChecks; the run then goes on to the summary
// or a report. Paths are cut to the part below root_ to match the keys of expected_. Cached and
// fresh results are told apart by how far SongFilesOpened rises over a run. The cache lies beside
// the song folder, so it outlives a run but not a test. The last two tests need no library.
class LibraryCheckTest : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
  // buffer, and pattern holds the real folder afterwards. The cache's folder is not made here: the
  // first run with a cache has to create it.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cantorelle-library-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    root_ = base_ / "songs";
    expected_ = BuildLibrary(root_);
    cache_ = (base_ / "cache" / "checks.sqlite").string();
  }
  void TearDown() override { fs::remove_all(base_); }

  // Reads cache_ at each call, so a test can point it elsewhere before a run.
  CheckRun Check(int jobs = 4, bool cache = true) {
    CheckOptions options;
    options.Jobs = jobs;
    options.UseCache = cache;
    options.CachePath = cache_;
    return RunChecks({root_.string()}, options);
  }
  // Works on the path's text alone and never touches the disk, so it also serves for paths read
  // back from a report.
  std::string Relative(const std::string& path) const {
    return fs::path(path).lexically_relative(root_).string();
  }

  fs::path base_;
  fs::path root_;
  std::string cache_;
  std::map<std::string, ExpectedCheck> expected_;
};

// A set drops order and repeats: a song with the same code twice compares equal to one that has it
// once.
std::set<std::string> Codes(const SongCheck& check) {
  std::set<std::string> codes;
  for (const Problem& p : check.Problems) {
    codes.insert(p.Code);
  }
  return codes;
}

TEST_F(LibraryCheckTest, EveryFileHasItsEntryAndCodes) {
  const CheckRun run = Check();
  std::map<std::string, SongCheck> byPath;
  for (const SongCheck& check : run.Checks) {
    byPath[Relative(check.Path)] = check;
  }
  ASSERT_EQ(byPath.size(), expected_.size()) << "notes.txt is no song; every other file is";
  for (const auto& [path, want] : expected_) {
    SCOPED_TRACE(path);
    // Must come before the lookup below, since operator[] would add an empty entry for a missing
    // path and compare against that.
    ASSERT_TRUE(byPath.contains(path));
    const SongCheck& got = byPath[path];
    EXPECT_EQ(got.Readable, want.Readable);
    EXPECT_EQ(Codes(got), want.Codes);
    EXPECT_EQ(got.Encoding, want.Encoding);
    EXPECT_EQ(got.Title, want.Title);
  }
  // The song has ten text events, two "@T" lines and eight syllables; only the syllables count as
  // lyrics. The syllables and the notes both start at ticks 0, 96 and so on to 672, hence a share
  // of 1.0.
  EXPECT_EQ(byPath["Sound.KAR"].Lyrics, 8);
  EXPECT_EQ(byPath["Sound.KAR"].Notes, 8);
  EXPECT_DOUBLE_EQ(byPath["Sound.KAR"].OnNotesShare, 1.0);
  EXPECT_EQ(byPath["Sound.KAR"].Artist, "Folk");
  EXPECT_EQ(byPath["copies/sound copy.kar"].ContentHash, byPath["Sound.KAR"].ContentHash);
  // Retexted has the tune of Sound.KAR but other words, so the content hash covers more than the
  // notes; such a song gets "same-song", not "duplicate".
  EXPECT_NE(byPath["copies/retexted.mid"].ContentHash, byPath["Sound.KAR"].ContentHash);
  // Of two equal files only the later one in path order carries the problem, and its message names
  // the first; Sound.KAR itself is expected without codes.
  EXPECT_NE(byPath["copies/sound copy.kar"].Problems[0].Message.find("Sound.KAR"),
            std::string::npos);
  const CheckSummary summary = Summarize(run);
  EXPECT_EQ(summary.Songs, 8U);
  EXPECT_EQ(summary.WithLyrics, 6U);
  EXPECT_EQ(summary.Unreadable, 1U);
  // Counts both "duplicate" and "same-song". The four songs with problems are these two, the one
  // without lyrics and the broken one.
  EXPECT_EQ(summary.Duplicates, 2U);
  EXPECT_EQ(SummaryLine(summary),
            "8 songs checked: 6 with lyrics, 1 unreadable, 2 duplicates, 4 with problems (0 from "
            "the cache)");
}

// The lyric checks on songs of their own: off the notes, empty syllables, long paragraphs,
// information lines only, bytes undefined in the code page.
TEST_F(LibraryCheckTest, LyricProblemsAreFound) {
  using cantorelle::testing::LibrarySong;
  using cantorelle::testing::PutFile;
  const std::vector<int> tune{60, 62, 64, 65, 67, 69, 71, 72};
  // Clears the fixture's songs so that only the cases below are checked; expected_ no longer
  // describes the folder from here on.
  fs::remove_all(root_);
  struct Case {
    std::string Name;
    cantorelle::testing::Bytes Song;
    std::string Code;
  };
  // One note a beat, two syllables a beat: half the syllables fall between the notes.
  cantorelle::testing::Track halfNotes;
  cantorelle::testing::Track halfLyrics;
  // Notes start at ticks 0, 96 up to 672, syllables at 0, 48 up to 336. Only those at 0, 96, 192
  // and 288 meet a note: four of eight.
  for (int i = 0; i < 8; ++i) {
    halfNotes.NoteOn(0, 0, 60 + i).NoteOff(96, 0, 60 + i);
    halfLyrics.MetaText(i == 0 ? 0 : 48, 0x05, "la ");
  }
  // In the long song "/" starts a line and "\" a paragraph, so six lines stand before the first
  // break. In the last one, byte 0x81 has no character in windows-1252, where 0xE9 is é.
  const std::vector<Case> cases = {
      {"off notes.mid",
       cantorelle::testing::MidiFile({cantorelle::testing::Conductor(),
                                      cantorelle::testing::TrackChunk(halfNotes.End()),
                                      cantorelle::testing::TrackChunk(halfLyrics.End())}),
       kOffNotes},
      {"empty.mid", LibrarySong(tune, {"a", "", " b", " ", "c", "d", "e", "f"}), kEmptySyllables},
      {"long.mid", LibrarySong(tune, {"a", "/b", "/c", "/d", "/e", "/f", "\\g", "/h"}),
       kLongParagraph},
      {"info only.mid", LibrarySong(tune, {}, {"A Title", "Someone"}), kInfoOnly},
      {"undefined.mid", LibrarySong(tune, {"caf\xE9", " \x81", "x", "y", "z", "u", "v", "w"}),
       kUndefinedBytes},
  };
  for (const Case& c : cases) {
    PutFile(root_ / c.Name, c.Song);
  }
  const CheckRun run = Check(2, false);
  ASSERT_EQ(run.Checks.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto it = std::find_if(run.Checks.begin(), run.Checks.end(),
                                 [&](const SongCheck& s) { return Relative(s.Path) == c.Name; });
    ASSERT_NE(it, run.Checks.end());
    // Asks only for the one code, because other problems may stand beside it: four of the songs
    // share one tune.
    EXPECT_TRUE(HasProblem(*it, c.Code)) << ::testing::PrintToString(Codes(*it));
  }
}

TEST_F(LibraryCheckTest, JsonReportReadsBack) {
  const CheckRun run = Check();
  const auto json = ParseJson(CheckReportJson(run));
  ASSERT_TRUE(json.has_value());
  // Comparing the whole list of keys makes an added top-level key fail too.
  ASSERT_EQ((*json).Keys, (std::vector<std::string>{"files", "summary"}));
  const JsonValue& files = (*json)["files"];
  ASSERT_EQ(files.Array.size(), expected_.size());
  std::vector<std::string> paths;
  for (const JsonValue& file : files.Array) {
    const std::string relative = Relative(file["path"].String);
    paths.push_back(file["path"].String);
    SCOPED_TRACE(relative);
    // at() throws for a path that is not in the table, so a stray entry fails the test instead of
    // being compared with an empty expectation.
    const ExpectedCheck& want = expected_.at(relative);
    std::set<std::string> codes;
    for (const JsonValue& problem : file["problems"].Array) {
      codes.insert(problem["code"].String);
      EXPECT_FALSE(problem["message"].String.empty());
    }
    EXPECT_EQ(codes, want.Codes);
    EXPECT_EQ(file["encoding"].String, want.Encoding);
    EXPECT_EQ(file["title"].String, want.Title);
    EXPECT_EQ(file["readable"].Bool, want.Readable);
    EXPECT_EQ(file["size"].Int(), static_cast<int64_t>(fs::file_size(file["path"].String)));
    EXPECT_EQ(file["hash"].String.size(), 16U);
    // Only their presence is checked, as the expected table holds no values for them.
    for (const char* key : {"artist", "tracks", "notes", "lyrics", "on_notes"}) {
      EXPECT_TRUE(file.Has(key)) << key;
    }
  }
  // Plain byte order, with capitals first: Sound.KAR comes before broken.mid.
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
  const JsonValue& summary = (*json)["summary"];
  EXPECT_EQ(summary["songs"].Int(), 8);
  EXPECT_EQ(summary["with_lyrics"].Int(), 6);
  EXPECT_EQ(summary["unreadable"].Int(), 1);
  EXPECT_EQ(summary["duplicates"].Int(), 2);
}

// The CSV, read by Python's csv module and handed back as JSON rows.
TEST_F(LibraryCheckTest, CsvReportReadsBackWithPython) {
  const CheckRun run = Check();
  const fs::path csv = base_ / "report.csv";
  {
    // The stream lives in a block of its own so that it is flushed and closed before Python opens
    // the file.
    std::ofstream out(csv, std::ios::binary);
    out << CheckReportCsv(run);
  }
  // newline='' leaves line breaks inside quoted fields to the csv module. json.dumps escapes
  // everything beyond ASCII, so the Cyrillic title passes through the pipe whatever the locale.
  const std::string script =
      "import csv,json,sys\n"
      "rows=list(csv.DictReader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
      "print(json.dumps(rows))\n";
  const fs::path reader = base_ / "read_csv.py";
  std::ofstream(reader) << script;
  FILE* pipe =
      popen(("/usr/bin/python3 '" + reader.string() + "' '" + csv.string() + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, n);
  }
  // Waits for Python to end; an exception in the script gives a status other than zero.
  ASSERT_EQ(pclose(pipe), 0) << output;
  const auto rows = ParseJson(output);
  ASSERT_TRUE(rows.has_value()) << output;
  ASSERT_EQ(rows->Array.size(), expected_.size());
  for (const JsonValue& row : rows->Array) {
    const std::string relative = Relative(row["path"].String);
    SCOPED_TRACE(relative);
    const ExpectedCheck& want = expected_.at(relative);
    EXPECT_EQ(row["title"].String, want.Title);
    EXPECT_EQ(row["encoding"].String, want.Encoding);
    EXPECT_EQ(row["readable"].String, want.Readable ? "yes" : "no");
    for (const std::string& code : want.Codes) {
      EXPECT_NE(row["problems"].String.find(code + ": "), std::string::npos) << code;
    }
    EXPECT_EQ(row["problems"].String.empty(), want.Codes.empty());
  }
}

TEST_F(LibraryCheckTest, SecondRunComesFromTheCacheAndAChangedFileIsCheckedAgain) {
  const uint64_t before = SongFilesOpened();
  const CheckRun first = Check();
  EXPECT_EQ(SongFilesOpened() - before, expected_.size());
  // The streamed text is evaluated only when the expectation fails, that is when there is a
  // notice, so front() never meets an empty list.
  EXPECT_TRUE(first.Notices.empty()) << first.Notices.front();

  const uint64_t again = SongFilesOpened();
  const CheckRun second = Check();
  EXPECT_EQ(SongFilesOpened() - again, 0U) << "an unchanged library opens no song file";
  // Includes broken.mid: the result of an unreadable file is cached as well.
  EXPECT_EQ(second.FromCache, expected_.size());
  EXPECT_EQ(second.Checks, first.Checks);

  // A song gains lyrics: the same path, another size and time.
  cantorelle::testing::PutFile(
      root_ / "nested" / "no lyrics.mid",
      cantorelle::testing::LibrarySong({55, 57, 59}, {"now", " it", " sings"}));
  const uint64_t third = SongFilesOpened();
  const CheckRun changed = Check();
  // Only the rewritten song is opened; the other seven still come from the cache.
  EXPECT_EQ(SongFilesOpened() - third, 1U);
  const auto it =
      std::find_if(changed.Checks.begin(), changed.Checks.end(),
                   [&](const SongCheck& c) { return Relative(c.Path) == "nested/no lyrics.mid"; });
  ASSERT_NE(it, changed.Checks.end());
  EXPECT_EQ(it->Lyrics, 3);
  EXPECT_FALSE(HasProblem(*it, kNoLyrics));
}

// A cache that is no database at all, and one whose pages past the first are damaged: either is
// built again with a notice, the run's results are those of a run without it, and the rebuilt
// cache serves the next run.
TEST_F(LibraryCheckTest, DamagedCacheIsRebuilt) {
  // Keeping 0 bytes destroys the file's header as well; keeping 4096 leaves the start intact, so
  // the damage lies further in.
  for (const std::size_t kept : {std::size_t{0}, std::size_t{4096}}) {
    SCOPED_TRACE(kept);
    // Without this the second pass would begin with the cache rebuilt by the first.
    fs::remove_all(fs::path(cache_).parent_path());
    const CheckRun first = Check();
    ASSERT_GT(fs::file_size(cache_), kept);
    {
      // Opening for both in and out keeps the existing bytes; out alone would empty the file.
      std::fstream file(cache_, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(static_cast<std::streamoff>(kept));
      // Overwrites everything after the kept part and 4096 bytes more. With a file of 12288 bytes
      // and 4096 kept, 12288 bytes are written, ending at 16384. The size check above keeps the
      // unsigned subtraction from wrapping.
      file << std::string(fs::file_size(cache_) - kept + 4096, '\x5A');
    }
    const uint64_t before = SongFilesOpened();
    const CheckRun damaged = Check();
    EXPECT_EQ(SongFilesOpened() - before, expected_.size());
    ASSERT_FALSE(damaged.Notices.empty());
    EXPECT_NE(damaged.Notices.front().find("built again"), std::string::npos)
        << damaged.Notices.front();
    EXPECT_EQ(damaged.Checks, first.Checks);

    const uint64_t rebuilt = SongFilesOpened();
    const CheckRun after = Check();
    EXPECT_EQ(SongFilesOpened() - rebuilt, 0U) << "the rebuilt cache serves the next run";
    EXPECT_TRUE(after.Notices.empty());
  }
}

TEST_F(LibraryCheckTest, UnusableCacheIsLeftAsideWithANotice) {
  std::ofstream(base_ / "a file") << "x";
  cache_ = (base_ / "a file" / "checks.sqlite").string();  // below a file: never a folder
  const CheckRun run = Check();
  EXPECT_EQ(run.Checks.size(), expected_.size());
  ASSERT_FALSE(run.Notices.empty());
  EXPECT_NE(run.Notices.back().find("every song is checked"), std::string::npos)
      << run.Notices.back();
}

TEST_F(LibraryCheckTest, OneThreadAndEightGiveTheSameReport) {
  // More songs than threads, so that the threads' order varies.
  for (int i = 0; i < 40; ++i) {
    // The pitch pairs repeat only after 60 songs, so all 40 tunes differ. Song 17 goes to many/3
    // with pitches 65, 62 and 66.
    cantorelle::testing::PutFile(
        root_ / ("many/" + std::to_string(i % 7)) / ("song " + std::to_string(i) + ".mid"),
        cantorelle::testing::LibrarySong({60 + i % 12, 62, 64 + i % 5}, {"a", " b", " c"}));
  }
  // The cache is off so that both runs really check the songs; otherwise the second could be
  // answered from the first.
  const std::string one = CheckReportJson(Check(1, false));
  const std::string eight = CheckReportJson(Check(8, false));
  EXPECT_EQ(one, eight);
  EXPECT_EQ(CheckReportCsv(Check(1, false)), CheckReportCsv(Check(8, false)));
}

TEST(SongFilesTest, PathsThatCannotBeReadAreReported) {
  const SongFiles found = FindSongFiles({"/nonexistent/cantorelle/library"});
  EXPECT_TRUE(found.Files.empty());
  // Zero readable paths tells a wrong path from a folder that merely holds no songs.
  EXPECT_EQ(found.ReadablePaths, 0U);
  ASSERT_EQ(found.Failures.size(), 1U);
  EXPECT_NE(found.Failures[0].find("/nonexistent/cantorelle/library"), std::string::npos);
}

TEST(SummaryLineTest, NumbersAreGroupedInThousands) {
  EXPECT_EQ(GroupedNumber(0), "0");
  EXPECT_EQ(GroupedNumber(999), "999");
  // Groups are counted from the right, so the leading one may be shorter: 12 and 431.
  EXPECT_EQ(GroupedNumber(12431), "12,431");
  EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
}

}  // namespace
}  // namespace cantorelle::library
