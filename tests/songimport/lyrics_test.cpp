// Which events are the lyrics, how carriage returns and line feeds become markers, where the
// syllables fall, and the information lines.
#include <gtest/gtest.h>

#include "import_fixtures.h"

namespace cantorelle::songimport::testing {
namespace {

// A track of texts of one type, a quarter note (96 ticks, 4 steps) apart.
Track Texts(int type, std::initializer_list<std::string_view> texts, std::string_view name = {}) {
  Track track;
  if (!name.empty()) {
    // Meta type 0x03 is the track name. It sits on tick 0 and does not move the texts behind it.
    track.MetaText(0, 0x03, name);
  }
  // Text i falls on step 4 * i. Information texts take up a place as well: behind one "@T" line
  // the first syllable is on step 4.
  uint32_t delta = 0;
  for (const std::string_view text : texts) {
    track.MetaText(delta, type, text);
    delta = 96;
  }
  // The track is returned without its end-of-track event, so a caller can chain further events
  // before End().
  return track;
}

TEST(LyricChoiceTest, CountWordsTrackAndTies) {
  // Expected holds the steps as well as the texts, so a case also shows that the chosen syllables
  // kept their own times.
  struct Case {
    const char* Name;
    std::vector<Bytes> Tracks;  // behind the conductor and a note track
    Lyrics Expected;
  };
  // In the tie the text events stand in the later track, so the order of the tracks is not what
  // decides. In the case with both types in one track, "a" is on step 0, "x" on 4 and "y" on 8;
  // the two lyric events beat the single text event, which leaves step 0 empty. In the last case
  // the track of three information texts counts as having no syllables and loses to "so" and "lo".
  const Case cases[] = {
      {"the most syllables win",
       {TrackChunk(Texts(0x01, {"a", "b"}).End()), TrackChunk(Texts(0x05, {"x", "y", "z"}).End())},
       {{0, "x"}, {4, "y"}, {8, "z"}}},
      {"text events win a tie",
       {TrackChunk(Texts(0x05, {"x", "y"}).End()), TrackChunk(Texts(0x01, {"a", "b"}).End())},
       {{0, "a"}, {4, "b"}}},
      {"one track with both types: the count decides",
       {TrackChunk(Texts(0x01, {"a"}).MetaText(96, 0x05, "x").MetaText(96, 0x05, "y").End())},
       {{4, "x"}, {8, "y"}}},
      {"a track named Words wins over more syllables",
       {TrackChunk(Texts(0x05, {"x", "y", "z"}).End()),
        TrackChunk(Texts(0x01, {"a", "b"}, "Words").End())},
       {{0, "a"}, {4, "b"}}},
      {"a Words track without syllables does not count",
       {TrackChunk(Texts(0x01, {"@Tinfo"}, "Words").End()), TrackChunk(Texts(0x05, {"x"}).End())},
       {{0, "x"}}},
      {"information texts are no syllables",
       {TrackChunk(Texts(0x01, {"@KMIDI KARAOKE FILE", "@V0100", "@Ifrom a tool"}).End()),
        TrackChunk(Texts(0x01, {"@Ttitle", "so", "lo"}).End())},
       {{4, "so"}, {8, "lo"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The candidate tracks come behind a conductor and a note track, so that the file is a whole
    // song.
    std::vector<Bytes> chunks{Conductor(), TrackChunk(Notes(0).End())};
    chunks.insert(chunks.end(), c.Tracks.begin(), c.Tracks.end());
    const ImportedSong song = Import(MidiFile(chunks));
    EXPECT_EQ(LyricsOf(song), c.Expected);
  }
}

TEST(LyricChoiceTest, TheChosenEventsLeaveAndATrackLeftEmptyGoes) {
  // The Words track offers two syllables against one in the other track, so "a" and "b" become the
  // lyrics and "x" does not.
  const Bytes file = MidiFile({Conductor(), TrackChunk(Notes(0).End()),
                               TrackChunk(Texts(0x01, {"@Ttitle", "a", "b"}, "Words").End()),
                               TrackChunk(Texts(0x05, {"x"}).MetaText(0, 0x01, "kept").End())});
  const ImportedSong song = Import(file);
  EXPECT_EQ(song.Loaded.SongInfoLines[0], "title");
  const SmfFile rebuilt = Rebuilt(song);
  // The Words track held only the lyrics and its name: it is gone. The other keeps its events.
  ASSERT_EQ(rebuilt.Tracks.size(), 3u);
  // The lyric event that was not chosen stays in the rebuilt file as an ordinary event, next to
  // the text "kept".
  EXPECT_EQ(MetaTexts(rebuilt.Tracks[2], 0x05).size(), 1u);
  EXPECT_EQ(MetaTexts(rebuilt.Tracks[2], 0x01).size(), 1u);
  // Three tracks less the conductor. The track with "x" and "kept" counts although it holds no
  // notes.
  EXPECT_EQ(song.Loaded.TrackCount, 2);
}

TEST(LyricChoiceTest, CarriageReturnsAndLineFeedsBecomeMarkers) {
  struct Case {
    const char* Name;
    std::initializer_list<std::string_view> Texts;
    Lyrics Expected;
  };
  // A carriage return turns into "/" and a line feed into "\", put in front of the next syllable:
  // "lo\r" on step 4 leaves "lo" there and makes "/world" on step 8. A return alone in its event
  // gives no lyric, so its step stays empty. Several breaks in a row give one marker: after "b",
  // the return on step 8 and the line feed on step 12 make "\c" on step 16. A syllable that
  // already has a typed marker gets no second one.
  const Case cases[] = {
      {"at the end of a syllable",
       {"Hel", "lo\r", "world\n", "again"},
       {{0, "Hel"}, {4, "lo"}, {8, "/world"}, {12, "\\again"}}},
      {"alone", {"one", "\r", "two", "\n", "three"}, {{0, "one"}, {8, "/two"}, {16, "\\three"}}},
      {"a line feed outweighs a carriage return",
       {"a\r\n", "b", "\r", "\n", "c"},
       {{0, "a"}, {4, "\\b"}, {16, "\\c"}}},
      {"in front of a syllable", {"a", "\rb"}, {{0, "a"}, {4, "/b"}}},
      {"typed markers stay as typed",
       {"/a", "\\b", "c\r", "/d"},
       {{0, "/a"}, {4, "\\b"}, {8, "c"}, {12, "/d"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const ImportedSong song = Import(MidiFile(
        {Conductor(), TrackChunk(Notes(0).End()), TrackChunk(Texts(0x05, c.Texts).End())}));
    EXPECT_EQ(LyricsOf(song), c.Expected);
  }
  // In text events a carriage return is no marker.
  const ImportedSong text = Import(MidiFile(
      {Conductor(), TrackChunk(Notes(0).End()), TrackChunk(Texts(0x01, {"a\r", "b"}).End())}));
  // The return stays in the text as it was, and "b" gets no marker.
  EXPECT_EQ(LyricsOf(text), (Lyrics{{0, "a\r"}, {4, "b"}}));
}

// Text events that are a file's comments rather than a song's syllables, as MMA and other tools
// write them, are no lyrics: the import says how many it read as comments and leaves them in
// their tracks. Lyric events are always lyrics.
TEST(LyricChoiceTest, TextCommentsAreNoLyrics) {
  struct Case {
    const char* Name;
    Track Texts;
    Lyrics Expected;
    std::size_t Comments;  // remarked, and left in the tracks
  };
  Track mma;  // all at tick 0
  mma.MetaText(0, 0x01, "Created by MMA. Input filename: song.mma")
      .MetaText(0, 0x01, "DURATION: 46");
  Track sentences;  // a few long sentences over the song
  sentences.MetaText(0, 0x01, "Sequenced by a friend of the band")
      .MetaText(96, 0x01, "Copyright the publisher, all rights")
      .MetaText(96, 0x01, "short");
  Track words;  // short texts over the song: the syllables of a song
  words.MetaText(0, 0x01, "Hel").MetaText(96, 0x01, "lo ").MetaText(96, 0x01, "world");
  Track lines;  // many long texts over the song: lyrics a line an event
  for (int i = 0; i < 8; ++i) {
    lines.MetaText(i == 0 ? 0 : 96, 0x01, "/a whole line of the song " + std::to_string(i));
  }
  Track lyricEvents;  // lyric events at one tick still are lyrics
  lyricEvents.MetaText(0, 0x05, "Created by MMA. Input filename: song.mma");
  const Case cases[] = {
      {"MMA's texts at one tick", mma, {}, 2},
      {"a few long sentences", sentences, {}, 3},
      {"short syllables", words, {{0, "Hel"}, {4, "lo "}, {8, "world"}}, 0},
      {"many lines", lines, {}, 0},
      {"lyric events", lyricEvents, {{0, "Created by MMA. Input filename: song.mma"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Track texts = c.Texts;
    const Bytes file = MidiFile({Conductor(), TrackChunk(Notes(0).End()), TrackChunk(texts.End())});
    const ImportedSong song = Import(file);
    if (std::string_view(c.Name) == "many lines") {
      EXPECT_EQ(LyricsOf(song).size(), 8u);
    } else {
      EXPECT_EQ(LyricsOf(song), c.Expected);
    }
    if (c.Comments > 0) {
      const std::string remark = std::to_string(c.Comments) + " text events read as comments";
      EXPECT_TRUE(Mentions(song.Remarks, remark)) << ::testing::PrintToString(song.Remarks);
      // The comments stay in the song's tracks, byte for byte.
      const auto parsed = ParseSmfEvents(song.Loaded.SourceBytes);
      ASSERT_TRUE(parsed.Ok());
      std::size_t kept = 0;
      for (const SmfTrack& track : parsed->Tracks) {
        kept += MetaTexts(track, 0x01).size();
      }
      EXPECT_EQ(kept, c.Comments);
    } else {
      EXPECT_FALSE(Mentions(song.Remarks, "read as comments"));
    }
  }
}

TEST(LyricChoiceTest, SyllablesOnOneStepKeepTheirTicksInOrder) {
  // Division 96: a step is 24 ticks. Ticks 0, 10 and 23 lie in step 0; 24 and 40 in step 1,
  // 48 is step 2's first tick.
  Track lyrics;
  lyrics.MetaText(0, 0x05, "A").MetaText(10, 0x05, "b").MetaText(13, 0x05, "c");
  lyrics.MetaText(1, 0x05, "D").MetaText(16, 0x05, "/e").MetaText(8, 0x05, "f");
  const ImportedSong song =
      Import(MidiFile({Conductor(), TrackChunk(Notes(0).End()), TrackChunk(lyrics.End())}));
  // The lyric box shows a step's syllables together, as typed text would be.
  EXPECT_EQ(LyricsOf(song), (Lyrics{{0, "Abc"}, {1, "D/e"}, {2, "f"}}));
  const TimedSteps timed{{0, {{0, "A"}, {10, "b"}, {23, "c"}}}, {1, {{24, "D"}, {40, "/e"}}}};
  EXPECT_EQ(song.Loaded.Lyrics.Timed, timed);
  EXPECT_TRUE(Mentions(song.Remarks, "2 steps hold two or more syllables, each kept at its own"));
  // Decoded again in another encoding, the syllables keep their ticks.
  ImportedSong again = song;
  ASSERT_TRUE(DecodeTexts(again, "windows-1251"));
  EXPECT_EQ(again.Loaded.Lyrics.Timed, timed);
  EXPECT_EQ(LyricsOf(again), LyricsOf(song));
}

TEST(LyricChoiceTest, StepsFollowTheDivision) {
  // Division 480: tick 479 is in step 3, tick 480 in step 4, tick 1000 in step 8.
  Track lyrics;
  // The delta times add up to ticks 479, 480 and 1000. A step is 480 / 4 = 120 ticks and the
  // division rounds down: 479 / 120 is 3, and 1000 / 120 is 8.
  lyrics.MetaText(479, 0x05, "a").MetaText(1, 0x05, "b").MetaText(520, 0x05, "c");
  // The single note lasts to tick 1920, which is step 16, so all three syllables lie within the
  // notes.
  const ImportedSong song =
      Import(MidiFile({Conductor(), TrackChunk(Track().NoteOn(0, 0, 60).NoteOff(1920, 0, 60).End()),
                       TrackChunk(lyrics.End())},
                      480));
  EXPECT_EQ(LyricsOf(song), (Lyrics{{3, "a"}, {4, "b"}, {8, "c"}}));
}

TEST(LyricChoiceTest, InformationLinesFromEveryTrackTheChosenFirst) {
  // The Words track is chosen for its syllable "la", so its titles come first although it stands
  // last in the file.
  const Bytes file = MidiFile(
      {Conductor(), TrackChunk(Notes(0).End()),
       TrackChunk(
           Texts(0x01, {"@KMIDI KARAOKE FILE", "@Ifirst", "@Isecond", "@Ithird", "@Tother title"})
               .End()),
       TrackChunk(Texts(0x01, {"@LENGL", "@TSong", "@TSinger", "la", "@TSong"}, "Words").End())});
  const ImportedSong song = Import(file);
  // The second "@TSong" is dropped as a repeat; otherwise it would take the third place from
  // "other title".
  EXPECT_EQ(song.Loaded.SongInfoLines,
            (std::array<std::string, 3>{"Song", "Singer", "other title"}));
  // There are two places for file information, so "third" is left out.
  EXPECT_EQ(song.Loaded.FileInfoLines, (std::array<std::string, 2>{"first", "second"}));
  // "la" is the fourth text of its track: 3 * 4 = 12.
  EXPECT_EQ(LyricsOf(song), (Lyrics{{12, "la"}}));
}

TEST(LyricChoiceTest, AKaraokeFileKeepsOnlyItsNoteTracks) {
  // The shape of a .KAR file: the information track and the lyric track hold nothing but the
  // karaoke texts, which the import takes; the note track stays as it was.
  const Bytes file = MidiFile(
      {Conductor(),
       TrackChunk(Texts(0x01, {"@KMIDI KARAOKE FILE", "@V0100", "@Ia tool"}, "Soft Karaoke").End()),
       TrackChunk(Texts(0x01, {"@LENGL", "@TTitle", "Hel", "lo"}, "Words").End()),
       TrackChunk(Notes(0).MetaText(0, 0x01, "@Wwritten by someone").End())});
  const ImportedSong song = Import(file);
  EXPECT_EQ(song.Loaded.TrackCount, 1);
  EXPECT_EQ(song.Loaded.Tracks[0].NoteCount, 4);
  EXPECT_EQ(song.Loaded.FileInfoLines[0], "a tool");
  EXPECT_EQ(song.Loaded.SongInfoLines[0], "Title");
  // The language and title lines take steps 0 and 4, so the first syllable is on step 8.
  EXPECT_EQ(LyricsOf(song), (Lyrics{{8, "Hel"}, {12, "lo"}}));
  const SmfFile rebuilt = Rebuilt(song);
  // What remains is the conductor and the note track; both karaoke tracks are gone.
  ASSERT_EQ(rebuilt.Tracks.size(), 2u);
  // The "@W" text is taken out of the note track too, though the lyrics come from another one.
  EXPECT_TRUE(MetaTexts(rebuilt.Tracks[1], 0x01).empty());
  // Four note-ons and four note-offs: taking the text out left the notes alone.
  EXPECT_EQ(ChannelEvents(rebuilt.Tracks[1]).size(), 8u);
}

TEST(LyricChoiceTest, LyricsBehindTheLastNoteStayInTheSong) {
  const ImportedSong song =
      Import(MidiFile({Conductor(), TrackChunk(Notes(0).End()),
                       TrackChunk(Texts(0x05, {"a"}).MetaText(2400, 0x05, "end").End())}));
  // The last note ends on tick 336, which is step 14, but the lyric on tick 2400 is on step 2400 /
  // 24 = 100. The song must reach that far, or the lyric grid, which ends at Length, would have no
  // entry for it.
  EXPECT_EQ(song.Loaded.Length, 100);
  EXPECT_EQ(LyricsOf(song), (Lyrics{{0, "a"}, {100, "end"}}));
}

}  // namespace
}  // namespace cantorelle::songimport::testing
