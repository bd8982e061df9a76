// export: the lyrics of a karaoke file as LRC, ASS and UltraStar files, written by the built
// tool, their times checked against the song's tempo map as computed here.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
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

// The lyrics in order, whatever line they are on.
std::vector<Lyric> AllLyrics() {
  std::vector<Lyric> lyrics;
  for (const auto& line : kLines) {
    lyrics.insert(lyrics.end(), line.begin(), line.end());
  }
  return lyrics;
}

// When the note of the i-th syllable ends, in seconds: the melody note sounding at its step, a
// quarter note (4 steps) where none does, never past the next syllable.
double NoteEnd(std::size_t i) {
  const std::vector<Lyric> lyrics = AllLyrics();
  int end = lyrics[i].Step + 4;
  for (const MelodyNote& m : kMelody) {
    if (m.Step <= lyrics[i].Step && lyrics[i].Step < m.Step + m.Steps) {
      end = m.Step + m.Steps;
    }
  }
  return i + 1 < lyrics.size() ? std::min(Seconds(end), Seconds(lyrics[i + 1].Step)) : Seconds(end);
}

std::string Clock(double seconds) {
  const long cs = std::lround(seconds * 100);
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld.%02ld", cs / 6000, cs / 100 % 60, cs % 100);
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
  ToolRun Export(const std::string& format, const std::string& out, bool force = false) {
    std::vector<std::string> args{"export", "--kar", kar_, out, format};
    if (force) {
      args.push_back("--force");
    }
    return RunTool(args);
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
  std::size_t index = 0;
  for (const auto& line : kLines) {
    std::string text = "[" + Clock(Seconds(line.front().Step)) + "]";
    for (const Lyric& lyric : line) {
      text += "<" + Clock(Seconds(lyric.Step)) + ">" + lyric.Shown;
      ++index;
    }
    // The line ends when its last syllable's note ends.
    expected.push_back(text + "<" + Clock(NoteEnd(index - 1)) + ">");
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

// The subtitles' events as FFmpeg reads them (converted to SubRip): their times in
// centiseconds and their texts without the font tags the conversion adds.
struct ShownText {
  long From = 0;
  long To = 0;
  std::string Text;
  bool operator==(const ShownText&) const = default;
};

std::optional<std::vector<ShownText>> ReadByFfmpeg(const std::string& ass, const std::string& srt) {
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + ass + "' '" + srt + "'";
  if (std::system(command.c_str()) != 0) {
    return std::nullopt;
  }
  std::vector<ShownText> shown;
  const std::vector<std::string> lines = LinesOf(Text(ReadBytes(srt)));
  const std::regex times(R"((\d+):(\d+):(\d+),(\d+) --> (\d+):(\d+):(\d+),(\d+))");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, times)) {
      continue;
    }
    const auto cs = [&m](int at) {
      return ((std::stol(m[at]) * 60 + std::stol(m[at + 1])) * 60 + std::stol(m[at + 2])) * 100 +
             std::stol(m[at + 3]) / 10;
    };
    ShownText text{cs(1), cs(5), ""};
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
      text.Text += std::regex_replace(lines[i], std::regex("<[^>]*>"), "");
    }
    shown.push_back(text);
  }
  return shown;
}

bool HasFfmpeg() {
  return std::system("ffmpeg -version > /dev/null 2>&1") == 0;
}

// Two lines at a time, alternating places: the first two from 1 s before the first syllable
// (here the song's start), the third when the first ends; each until its last syllable's note
// ends. FFmpeg reads every line with its text whole.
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
  // The lines' last syllables end at 1.5 s (" star"), 5 s (" won") and 6 s ("Up").
  const std::vector<std::string> shown = {"0:00:00.00,0:00:01.50,Default,,0,0,200,,",
                                          "0:00:00.00,0:00:05.00,Default,,0,0,80,,",
                                          "0:00:01.50,0:00:06.00,Default,,0,0,200,,"};
  std::size_t index = 0;
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    SCOPED_TRACE(dialogues[i]);
    const auto& line = kLines[i];
    std::string expected = "Dialogue: 0," + shown[i];
    double at = i == 2 ? 1.5 : 0.0;
    // A wait for the first syllable, each syllable filling to its note's end, a rest after it.
    for (const Lyric& lyric : line) {
      const double from = Seconds(lyric.Step);
      if (from > at) {
        expected += "{\\k" + std::to_string(std::lround((from - at) * 100)) + "}";
      }
      const double to = NoteEnd(index++);
      expected += "{\\kf" + std::to_string(std::lround((to - from) * 100)) + "}" + lyric.Shown;
      at = to;
    }
    EXPECT_EQ(dialogues[i], expected);
  }
  if (!HasFfmpeg()) {
    GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  }
  const auto read = ReadByFfmpeg(out, folder_.File("song.srt"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read.value(), (std::vector<ShownText>{
                              {0, 150, "Twinkle star"}, {0, 500, "How I won"}, {150, 600, "Up"}}));
}

// Braces and backslashes in lyrics reach the screen as typed: FFmpeg's reader takes none of
// them for an override block, and what it reads is, with libass's escapes, the typed text.
TEST_F(ExportToolTest, AssBracesAndBackslashesShowAsTyped) {
  if (!HasFfmpeg()) {
    GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg)";
  }
  WriteString(folder_.File("braces.tsv"), "0\t{Twin}\n4\tkle\\N\n8\t [star]\n");
  const std::string kar = folder_.File("braces.kar");
  ASSERT_EQ(RunTool({"write", mid_, kar, "--lyrics", folder_.File("braces.tsv")}).ExitCode, 0);
  const std::string out = folder_.File("braces.ass");
  ASSERT_EQ(RunTool({"export", "--kar", kar, out, "--ass"}).ExitCode, 0);
  const auto read = ReadByFfmpeg(out, folder_.File("braces.srt"));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 1u);
  std::string text = read->front().Text;
  // libass shows "\{" as "{", "\}" as "}", and the word joiner has no width.
  text = std::regex_replace(text, std::regex(R"(\\([{}]))"), "$1");
  text = std::regex_replace(text, std::regex("\xE2\x81\xA0"), "");
  EXPECT_EQ(text, "{Twin}kle\\N [star]");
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
  EXPECT_EQ(header["AUDIO"], "song.wav");
  EXPECT_EQ(header["VERSION"], "1.0.0");
  EXPECT_EQ(Text(ReadBytes(out)).rfind("#VERSION:1.0.0\n", 0), 0u);  // first, no byte-order mark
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
    // The space that begins a word ends the word before it; a line's last syllable ends a word.
    const bool wordEnds =
        i + 1 == notes.size() || lyrics[i + 1].Shown.starts_with(' ') || i == 2 || i == 5;
    std::string text = lyrics[i].Shown;
    text.erase(0, text.find_first_not_of(' '));
    EXPECT_EQ(note.Text, wordEnds ? text + " " : text);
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
      {{"export", "--kar", kar_, out},
       2,
       "expected one of --lrc, --ultrastar, --ass, --mp4 and --cdg"},
      {{"export", "--kar", kar_, out, "--lrc", "--ass"}, 2, "expected one of"},
      {{"export", "--kar", kar_, "--lrc"}, 2, "expected FILE and OUT"},
      {{"export", "--kar", "--import", kar_, out, "--lrc"}, 2, "cannot be given together"},
      {{"export", "--kar", kar_, out, "--lrc", "--track", "1"}, 2, "--track goes with"},
      {{"export", "--kar", kar_, out, "--ultrastar", "--track", "0"}, 2, "from 1 to 15"},
      {{"export", "--kar", kar_, out, "--ultrastar", "--track", "5"}, 1, "no track 5"},
      {{"export", "--kar", kar_, out, "--lrc", "--singer", "1"}, 2, "--singer goes with"},
      {{"export", "--kar", kar_, out, "--ultrastar", "--singer", "9"}, 2, "from 1 to 4"},
      {{"export", "--kar", kar_, out, "--ultrastar", "--singer", "2"},
       1,
       "The song has one singer, not 2."},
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

// A command line cannot ask: an existing export target (the text, or the WAV beside an
// UltraStar text) is refused, naming it, and nothing is written, unless --force is given.
TEST_F(ExportToolTest, AnExistingTargetIsReplacedOnlyWithForce) {
  struct Case {
    const char* Format;
    std::vector<std::string> Existing;  // file names put there before the export
    std::string Named;                  // the one the refusal names
  };
  const std::vector<Case> cases = {
      {"--lrc", {"out.lrc"}, "out.lrc"},
      {"--ass", {"out.ass"}, "out.ass"},
      {"--ultrastar", {"out.txt"}, "out.txt"},
      {"--ultrastar", {"out.wav"}, "out.wav"},
      {"--ultrastar", {"out.txt", "out.wav"}, "out.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Format) + " " + c.Named);
    const std::string extension = std::string(c.Format) == "--ultrastar" ? "txt" : c.Format + 2;
    const std::string out = folder_.File("out." + extension);
    for (const std::string& name : c.Existing) {
      WriteString(folder_.File(name), "mine");
    }
    const ToolRun refused = Export(c.Format, out);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.ErrLines(),
              std::vector<std::string>{"cantorelle-kar: export: " + folder_.File(c.Named) +
                                       " already exists; give --force to replace it, or "
                                       "another name for OUT"});
    for (const std::string& name : c.Existing) {
      EXPECT_EQ(Text(ReadBytes(folder_.File(name))), "mine") << name;
    }
    if (c.Named == "out.wav") {
      EXPECT_FALSE(fs::exists(folder_.File("out.txt")));  // nor the text that would name it
    }

    const ToolRun forced = Export(c.Format, out, true);
    ASSERT_EQ(forced.ExitCode, 0) << forced.Err;
    EXPECT_NE(Text(ReadBytes(out)), "mine");
    if (extension == "txt") {
      const Bytes wav = ReadBytes(folder_.File("out.wav"));
      ASSERT_GE(wav.size(), 44u);
      EXPECT_EQ(Text(Bytes(wav.begin(), wav.begin() + 4)), "RIFF");
    }
    for (const char* name : {"out.lrc", "out.ass", "out.txt", "out.wav"}) {
      fs::remove(folder_.File(name));
    }
  }
  // play --wav keeps to the same rule.
  const std::string wav = folder_.File("played.wav");
  WriteString(wav, "mine");
  const ToolRun play = RunTool({"play", mid_, "--wav", wav});
  EXPECT_EQ(play.ExitCode, 1);
  EXPECT_EQ(play.ErrLines(), std::vector<std::string>{"cantorelle-kar: play: " + wav +
                                                      " already exists; give --force to "
                                                      "replace it"});
  EXPECT_EQ(Text(ReadBytes(wav)), "mine");
  ASSERT_EQ(RunTool({"play", mid_, "--wav", wav, "--force"}).ExitCode, 0);
  EXPECT_EQ(Text(ReadBytes(wav)).substr(0, 4), "RIFF");
}

// A soundfont that is no regular SoundFont 2 file (a pipe must not hang the render) leaves no
// silent WAV: play --wav and the UltraStar export exit 1, name it with the reason and write
// nothing.
TEST_F(ExportToolTest, WithoutALoadableSoundfontNoWavIsWritten) {
  const char* before = std::getenv("CANTORELLE_SOUNDFONT");
  const std::string saved = before != nullptr ? before : "";
  const std::string fifo = folder_.File("pipe.sf2");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteString(folder_.File("junk.sf2"), "junk");
  WriteString(folder_.File("empty.sf2"), "");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {fifo, "it is a pipe, not a regular file"},
      {folder_.File("junk.sf2"), "it is not a SoundFont 2 file"},
      {folder_.File("empty.sf2"), "the file is empty"},
      {folder_.File("none.sf2"), "No such file or directory"},
  };
  const std::vector<std::string> entries = FolderEntries(folder_.Path());
  for (const auto& [soundfont, reason] : cases) {
    SCOPED_TRACE(soundfont);
    ::setenv("CANTORELLE_SOUNDFONT", soundfont.c_str(), 1);
    const std::string named = "cannot load the soundfont " + soundfont + ": " + reason;
    const ToolRun play = RunTool({"play", mid_, "--wav", folder_.File("song.wav")});
    EXPECT_EQ(play.ExitCode, 1);
    EXPECT_NE(play.Err.find(named), std::string::npos) << play.Err;
    const ToolRun run = Export("--ultrastar", folder_.File("song.txt"));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(named), std::string::npos) << run.Err;
    EXPECT_EQ(FolderEntries(folder_.Path()), entries);
  }
  if (before != nullptr) {
    ::setenv("CANTORELLE_SOUNDFONT", saved.c_str(), 1);
  } else {
    ::unsetenv("CANTORELLE_SOUNDFONT");
  }
}

// The export replaces a file atomically: one that was there is replaced whole, through a link
// to the file the link names.
TEST_F(ExportToolTest, AnExportReplacesTheFileThroughALink) {
  const std::string named = folder_.File("named.lrc");
  WriteString(named, "old");
  fs::create_symlink("named.lrc", folder_.File("link.lrc"));
  const ToolRun run = Export("--lrc", folder_.File("link.lrc"), true);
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
  const ToolRun run = Export("--ass", out, true);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"cantorelle-kar: export: cannot write " + out +
                                                     ": No space left on device"});
  EXPECT_EQ(ReadBytes(out), (Bytes{9, 9, 9}));
  EXPECT_EQ(FolderEntries(disk.Folder()), (std::vector<std::string>{".filler", "song.ass"}));
}

}  // namespace
}  // namespace cantorelle::testing
