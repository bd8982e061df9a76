// export: the lyrics of a karaoke file as LRC, ASS and UltraStar files, written by the built
// tool, their times checked against the song's tempo map as computed here.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/tool_runner.h"
#include "tests/support/full_disk.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {
namespace {

namespace fs = std::filesystem;

// Division 96 (a step is 24 ticks): 120 quarter notes a minute up to tick 384 (step 16), then
// 60. Track 1, "Vocal", has notes (step, length in steps, pitch); the song ends on step 32.
struct MelodyNote {
  int Step;
  int Steps;
  int Pitch;
};
const std::vector<MelodyNote> kMelody = {{0, 2, 60},  {4, 4, 62},  {8, 4, 64},
                                         {16, 2, 65}, {20, 2, 67}, {28, 4, 69}};

Bytes ExportSong() {
  const Bytes conductor = TrackChunk(Track().Tempo(0, 500000).Tempo(384, 1000000).End());
  Track vocal;
  vocal.MetaText(0, 0x03, "Vocal");
  int tick = 0;
  for (const MelodyNote& note : kMelody) {
    vocal.NoteOn(static_cast<uint32_t>(note.Step * 24 - tick), 0, note.Pitch);
    vocal.NoteOff(static_cast<uint32_t>(note.Steps * 24), 0, note.Pitch);
    tick = (note.Step + note.Steps) * 24;
  }
  return MidiFile({conductor, TrackChunk(vocal.End())});
}

// The lyrics: three lines, the third a new paragraph; step 24 has no melody note sounding.
struct Lyric {
  int Step;
  std::string Text;   // as stored, with its markers
  std::string Shown;  // as the exports show it
};
const std::vector<std::vector<Lyric>> kLines = {
    {{0, "Twin", "Twin"}, {4, "kle", "kle"}, {8, " star", " star"}},
    {{16, "/How", "How"}, {20, " I", " I"}, {24, " won", " won"}},
    {{28, "\\Up", "Up"}},
};

// The time of a step from the tempo map: 1/8 s a step before step 16, 1/4 s after it.
double Seconds(int step) {
  return step < 16 ? step * 0.125 : 2.0 + (step - 16) * 0.25;
}
constexpr double kSongSeconds = 2.0 + 16 * 0.25;

std::string Clock(double seconds) {
  const long cs = std::lround(seconds * 100);
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld.%02ld", cs / 6000, cs / 100 % 60, cs % 100);
  return text;
}

std::string HoursClock(double seconds) {
  const long cs = std::lround(seconds * 100);
  char text[64];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld.%02ld", cs / 360000, cs / 6000 % 60,
                cs / 100 % 60, cs % 100);
  return text;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

std::string Text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class ExportToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(mid_, ExportSong());
    std::string tsv;
    for (const auto& line : kLines) {
      for (const Lyric& lyric : line) {
        tsv += std::to_string(lyric.Step) + "\t" + lyric.Text + "\n";
      }
    }
    WriteString(folder_.File("lyrics.tsv"), tsv);
    const ToolRun run = RunTool({"write", mid_, kar_, "--lyrics", folder_.File("lyrics.tsv"),
                                 "--song-info", "Little Star", "--song-info", "Trad"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
  }
  ToolRun Export(const std::string& format, const std::string& out) {
    return RunTool({"export", "--kar", kar_, out, format});
  }
  TempFolder folder_;
  const std::string mid_ = folder_.File("song.mid");
  const std::string kar_ = folder_.File("song.kar");
};

TEST_F(ExportToolTest, LrcHasEveryLineAndSyllableAtItsTime) {
  const std::string out = folder_.File("song.lrc");
  const ToolRun run = Export("--lrc", out);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  std::vector<std::string> expected = {"[ti:Little Star]", "[ar:Trad]"};
  for (const auto& line : kLines) {
    std::string text = "[" + Clock(Seconds(line.front().Step)) + "]";
    for (const Lyric& lyric : line) {
      text += "<" + Clock(Seconds(lyric.Step)) + ">" + lyric.Shown;
    }
    expected.push_back(text);
  }
  std::vector<std::string> written;
  for (const std::string& line : LinesOf(Text(ReadBytes(out)))) {
    if (!line.empty()) {
      written.push_back(line);
    }
  }
  EXPECT_EQ(written, expected);
}

// Through the import of other tools' files the karaoke file gives the same lyrics at the same
// times; the UltraStar WAV is rendered from the bytes the import built.
TEST_F(ExportToolTest, AnImportedSongExportsAsTheLoadedOneDoes) {
  const std::string loaded = folder_.File("loaded.lrc");
  const std::string imported = folder_.File("imported.lrc");
  ASSERT_EQ(Export("--lrc", loaded).ExitCode, 0);
  const ToolRun run = RunTool({"export", "--import", kar_, imported, "--lrc"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(Text(ReadBytes(imported)), Text(ReadBytes(loaded)));
  const std::string text = folder_.File("imported.txt");
  const ToolRun ultrastar = RunTool({"export", "--import", kar_, text, "--ultrastar"});
  ASSERT_EQ(ultrastar.ExitCode, 0) << ultrastar.Err;
  EXPECT_GT(ReadBytes(folder_.File("imported.wav")).size(), 44u);
}

TEST_F(ExportToolTest, AssHasADialogueLineForEachLineWithItsSyllablesTimed) {
  const std::string out = folder_.File("song.ass");
  const ToolRun run = Export("--ass", out);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::vector<std::string> dialogues;
  for (const std::string& line : LinesOf(Text(ReadBytes(out)))) {
    if (line.rfind("Dialogue:", 0) == 0) {
      dialogues.push_back(line);
    }
  }
  ASSERT_EQ(dialogues.size(), kLines.size());
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    SCOPED_TRACE(dialogues[i]);
    const auto& line = kLines[i];
    const std::string start = HoursClock(Seconds(line.front().Step));
    EXPECT_EQ(dialogues[i].rfind("Dialogue: 0," + start + ",", 0), 0u);
    if (i + 1 < kLines.size()) {
      // Shown until the next line starts, which is within 10 s of the line's last syllable.
      const std::string end = HoursClock(Seconds(kLines[i + 1].front().Step));
      EXPECT_NE(dialogues[i].find("," + start + "," + end + ","), std::string::npos);
    }
    // Each syllable but the last fills up to the next one.
    std::string karaoke;
    for (std::size_t s = 0; s < line.size(); ++s) {
      if (s + 1 < line.size()) {
        const long cs = std::lround((Seconds(line[s + 1].Step) - Seconds(line[s].Step)) * 100);
        karaoke += "{\\k" + std::to_string(cs) + "}" + line[s].Shown;
      } else {
        karaoke += "{\\k";
      }
    }
    EXPECT_NE(dialogues[i].find(",," + karaoke), std::string::npos) << karaoke;
    EXPECT_NE(dialogues[i].find("}" + line.back().Shown), std::string::npos);
  }
}

// The UltraStar text read back: its header, and every note at its time within half a beat.
struct UltraStarNote {
  char Kind;
  long Start;
  long Length;
  int Pitch;
  std::string Text;
};

TEST_F(ExportToolTest, UltraStarPlacesEveryNoteAtItsTimeWithTheMelodysPitch) {
  const std::string out = folder_.File("song.txt");
  const ToolRun run = Export("--ultrastar", out);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::map<std::string, std::string> header;
  std::vector<UltraStarNote> notes;
  std::vector<long> breaks;
  bool ended = false;
  for (const std::string& line : LinesOf(Text(ReadBytes(out)))) {
    ASSERT_FALSE(ended) << "a line after E: " << line;
    if (line.empty()) {
      continue;
    }
    if (line[0] == '#') {
      const auto colon = line.find(':');
      header[line.substr(1, colon - 1)] = line.substr(colon + 1);
    } else if (line[0] == ':' || line[0] == 'F') {
      UltraStarNote note{line[0], 0, 0, 0, ""};
      std::istringstream fields(line.substr(2));
      fields >> note.Start >> note.Length >> note.Pitch;
      fields.get();  // the one space before the text
      std::getline(fields, note.Text);
      notes.push_back(note);
    } else if (line[0] == '-') {
      breaks.push_back(std::stol(line.substr(2)));
    } else {
      ASSERT_EQ(line, "E");
      ended = true;
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(header["TITLE"], "Little Star");
  EXPECT_EQ(header["ARTIST"], "Trad");
  EXPECT_EQ(header["MP3"], "song.wav");
  const double bpm = std::stod(header["BPM"]);
  const double gap = std::stod(header["GAP"]) / 1000;
  ASSERT_GT(bpm, 0);
  const double beat = 15 / bpm;
  std::vector<Lyric> lyrics;
  for (const auto& line : kLines) {
    lyrics.insert(lyrics.end(), line.begin(), line.end());
  }
  ASSERT_EQ(notes.size(), lyrics.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(lyrics[i].Shown);
    const UltraStarNote& note = notes[i];
    EXPECT_EQ(note.Text, lyrics[i].Shown);
    EXPECT_LE(std::abs(gap + note.Start * beat - Seconds(lyrics[i].Step)), beat / 2 + 1e-9);
    const MelodyNote* sounding = nullptr;
    for (const MelodyNote& m : kMelody) {
      if (m.Step <= lyrics[i].Step && lyrics[i].Step < m.Step + m.Steps) {
        sounding = &m;
      }
    }
    EXPECT_GE(note.Length, 1);
    if (sounding == nullptr) {
      EXPECT_EQ(note.Kind, 'F');
      continue;
    }
    EXPECT_EQ(note.Kind, ':');
    EXPECT_EQ(note.Pitch, sounding->Pitch - 60);
    // To the end of the note or the next syllable, whichever is first.
    double end = Seconds(sounding->Step + sounding->Steps);
    if (i + 1 < lyrics.size()) {
      end = std::min(end, Seconds(lyrics[i + 1].Step));
    }
    EXPECT_LE(std::abs(gap + (note.Start + note.Length) * beat - end), beat + 1e-9);
  }
  // A break before the first syllable of the second and the third line.
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_LE(breaks[0], notes[3].Start);
  EXPECT_GT(breaks[0], notes[2].Start);
  EXPECT_LE(breaks[1], notes[6].Start);
  EXPECT_GT(breaks[1], notes[5].Start);

  // The song's audio beside it, as long as the song.
  const Bytes wav = ReadBytes(folder_.File("song.wav"));
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(Text(Bytes(wav.begin(), wav.begin() + 4)), "RIFF");
  const double frames = static_cast<double>(wav.size() - 44) / 4;
  EXPECT_NEAR(frames / 44100, kSongSeconds, 0.01);
}

TEST_F(ExportToolTest, NoLyricsNoFile) {
  // Loaded as Load MID File loads it, the song has no lyrics.
  for (const std::string format : {"--lrc", "--ass", "--ultrastar"}) {
    SCOPED_TRACE(format);
    const std::string out = folder_.File("out.txt");
    const ToolRun run = RunTool({"export", mid_, out, format});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"cantorelle-kar: export: " + mid_ +
                                                       ": The song has no lyrics to export."});
    EXPECT_EQ(FolderEntries(folder_.Path()),
              (std::vector<std::string>{"lyrics.tsv", "song.kar", "song.mid"}));
  }
}

TEST_F(ExportToolTest, WhatCannotBeExportedIsRefusedAndNothingWritten) {
  struct Case {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Message;
  };
  const std::string out = folder_.File("out.lrc");
  std::vector<Case> cases = {
      {{"export", "--kar", kar_, out}, 2, "expected one of --lrc, --ultrastar, --ass and --mp4"},
      {{"export", "--kar", kar_, out, "--lrc", "--ass"}, 2, "expected one of"},
      {{"export", "--kar", kar_, "--lrc"}, 2, "expected FILE and OUT"},
      {{"export", "--kar", "--import", kar_, out, "--lrc"}, 2, "cannot be given together"},
      {{"export", "--kar", kar_, out, "--lrc", "--track", "1"}, 2, "--track goes with"},
      {{"export", "--kar", kar_, out, "--ultrastar", "--track", "0"}, 2, "from 1 to 15"},
      {{"export", "--kar", kar_, out, "--ultrastar", "--track", "5"}, 1, "no track 5"},
      {{"export", "--kar", kar_, kar_, "--lrc"}, 1, "is the song itself"},
      {{"export", "--kar", kar_, folder_.File("song.wav"), "--ultrastar"},
       1,
       "the name of the song's WAV file"},
      {{"export", "--kar", folder_.File("none.kar"), out, "--ass"}, 1, "cannot read"},
      {{"export", mid_, out, "--ass", "--kar"}, 1, "An error has occured while loading"},
  };
  const Bytes kar = ReadBytes(kar_);
  // The WAV cannot be written: the song text that would name it is not written either.
  const std::string noFolder = folder_.File("no/such/song.txt");
  cases.push_back({{"export", "--kar", kar_, noFolder, "--ultrastar"},
                   1,
                   "play: cannot write " + folder_.File("no/such/song.wav")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    const ToolRun run = RunTool(c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(FolderEntries(folder_.Path()),
              (std::vector<std::string>{"lyrics.tsv", "song.kar", "song.mid"}));
  }
  EXPECT_EQ(ReadBytes(kar_), kar);
}

// The export replaces a file atomically: one that was there is replaced whole, through a link
// to the file the link names.
TEST_F(ExportToolTest, AnExportReplacesTheFileThroughALink) {
  const std::string named = folder_.File("named.lrc");
  WriteString(named, "old");
  fs::create_symlink("named.lrc", folder_.File("link.lrc"));
  const ToolRun run = Export("--lrc", folder_.File("link.lrc"));
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(fs::is_symlink(folder_.File("link.lrc")));
  EXPECT_EQ(Text(ReadBytes(named)).rfind("[ti:Little Star]", 0), 0u);
}

// On a really full file system the export says why and the old file stays whole.
TEST_F(ExportToolTest, AnExportOnAFullDiskKeepsTheOldFile) {
  FullDisk disk;
  if (const std::string reason = disk.Mount(); !reason.empty()) {
    GTEST_SKIP() << reason;
  }
  const std::string out = disk.File("song.ass");
  WriteBytes(out, {9, 9, 9});
  ASSERT_TRUE(disk.Fill());
  const ToolRun run = Export("--ass", out);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"cantorelle-kar: export: cannot write " + out +
                                                     ": No space left on device"});
  EXPECT_EQ(ReadBytes(out), (Bytes{9, 9, 9}));
  EXPECT_EQ(FolderEntries(disk.Folder()), (std::vector<std::string>{".filler", "song.ass"}));
}

}  // namespace
}  // namespace cantorelle::testing
