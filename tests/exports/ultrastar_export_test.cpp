#include "exports/ultrastar_export.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/exports/export_song.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

// An UltraStar song text read back: its tags, its notes and its line breaks, as a singing game
// reads them. A note's time is GAP + START beats, a beat lasting 15 / BPM seconds (BPM is a
// quarter of the beats a minute).
struct UltraStarNote {
  char Type = 0;
  long Start = 0;
  long Length = 0;
  int Pitch = 0;
  std::string Text;
};

struct UltraStarSong {
  std::map<std::string, std::string> Tags;
  std::vector<UltraStarNote> Notes;
  std::vector<long> Breaks;
  std::vector<std::size_t> BreakBefore;  // index of the note each break comes before
  bool Ended = false;
  std::vector<std::string> Errors;

  double BeatSeconds() const { return 15.0 / std::stod(Tags.at("BPM")); }
  double Seconds(double beat) const {
    return std::stod(Tags.at("GAP")) / 1000 + beat * BeatSeconds();
  }
};

UltraStarSong ParseUltraStar(const std::string& text) {
  UltraStarSong song;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (song.Ended) {
      song.Errors.push_back("text after E: " + line);
    } else if (line.starts_with("#")) {
      const auto colon = line.find(':');
      song.Tags[line.substr(1, colon - 1)] = line.substr(colon + 1);
    } else if (line == "E") {
      song.Ended = true;
    } else if (line.starts_with("- ")) {
      song.Breaks.push_back(std::stol(line.substr(2)));
      song.BreakBefore.push_back(song.Notes.size());
    } else if (line.size() > 2 && (line[0] == ':' || line[0] == 'F') && line[1] == ' ') {
      UltraStarNote note;
      note.Type = line[0];
      std::istringstream fields(line.substr(2));
      fields >> note.Start >> note.Length >> note.Pitch;
      if (!fields || fields.get() != ' ') {
        song.Errors.push_back("bad note line: " + line);
      }
      std::getline(fields, note.Text);
      song.Notes.push_back(note);
    } else {
      song.Errors.push_back("unknown line: " + line);
    }
  }
  return song;
}

UltraStarSong Exported(const Song& song, const TempoMap& tempo, int melodyTrack = 2) {
  Result<std::string> text = exports::ExportUltraStar(song, tempo, melodyTrack, "Little Star.wav");
  EXPECT_TRUE(text.Ok()) << text.Message();
  UltraStarSong parsed = ParseUltraStar(text.Ok() ? text.Value() : "");
  EXPECT_TRUE(parsed.Errors.empty()) << parsed.Errors.front();
  EXPECT_TRUE(parsed.Ended);
  return parsed;
}

TEST(UltraStarExportTest, TagsNameTheSongAndTheAudio) {
  Result<std::string> text =
      exports::ExportUltraStar(ExportSong(), ExportTempo(), 2, "Little Star.wav");
  ASSERT_TRUE(text.Ok());
  // Version first, UTF-8 without a byte-order mark.
  EXPECT_EQ(text->rfind("#VERSION:1.0.0\n", 0), 0u) << text->substr(0, 40);
  UltraStarSong song = ParseUltraStar(text.Value());
  EXPECT_EQ(song.Tags["TITLE"], "Little Star");
  EXPECT_EQ(song.Tags["ARTIST"], "Anon");
  EXPECT_EQ(song.Tags["MP3"], "Little Star.wav");
  EXPECT_EQ(song.Tags["AUDIO"], "Little Star.wav");
  // Never empty: the file's name for the title, "Unknown" for the artist.
  struct Case {
    std::array<std::string, 3> Info;
    std::string SourcePath;
    std::string SavePath;
    std::string Title;
    std::string Artist;
  };
  const std::vector<Case> cases = {
      {{"", "", ""}, "/songs/Twinkle.mid", "", "Twinkle", "Unknown"},
      {{"", "Anon", ""}, "/songs/Twinkle.mid", "/songs/My Star.kar", "My Star", "Anon"},
      {{"Star", "", ""}, "/songs/Twinkle.mid", "", "Star", "Unknown"},
      {{"", "", ""}, "", "", "Unknown", "Unknown"},
  };
  for (const Case& c : cases) {
    Song untitled = ExportSong(c.Info);
    untitled.SourcePath = c.SourcePath;
    untitled.SavePath = c.SavePath;
    UltraStarSong exported = Exported(untitled, ExportTempo());
    EXPECT_EQ(exported.Tags["TITLE"], c.Title) << c.SourcePath;
    EXPECT_EQ(exported.Tags["ARTIST"], c.Artist) << c.SourcePath;
  }
}

// A space follows each word's last syllable (a line's last one too), none begins a syllable:
// players join a line's syllables as written.
TEST(UltraStarExportTest, EachWordEndsWithASpace) {
  Song song = ExportSong();
  song.Lyrics.Text.assign(21, "");
  const std::vector<std::pair<int, std::string>> texts = {
      {0, "\\Twin"}, {2, "kle"}, {4, " lit"}, {6, "tle  "}, {8, " star"}, {12, "/up"}, {14, " a"}};
  for (const auto& [step, text] : texts) {
    song.Lyrics.Text[static_cast<std::size_t>(step)] = text;
  }
  UltraStarSong exported = Exported(song, ExportTempo());
  std::vector<std::string> shown;
  for (const UltraStarNote& note : exported.Notes) {
    shown.push_back(note.Text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Twin", "kle ", "lit", "tle ", "star ", "up ", "a "}));
}

TEST(UltraStarExportTest, WithTempoChangesEveryNoteLiesWithinHalfABeatOfItsTime) {
  UltraStarSong song = Exported(ExportSong(), ExportTempo());
  const auto& expected = ExpectedSyllables();
  ASSERT_EQ(song.Notes.size(), expected.size());
  const double beat = song.BeatSeconds();
  // The fastest tempo of the song (120) gives a beat of a sixteenth there: 0.125 s.
  EXPECT_DOUBLE_EQ(beat, 0.125);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const UltraStarNote& note = song.Notes[i];
    const ExpectedSyllable& want = expected[i];
    SCOPED_TRACE("syllable at step " + std::to_string(want.Step));
    EXPECT_LE(std::abs(song.Seconds(double(note.Start)) - ExpectedSeconds(want.Step)),
              beat / 2 + 1e-9);
    // A line's last syllable ends its word: steps 12, 26, 32 and 400 get a space.
    const bool lineEnds = i + 1 == expected.size() || want.Step == 6 || want.Step == 12 ||
                          want.Step == 26 || want.Step == 32;
    const std::string shown = want.Shown;
    EXPECT_EQ(note.Text, lineEnds && !shown.ends_with(' ') ? shown + " " : shown);
    EXPECT_EQ(note.Type, want.Pitch < 0 ? 'F' : ':');
    if (want.Pitch >= 0) {
      EXPECT_EQ(note.Pitch, want.Pitch - 60);
    }
    // The note runs to the end of its melody note or to the next syllable, whichever is first.
    // A syllable without a note is sung for a quarter note at most.
    const int nextStep = i + 1 < expected.size() ? expected[i + 1].Step : 1 << 20;
    const int endStep = std::min(want.Pitch < 0 ? want.Step + 4 : want.NoteEndStep, nextStep);
    EXPECT_GE(note.Length, 1);
    EXPECT_LE(std::abs(song.Seconds(double(note.Start + note.Length)) - ExpectedSeconds(endStep)),
              beat / 2 + 1e-9);
    if (i > 0) {
      EXPECT_GE(note.Start, song.Notes[i - 1].Start + song.Notes[i - 1].Length);
    }
  }
}

TEST(UltraStarExportTest, LineBreaksComeBeforeEachLineAfterTheFirst) {
  UltraStarSong song = Exported(ExportSong(), ExportTempo());
  // Lines begin with the syllables at steps 8, 20 (a paragraph), 32 and 400.
  ASSERT_EQ(song.BreakBefore, (std::vector<std::size_t>{4, 7, 11, 12}));
  for (std::size_t b = 0; b < song.Breaks.size(); ++b) {
    const UltraStarNote& before = song.Notes[song.BreakBefore[b] - 1];
    const UltraStarNote& after = song.Notes[song.BreakBefore[b]];
    EXPECT_GE(song.Breaks[b], before.Start + before.Length);
    EXPECT_LE(song.Breaks[b], after.Start);
  }
}

TEST(UltraStarExportTest, WithOneTempoABeatIsAStepAndBpmTheTempo) {
  Song song = ExportSong();
  struct Case {
    uint32_t micros;
    const char* bpm;
  };
  for (const Case& c : {Case{500000, "120"}, Case{600000, "100"}, Case{461538, "130"}}) {
    // 461538 us a quarter is 130.0001 quarters a minute: written with two decimals at most.
    UltraStarSong exported = Exported(song, TempoMap(96, {{0, c.micros, 0}}));
    EXPECT_EQ(exported.Tags["BPM"], c.bpm);
    EXPECT_EQ(exported.Tags["GAP"], "0");
    const auto& expected = ExpectedSyllables();
    ASSERT_EQ(exported.Notes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(exported.Notes[i].Start, expected[i].Step) << c.bpm << " bpm, note " << i;
    }
  }
}

TEST(UltraStarExportTest, SyllablesThatWouldShareABeatGetAFinerBeat) {
  // With Division 5 steps 0 to 4 lie at ticks 0, 1, 2, 3 and 5: at a beat of a sixteenth of
  // the fastest tempo (1.25 ticks) steps 2 and 3 would both round to beat 2.
  Song song = ExportSong();
  song.Division = 5;
  song.Lyrics.Text = {"\\a", "b", "c", "d", "e", "", "", "", "", ""};
  const TempoMap tempo(5, {{0, 500000, 0}, {8, 1000000, 0}});
  UltraStarSong exported = Exported(song, tempo, 0);
  EXPECT_EQ(exported.Tags["BPM"], "240");
  ASSERT_EQ(exported.Notes.size(), 5u);
  for (std::size_t i = 0; i < exported.Notes.size(); ++i) {
    const double seconds = tempo.SecondsAtStep(static_cast<int32_t>(i));
    EXPECT_LE(std::abs(exported.Seconds(double(exported.Notes[i].Start)) - seconds),
              exported.BeatSeconds() / 2 + 1e-9);
    if (i > 0) {
      EXPECT_GT(exported.Notes[i].Start, exported.Notes[i - 1].Start);
    }
  }
}

TEST(UltraStarExportTest, GapIsTheFirstSyllablesTime) {
  Song song = ExportSong();
  song.Lyrics.Text[0] = "";
  song.Lyrics.Text[2] = "\\kle ";
  UltraStarSong exported = Exported(song, TempoMap(96));
  EXPECT_EQ(exported.Tags["GAP"], "250");
  ASSERT_FALSE(exported.Notes.empty());
  EXPECT_EQ(exported.Notes[0].Start, 0);
  EXPECT_EQ(exported.Notes[1].Start, 2);
}

TEST(UltraStarExportTest, WithoutAMelodyTrackEveryNoteIsFreestyle) {
  UltraStarSong song = Exported(ExportSong(), ExportTempo(), 0);
  ASSERT_FALSE(song.Notes.empty());
  for (const UltraStarNote& note : song.Notes) {
    EXPECT_EQ(note.Type, 'F');
  }
  // The bass of track 1 holds under every syllable of its first eight quarters.
  UltraStarSong bass = Exported(ExportSong(), ExportTempo(), 1);
  EXPECT_EQ(bass.Notes[6].Type, ':');
  EXPECT_EQ(bass.Notes[6].Pitch, 36 - 60);
  EXPECT_EQ(bass.Notes[11].Type, 'F');
}

TEST(UltraStarExportTest, MissingTrackOrLyricsIsAnError) {
  Result<std::string> noTrack = exports::ExportUltraStar(ExportSong(), ExportTempo(), 3, "a.wav");
  EXPECT_FALSE(noTrack.Ok());
  EXPECT_EQ(noTrack.Message(), "The song has no track 3 to take the melody from.");
  Song silent = ExportSong();
  silent.Lyrics.Text.assign(5, "");
  Result<std::string> noLyrics = exports::ExportUltraStar(silent, ExportTempo(), 2, "a.wav");
  EXPECT_FALSE(noLyrics.Ok());
  EXPECT_EQ(noLyrics.Message(), "The song has no lyrics to export.");
}

}  // namespace
}  // namespace cantorelle
