// Duets made elsewhere: lyrics in tracks of their own opening as singers, and UltraStar texts
// (solo and duet) put onto a MIDI song by their beats.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kar/kar_writer.h"
#include "model/singers.h"
#include "songimport/song_import.h"
#include "songimport/ultrastar_import.h"
#include "tests/songimport/import_fixtures.h"
#include "tests/support/smf_chunks.h"

namespace cantorelle::songimport {
namespace {

using namespace cantorelle::songimport::testing;  // NOLINT(google-build-using-namespace)

Lyrics LaneLyrics(const Song& song, int32_t singer) {
  Lyrics lyrics;
  const auto& grid = LaneOf(song, singer).Text;
  for (std::size_t step = 0; step < grid.size(); ++step) {
    if (!grid[step].empty()) {
      lyrics.emplace_back(static_cast<int32_t>(step), grid[step]);
    }
  }
  return lyrics;
}

// The meta events of one type in the file's bytes, counted chunk by chunk: a reader of the
// test's own, apart from the import's.
int CountMeta(const Bytes& file, uint8_t type) {
  int count = 0;
  for (const std::span<const uint8_t> chunk : ChunkBodies(file)) {
    for (std::size_t i = 0; i + 1 < chunk.size(); ++i) {
      count += chunk[i] == 0xFF && chunk[i + 1] == type ? 1 : 0;
    }
  }
  return count;
}

// A track of quarter notes at division 96 on a channel, named, with lyrics of one event type
// at some of its notes: texts[i] on note i (empty: none).
Bytes SungTrack(std::string_view name, int channel, int pitch,
                const std::vector<std::string>& texts, int type = 0x05) {
  Track track;
  track.MetaText(0, 0x03, name);
  for (const std::string& text : texts) {
    if (!text.empty()) {
      track.MetaText(0, type, text);
    }
    track.NoteOn(0, channel, pitch).NoteOff(96, channel, pitch);
  }
  return TrackChunk(track.End());
}

const std::vector<std::string> kAnn = {"\\Hel", "lo", "", "", "/my", " friend", "", "", "", ""};
const std::vector<std::string> kBob = {"", "", "\\Hey", " you", "", "", "/how", " are", " you", ""};

TEST(DuetImport, LyricsInTracksOfTheirOwnOpenAsSingers) {
  const Bytes file =
      MidiFile({Conductor(), SungTrack("Ann", 0, 64, kAnn), SungTrack("Bob", 1, 57, kBob)});
  ImportedSong song = Import(file);
  ASSERT_EQ(SingerCount(song.Loaded), 2);
  EXPECT_EQ(song.Loaded.Singers[0].Name, "Ann");
  EXPECT_EQ(song.Loaded.Singers[1].Name, "Bob");
  // Division 96: a quarter note is four steps.
  EXPECT_EQ(LaneLyrics(song.Loaded, 0),
            (Lyrics{{0, "\\Hel"}, {4, "lo"}, {16, "/my"}, {20, " friend"}}));
  EXPECT_EQ(LaneLyrics(song.Loaded, 1),
            (Lyrics{{8, "\\Hey"}, {12, " you"}, {24, "/how"}, {28, " are"}, {32, " you"}}));
  EXPECT_EQ(CountMeta(song.Loaded.SourceBytes, 0x05), 0) << "the singers' events left the tracks";
  EXPECT_TRUE(std::any_of(song.Remarks.begin(), song.Remarks.end(), [](const std::string& r) {
    return r.find("2 singers") != std::string::npos;
  }));

  // The user's other choice: one lane of both singers' lyrics merged.
  ImportAsSingers(song, false);
  EXPECT_EQ(SingerCount(song.Loaded), 1);
  EXPECT_EQ(LyricsOf(song).size(), 9u);
  EXPECT_EQ(LyricsOf(song)[2], (std::pair<int32_t, std::string>{8, "\\Hey"}));
  ImportAsSingers(song, true);
  EXPECT_EQ(SingerCount(song.Loaded), 2);
}

TEST(DuetImport, RepeatsAndMergesAreNoSingers) {
  // A karaoke file's Words track beside the same syllables as lyric events: one singer.
  {
    const Bytes file = MidiFile({Conductor(), SungTrack("Words", 0, 64, kAnn, 0x01),
                                 SungTrack("Lyrics", 1, 57, kAnn, 0x05)});
    const ImportedSong song = Import(file);
    EXPECT_EQ(SingerCount(song.Loaded), 1);
    EXPECT_EQ(LyricsOf(song).size(), 4u);
  }
  // A Words track of both singers merged beside each singer's own track: the singers, named by
  // their tracks ("Singer 2: Bob"), and the merge gone from the tracks with them.
  {
    std::vector<std::string> merged(kAnn.size());
    for (std::size_t i = 0; i < kAnn.size(); ++i) {
      merged[i] = kAnn[i].empty() ? kBob[i] : kAnn[i];
    }
    const Bytes file = MidiFile({Conductor(), SungTrack("Words", 2, 70, merged, 0x01),
                                 SungTrack("Singer 1: Ann", 0, 64, kAnn, 0x01),
                                 SungTrack("Singer 2: Bob", 1, 57, kBob, 0x01)});
    const ImportedSong song = Import(file);
    ASSERT_EQ(SingerCount(song.Loaded), 2);
    EXPECT_EQ(song.Loaded.Singers[0].Name, "Ann");
    EXPECT_EQ(song.Loaded.Singers[1].Name, "Bob");
    EXPECT_EQ(LaneLyrics(song.Loaded, 1).size(), 5u);
    EXPECT_EQ(CountMeta(song.Loaded.SourceBytes, 0x01), 0);
  }
  // One verse sung again, a track holding part of another's syllables: one singer.
  {
    std::vector<std::string> part(kAnn.size());
    part[0] = kAnn[0];
    part[4] = kAnn[4];
    part[5] = kAnn[5];
    const Bytes file =
        MidiFile({Conductor(), SungTrack("A", 0, 64, kAnn), SungTrack("B", 1, 57, part)});
    EXPECT_EQ(SingerCount(Import(file).Loaded), 1);
  }
}

// A duet this editor saved, imported as another tool's file would be: its singers come back
// with their names, colours and melody tracks from their tracks, and the merged Words track is
// no singer.
TEST(DuetImport, ADuetThisEditorSavedComesBackWithItsSingers) {
  ImportedSong source =
      Import(MidiFile({Conductor(), SungTrack("Low", 0, 64, std::vector<std::string>(10)),
                       SungTrack("High", 1, 57, std::vector<std::string>(10))}));
  Song& song = source.Loaded;
  SetSingerCount(song, 2);
  song.Singers[0] = SingerPart{"Ann", 0x000000, 2};
  song.Singers[1] = SingerPart{"Bob", 0x112233, 1};
  for (std::size_t i = 0; i < kAnn.size(); ++i) {
    LaneOf(song, 0).Text[i * 4] = kAnn[i];
    LaneOf(song, 1).Text[i * 4] = kBob[i];
  }
  LaneOf(song, 1).Text[0] = "\\Hel";  // both sing the first syllable
  const auto saved = SaveKarFile(SaveInputOf(song));
  ASSERT_TRUE(saved.Ok()) << saved.Message();

  const ImportedSong back = Import(saved->Bytes);
  ASSERT_EQ(SingerCount(back.Loaded), 2);
  EXPECT_EQ(back.Loaded.Singers[0], song.Singers[0]) << "black is a colour too";
  EXPECT_EQ(back.Loaded.Singers[1], song.Singers[1]);
  EXPECT_EQ(LaneLyrics(back.Loaded, 0), LaneLyrics(song, 0));
  EXPECT_EQ(LaneLyrics(back.Loaded, 1), LaneLyrics(song, 1));
  EXPECT_EQ(CountMeta(back.Loaded.SourceBytes, 0x01), 0) << "no singer's text stays in a track";
}

// The song for the UltraStar texts: at 120 quarter notes a minute (no tempo event) a step lasts
// 0.125 s, one beat of #BPM:120. Track 1 sings on steps 0, 4, 8, ..., track 2 on 2, 6, 10, ...
ImportedSong TwoVoices() {
  Track low;
  low.NoteOn(0, 0, 64);
  Track high;
  high.NoteOn(48, 1, 69);
  for (int i = 0; i < 16; ++i) {
    low.NoteOff(96, 0, 64).NoteOn(0, 0, 64);
    high.NoteOff(96, 1, 69).NoteOn(0, 1, 69);
  }
  low.NoteOff(96, 0, 64);
  high.NoteOff(96, 1, 69);
  return Import(MidiFile({Conductor(), TrackChunk(low.End()), TrackChunk(high.End())}));
}

Bytes Text(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

TEST(UltraStarImport, ADuetsPartsGoOntoTheirSingersLanesByTheirBeats) {
  ImportedSong song = TwoVoices();
  const std::string duet =
      "\xEF\xBB\xBF#TITLE:Two Voices\n#ARTIST:Pair\n#BPM:120\n#GAP:0\n#P1:Ann\n#P2:Bob\r\n"
      "P1\n: 0 2 4 Hel\n: 4 2 4 lo \n: 8 2 5 ~\n- 10\n: 12 2 4 world \n"
      "P2\n: 2 2 9 Hey \n: 6 1 9 you\n- 8\n: 10 2 9 there \n"
      "P3\n: 16 2 4 to\n: 20 2 4 ge\n: 24 2 4 ther \n: 500 2 4 late\nE\nignored";
  const auto remarks = ImportSongText(song, Text(duet), "duet.txt");
  ASSERT_TRUE(remarks.Ok()) << remarks.Message();
  const Song& loaded = song.Loaded;
  ASSERT_EQ(SingerCount(loaded), 2);
  EXPECT_EQ(loaded.Singers[0].Name, "Ann");
  EXPECT_EQ(loaded.Singers[1].Name, "Bob");
  EXPECT_EQ(
      LaneLyrics(loaded, 0),
      (Lyrics{{0, "\\Hel"}, {4, "lo"}, {12, "/world"}, {16, " to"}, {20, "ge"}, {24, "ther"}}));
  EXPECT_EQ(
      LaneLyrics(loaded, 1),
      (Lyrics{{2, "\\Hey"}, {6, " you"}, {10, "/there"}, {16, " to"}, {20, "ge"}, {24, "ther"}}));
  EXPECT_EQ(loaded.Singers[0].MelodyTrack, 1) << "part 1 sings on track 1's note starts";
  EXPECT_EQ(loaded.Singers[1].MelodyTrack, 2);
  EXPECT_EQ(loaded.SongInfoLines[0], "Two Voices");
  EXPECT_EQ(loaded.SongInfoLines[1], "Pair");
  ASSERT_EQ(remarks->size(), 3u) << "what was read, and the late syllable in each part";
  EXPECT_NE(remarks->at(1).find("1 syllable outside the song"), std::string::npos);

  // Changing the file's encoding in the dialog decodes its own texts again, not the parts.
  ASSERT_TRUE(DecodeTexts(song, "windows-1251"));
  EXPECT_EQ(LaneLyrics(song.Loaded, 1).size(), 6u);
  ImportAsSingers(song, false);
  EXPECT_EQ(SingerCount(song.Loaded), 1);
  EXPECT_EQ(song.Loaded.Lyrics.Text[16], " to") << "a line both sing shows once";
  EXPECT_EQ(song.Loaded.Lyrics.Text[2], "\\Hey");
}

TEST(UltraStarImport, ClockHeadersAndRelativeBeatsPlaceTheSameSyllables) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Each puts "\A" on step 4 and "/B" on step 8 at tempo 120: by #GAP (500 ms = 4 steps), by a
  // doubled #BPM with a decimal comma, and by relative beats.
  const std::vector<Case> cases = {
      {"gap", "#BPM:120\n#GAP:500\n: 0 1 0 A\n- 2\n: 4 1 0 B\n"},
      {"comma", "#BPM:240,0\n: 8 1 0 A\n- 10\n: 16 1 0 B\n"},
      {"relative", "#RELATIVE:yes\n#BPM:120\n: 4 1 0 A\n- 6 8\n: 0 1 0 B\n"},
      {"windows-1252", "#BPM:120\n: 4 1 0 A\n- 6\n: 8 1 0 B\n#ENCODING:CP1252\n"},
  };
  for (const Case& c : cases) {
    ImportedSong song = TwoVoices();
    const auto remarks = ImportSongText(song, Text(c.text), "solo.txt");
    ASSERT_TRUE(remarks.Ok()) << c.name << ": " << remarks.Message();
    EXPECT_EQ(SingerCount(song.Loaded), 1) << c.name;
    EXPECT_EQ(LyricsOf(song), (Lyrics{{4, "\\A"}, {8, "/B"}})) << c.name;
  }
  ImportedSong song = TwoVoices();
  ASSERT_TRUE(ImportSongText(song,
                             Text("#BPM:120\n: 0 1 0 Gr\xFC\xDF"
                                  "e\n"),
                             "latin.txt")
                  .Ok());
  EXPECT_EQ(song.Loaded.Lyrics.Text[0], "\\Grüße") << "a text that is not UTF-8 is windows-1252";
}

TEST(UltraStarImport, DamagedTextsAreRefusedNamingTheFileAndLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"#TITLE:x\n: 0 1 0 a\n",
       "t.txt has no #BPM header greater than 0: it is not an UltraStar song."},
      {"#BPM:0\n: 0 1 0 a\n",
       "t.txt has no #BPM header greater than 0: it is not an UltraStar song."},
      {"#BPM:120\n", "t.txt holds no notes."},
      {"#BPM:120\n: 0 1 0 a\n: 4 x 0 b\n",
       "t.txt, line 3: a note needs a start, a length and a pitch."},
      {"#BPM:120\n: 0 1 99999999999 a\n",
       "t.txt, line 2: a note needs a start, a length and a pitch."},
      {"#BPM:120\n: 0 1 0a\n",
       "t.txt, line 2: a note's pitch is followed by something that is not its syllable."},
      {"#BPM:120\nP7\n: 0 1 0 a\n", "t.txt, line 2: \"P7\" names no part (P1, P2 or P3)."},
      {"#BPM:120\n-\n", "t.txt, line 2: a line break needs its beat."},
      {"#BPM:120\n: 9000 1 0 a\n", "t.txt has no syllable within the song."},
  };
  for (const Case& c : cases) {
    ImportedSong song = TwoVoices();
    song.Loaded.Lyrics.Text[3] = "\\kept";
    const std::vector<std::string> before = song.Loaded.Lyrics.Text;
    const auto remarks = ImportSongText(song, Text(c.text), "t.txt");
    ASSERT_FALSE(remarks.Ok()) << c.text;
    EXPECT_EQ(remarks.Message(), c.message) << c.text;
    EXPECT_FALSE(song.SongText.has_value()) << "a refused text leaves the song as it was";
    EXPECT_EQ(song.Loaded.Lyrics.Text, before) << c.text;
  }
  EXPECT_TRUE(LooksLikeUltraStar(Text("\xEF\xBB\xBF\r\n #TITLE:a")));
  EXPECT_FALSE(LooksLikeUltraStar(Text("MThd")));
}

}  // namespace
}  // namespace cantorelle::songimport
