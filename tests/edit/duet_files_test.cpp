// A duet through the load and save paths: the "Words" track holds the singers' lyrics merged,
// each singer has a track of their own, and the file reopens with its singers; a "Words" track
// another program changed opens with one singer and a notice. The saved files are read with the
// plain event parser of model/smf_events, not with the karaoke reader.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "edit/song_document.h"
#include "edit/song_load.h"
#include "edit/song_save.h"
#include "model/lyric_events.h"
#include "model/singers.h"
#include "model/smf_events.h"
#include "tests/edit/edit_fixtures.h"

namespace cantorelle {
namespace {

using testing::Bytes;
using testing::MidSong;
using Texts = std::vector<std::pair<int32_t, std::string>>;

// One track of a file as the event parser reads it: its name, its text events (0x01) and lyric
// events (0x05) at their ticks, and its notes.
struct ParsedTrack {
  std::string Name;
  Texts TextEvents;
  Texts LyricEvents;
  int Notes = 0;
};

std::vector<ParsedTrack> TracksOf(const Bytes& file) {
  std::vector<ParsedTrack> tracks;
  const auto parsed = ParseSmfEvents(file);
  EXPECT_TRUE(parsed.Ok()) << parsed.Message();
  if (!parsed.Ok()) {
    return tracks;
  }
  for (const SmfTrack& track : parsed->Tracks) {
    ParsedTrack out;
    for (const SmfEvent& e : track.Events) {
      const std::string text(e.Payload.begin(), e.Payload.end());
      if (e.Status == 0xFF && e.MetaType == 0x03 && out.Name.empty()) {
        out.Name = text;
      } else if (e.Status == 0xFF && e.MetaType == 0x01) {
        out.TextEvents.emplace_back(e.Tick, text);
      } else if (e.Status == 0xFF && e.MetaType == 0x05) {
        out.LyricEvents.emplace_back(e.Tick, text);
      } else if ((e.Status & 0xF0) == 0x90 && e.Data2 != 0) {
        ++out.Notes;
      }
    }
    tracks.push_back(std::move(out));
  }
  return tracks;
}

std::vector<std::string> NamesOf(const std::vector<ParsedTrack>& tracks) {
  std::vector<std::string> names;
  for (const ParsedTrack& track : tracks) {
    names.push_back(track.Name);
  }
  return names;
}

// The lyrics of "Words" (the texts not starting with "@").
Texts WordsOf(const std::vector<ParsedTrack>& tracks) {
  Texts words;
  for (const auto& [tick, text] : tracks.at(2).TextEvents) {
    if (!text.starts_with("@")) {
      words.emplace_back(tick, text);
    }
  }
  return words;
}

Texts LaneEvents(const Song& song, int32_t singer) {
  Texts texts;
  for (const LyricEvent& e : LyricEventsOf(LaneOf(song, singer), song.Division)) {
    texts.emplace_back(static_cast<int32_t>(e.Tick), std::string(e.Text));
  }
  return texts;
}

SingerPart Part(std::string name, uint32_t colour, int32_t melody = 0) {
  return SingerPart{std::move(name), colour, melody};
}

// MidSong as a duet: Ann sings steps 0, 1 and the two syllables of step 8 (ticks 192 and 204),
// Bob steps 0 and 4 on track 2; an edit of Bob's undone leaves nothing behind.
class DuetFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Song song = MidSong();
    SetStepSyllables(song.Lyrics, song.Division, 8, {{192, "twi"}, {204, "ce"}});
    document.Open(std::move(song));
    ASSERT_TRUE(
        document.Apply(SetSingers{{Part("Ann", 0x1E6FD9), Part("Bob", 0x123456, 2)}, {}}).Ok());
    ASSERT_TRUE(document.Apply(SetLyric{0, "\\Hel", 0}).Ok());
    ASSERT_TRUE(document.Apply(SetLyric{1, "lo", 0}).Ok());
    ASSERT_TRUE(document.Apply(SetLyrics{"Import Lyrics", {{0, "Hey"}, {4, "you"}}, {}, 1}).Ok());
    ASSERT_TRUE(document.Apply(SetLyric{6, "oops", 1}).Ok());
    document.Undo();
  }
  SongDocument document;
};

TEST_F(DuetFiles, TheWordsTrackIsTheMergeAndEachSingerHasATrackOfTheirOwn) {
  const Bytes saved = testing::SavedBytes(document);
  const std::vector<ParsedTrack> tracks = TracksOf(saved);
  ASSERT_EQ(NamesOf(tracks), (std::vector<std::string>{"", "Soft Karaoke", "Words", "", "",
                                                       "Singer 1: Ann", "Singer 2: Bob"}));
  EXPECT_EQ(WordsOf(tracks),
            (Texts{{0, "\\Hel Hey"}, {24, "lo"}, {96, "you"}, {192, "twi"}, {204, "ce"}}));
  const int32_t annMelody = document.MelodyTrackOf(0);
  ASSERT_EQ(annMelody, 1);
  EXPECT_EQ(
      tracks[5].TextEvents,
      (Texts{
          {0, "@Scolour=#1e6fd9;melody=1"}, {0, "\\Hel"}, {24, "lo"}, {192, "twi"}, {204, "ce"}}));
  EXPECT_EQ(tracks[6].TextEvents,
            (Texts{{0, "@Scolour=#123456;melody=2"}, {0, "Hey"}, {96, "you"}}));
  EXPECT_EQ(tracks[5].Notes + tracks[6].Notes, 0);
  EXPECT_EQ(tracks[3].Notes, 2) << "the note tracks stay in front, numbered as before";

  std::vector<std::string> notices;
  auto reopened = ReadSong(saved, LoadRequest{"duet.kar", true, 0, &notices});
  ASSERT_TRUE(reopened.Ok());
  const Song& song = reopened.Value();
  EXPECT_TRUE(notices.empty());
  ASSERT_EQ(SingerCount(song), 2);
  EXPECT_EQ(song.Singers[0], Part("Ann", 0x1E6FD9, 1));
  EXPECT_EQ(song.Singers[1], Part("Bob", 0x123456, 2));
  EXPECT_EQ(LaneEvents(song, 0), LaneEvents(document.CurrentSong(), 0));
  EXPECT_EQ(LaneEvents(song, 1), (Texts{{0, "Hey"}, {96, "you"}}));
  EXPECT_TRUE(song.Lyrics.Timed.contains(8)) << "Ann's two syllables keep their ticks";
  EXPECT_EQ(song.TrackCount, 2) << "the singer tracks are no note tracks of the song";
  EXPECT_EQ(song.Tracks.size(), 2u);

  // Saved again, the reopened duet writes its singer tracks once, as they were; an edit and its
  // undo go through the reopened lanes.
  SongDocument again;
  ASSERT_TRUE(LoadIntoDocument(again, saved, "duet.kar", true).Ok());
  EXPECT_EQ(again.MelodyTrack(), 1);
  EXPECT_EQ(testing::SavedBytes(again), saved);
  ASSERT_TRUE(again.Apply(ClearLyric{4, 1}).Ok());
  const std::vector<ParsedTrack> edited = TracksOf(testing::SavedBytes(again));
  ASSERT_EQ(edited.size(), 7u);
  EXPECT_EQ(edited[6].TextEvents, (Texts{{0, "@Scolour=#123456;melody=2"}, {0, "Hey"}}));
  again.Undo();
  EXPECT_EQ(testing::SavedBytes(again), saved);
}

TEST_F(DuetFiles, SaveAsWithLyricEventsPutsTheMergeInTheLyricsTrackBehindTheSingers) {
  ASSERT_TRUE(
      document.Apply(SetSingers{{Part("Zoë", 0x1E6FD9), Part("Bjørn", 0x123456, 2)}, {}}).Ok());
  const auto saved = SaveBytes(document, SaveChoices{"UTF-8", true});
  ASSERT_TRUE(saved.Ok()) << saved.Message();
  const std::vector<ParsedTrack> tracks = TracksOf(saved->Bytes);
  ASSERT_EQ(tracks.size(), 8u);
  EXPECT_EQ(tracks[5].Name, "Singer 1: Zoë");
  EXPECT_EQ(tracks[6].Name, "Singer 2: Bjørn");
  EXPECT_EQ(tracks[7].Name, "Lyrics");
  EXPECT_EQ(tracks[7].LyricEvents,
            (Texts{{0, "\n"}, {0, "Hel Hey"}, {24, "lo"}, {96, "you"}, {192, "twi"}, {204, "ce"}}));

  auto reopened = ReadSong(saved->Bytes, LoadRequest{"duet.kar", true, 0});
  ASSERT_TRUE(reopened.Ok());
  EXPECT_TRUE(reopened->WritesLyricEvents);
  EXPECT_EQ(reopened->TextEncoding, "UTF-8");
  ASSERT_EQ(SingerCount(reopened.Value()), 2);
  EXPECT_EQ(reopened->Singers[1].Name, "Bjørn");
  EXPECT_EQ(reopened->Tracks.size(), 2u);

  // Reopened and made a song of one singer again, it saves without singer tracks, its lyric
  // events still last.
  SongDocument reopenedDocument;
  ASSERT_TRUE(LoadIntoDocument(reopenedDocument, saved->Bytes, "duet.kar", true).Ok());
  ASSERT_TRUE(reopenedDocument.Apply(SetSingers{{Part("Zoë", 0x1E6FD9)}, {}}).Ok());
  const std::vector<ParsedTrack> solo = TracksOf(testing::SavedBytes(reopenedDocument));
  EXPECT_EQ(NamesOf(solo),
            (std::vector<std::string>{"", "Soft Karaoke", "Words", "", "", "Lyrics"}));
  EXPECT_EQ(solo.back().LyricEvents,
            (Texts{{0, "\n"}, {0, "Hel"}, {24, "lo"}, {192, "twi"}, {204, "ce"}}));

  // A name the file's encoding cannot hold is refused, naming the singer.
  ASSERT_TRUE(document.Apply(SetSingers{{Part("Ann", 0x1E6FD9), Part("☃", 0x123456)}, {}}).Ok());
  const auto refused = SaveBytes(document);
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Message().rfind("The name of singer 2 holds a character", 0), 0u)
      << refused.Message();
}

TEST_F(DuetFiles, ASongOfOneSingerSavesAsItAlwaysHas) {
  SongDocument plain;
  Song song = MidSong();
  SetStepSyllables(song.Lyrics, song.Division, 8, {{192, "twi"}, {204, "ce"}});
  plain.Open(std::move(song));
  ASSERT_TRUE(plain.Apply(SetLyric{0, "\\Hel", 0}).Ok());
  ASSERT_TRUE(plain.Apply(SetLyric{1, "lo", 0}).Ok());
  const Bytes before = testing::SavedBytes(plain);
  // Bob leaves: Ann alone, named and coloured, saves the bytes of a song nobody gave singers.
  ASSERT_TRUE(document.Apply(SetSingers{{Part("Ann", 0x1E6FD9)}, {}}).Ok());
  EXPECT_EQ(testing::SavedBytes(document), before);
}

// The MIDI reader reads the first 16 chunks: with 12 note tracks the first singer track is the
// 16th, with 13 both lie past it. Either way the song keeps its note tracks and its singers, and
// saves the same bytes again.
TEST(DuetFilesOfManyTracks, TheSingerTracksBehindTheSixteenthChunkAreFoundToo) {
  for (const int noteTracks : {12, 13}) {
    SCOPED_TRACE(noteTracks);
    std::vector<Bytes> chunks = {testing::Conductor()};
    for (int t = 0; t < noteTracks; ++t) {
      chunks.push_back(testing::TrackChunk(
          testing::Track().NoteOn(0, t, 60 + t).NoteOff(96 * (t + 1), t, 60 + t).End()));
    }
    auto song = ReadSong(testing::MidiFile(chunks), LoadRequest{"many.mid", false, 0});
    ASSERT_TRUE(song.Ok());
    SongDocument document;
    document.Open(std::move(song.Value()));
    ASSERT_TRUE(
        document
            .Apply(SetSingers{{Part("Ann", 0x1E6FD9, 1), Part("Bob", 0x123456, noteTracks)}, {}})
            .Ok());
    ASSERT_TRUE(document.Apply(SetLyric{0, "one", 0}).Ok());
    ASSERT_TRUE(document.Apply(SetLyric{2, "two", 1}).Ok());
    const Bytes saved = testing::SavedBytes(document);
    ASSERT_EQ(TracksOf(saved).size(), static_cast<std::size_t>(noteTracks + 5));

    std::vector<std::string> notices;
    auto reopened = ReadSong(saved, LoadRequest{"many.kar", true, 0, &notices});
    ASSERT_TRUE(reopened.Ok());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(reopened->Tracks.size(), static_cast<std::size_t>(noteTracks));
    ASSERT_EQ(SingerCount(reopened.Value()), 2);
    EXPECT_EQ(reopened->Singers[1], Part("Bob", 0x123456, noteTracks));
    EXPECT_EQ(LaneOf(reopened.Value(), 1).Text[2], "two");
    SongDocument again;
    ASSERT_TRUE(LoadIntoDocument(again, saved, "many.kar", true).Ok());
    EXPECT_EQ(testing::SavedBytes(again), saved);
  }
}

// Karaoke files built byte by byte: a conductor, the information track, "Words", one note track
// and the singer tracks given.
Bytes Chunk(const testing::Track& track) {
  return testing::TrackChunk(track);
}

testing::Track Texted(std::string_view name, const Texts& texts) {
  testing::Track track;
  track.MetaText(0, 0x03, name);
  int32_t last = 0;
  for (const auto& [tick, text] : texts) {
    track.MetaText(static_cast<uint32_t>(tick - last), 0x01, text);
    last = tick;
  }
  return track.End();
}

Bytes DuetFile(const Texts& words, const std::vector<Bytes>& singers) {
  std::vector<Bytes> chunks = {
      testing::Conductor(),
      Chunk(Texted("Soft Karaoke", {{0, "@KMIDI KARAOKE FILE"}})),
      Chunk(Texted("Words", words)),
      Chunk(testing::Track().NoteOn(0, 0, 60).NoteOff(384, 0, 60).End()),
  };
  chunks.insert(chunks.end(), singers.begin(), singers.end());
  return testing::MidiFile(chunks);
}

TEST(DuetFileLoad, OpensWithItsSingersOnlyWhenTheirMergeIsTheWordsTrack) {
  const Texts merged = {{0, "\\Hel Hey"}, {24, "lo"}};
  const Bytes ann =
      Chunk(Texted("Singer 1: Ann", {{0, "@Scolour=#1e6fd9;melody=1"}, {0, "\\Hel"}, {24, "lo"}}));
  const Bytes bob = Chunk(Texted("Singer 2: Bob", {{0, "@Scolour=#d9366b;melody=0"}, {0, "Hey"}}));
  const Bytes bobWithANote = Chunk(testing::Track()
                                       .MetaText(0, 0x03, "Singer 2: Bob")
                                       .MetaText(0, 0x01, "@Scolour=#d9366b;melody=0")
                                       .NoteOn(0, 1, 50)
                                       .NoteOff(24, 1, 50)
                                       .End());
  const Bytes bobLate =
      Chunk(Texted("Singer 2: Bob", {{0, "@Scolour=#d9366b;melody=0"}, {9600, "Hey"}}));
  const Bytes bobUnmarked = Chunk(Texted("Singer 2: Bob", {{0, "Hey"}}));
  struct Case {
    const char* what;
    Bytes file;
    int32_t singers;     // the song opens with
    std::size_t tracks;  // note tracks of the song
    bool notice;         // the load says the Words track was changed
  };
  const std::vector<Case> cases = {
      {"the merge is Words", DuetFile(merged, {ann, bob}), 2, 1, false},
      {"Words changed", DuetFile({{0, "\\Hel Hey"}, {24, "low"}}, {ann, bob}), 1, 1, true},
      {"a singer's lyric that Words lacks", DuetFile(merged, {ann, bobLate}), 1, 1, true},
      {"out of order", DuetFile(merged, {bob, ann}), 1, 3, false},
      {"a note in a singer track", DuetFile(merged, {ann, bobWithANote}), 1, 3, false},
      {"no properties text", DuetFile(merged, {ann, bobUnmarked}), 1, 3, false},
      {"one singer track alone", DuetFile(merged, {ann}), 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> notices;
    auto song = ReadSong(c.file, LoadRequest{"/songs/duet.kar", true, 0, &notices});
    ASSERT_TRUE(song.Ok());
    EXPECT_EQ(SingerCount(song.Value()), c.singers);
    EXPECT_EQ(song->Tracks.size(), c.tracks);
    EXPECT_EQ(song->TrackCount, static_cast<int32_t>(c.tracks));
    ASSERT_EQ(notices.size(), c.notice ? 1u : 0u);
    if (c.singers == 2) {
      EXPECT_EQ(song->Singers[1], Part("Bob", 0xD9366B, 0));
      EXPECT_EQ(LaneOf(song.Value(), 0).Text[0], "\\Hel");
      EXPECT_EQ(LaneOf(song.Value(), 1).Text[0], "Hey");
    }
    if (c.notice) {
      EXPECT_EQ(notices[0].rfind("/songs/duet.kar holds the tracks of a duet's singers", 0), 0u)
          << notices[0];
      EXPECT_NE(notices[0].find("opens with one singer"), std::string::npos);
      EXPECT_NE(notices[0].find("without the singers' tracks"), std::string::npos);
      EXPECT_EQ(song->Lyrics.Text[1], c.what == std::string("Words changed") ? "low" : "lo")
          << "the lyrics are those of Words";
    }
  }

  // Saved, the song that another program changed drops the singer tracks: they no longer
  // hold its lyrics.
  SongDocument document;
  ASSERT_TRUE(LoadIntoDocument(document, cases[1].file, "duet.kar", true).Ok());
  const std::vector<ParsedTrack> saved = TracksOf(testing::SavedBytes(document));
  EXPECT_EQ(NamesOf(saved), (std::vector<std::string>{"", "Soft Karaoke", "Words", ""}));
  EXPECT_EQ(WordsOf(saved), (Texts{{0, "\\Hel Hey"}, {24, "low"}}));
}

}  // namespace
}  // namespace cantorelle
