// The shape of the rebuilt file: which events go to which track, at which ticks, and what the
// import refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "import_fixtures.h"

namespace cantorelle::songimport::testing {
namespace {

// Notes(0) ends at tick 336, and Track writes each delta from the event before it. The texts with
// delta 0 therefore land on 336, and the two deltas of 24 move the later ones to 360 and 384.
TEST(SongImportTest, LyricEventsOfTrackOneLeaveItAndEveryOtherEventStays) {
  Track track = Notes(0);
  track.MetaText(0, 0x03, "Melody");
  track.MetaText(0, 0x05, "Hel").MetaText(0, 0x06, "Verse").MetaText(24, 0x05, "lo ");
  track.MetaText(24, 0x01, "a comment").MetaText(0, 0x05, "world");
  const Bytes file = MidiFile({Conductor(), TrackChunk(track.End())});
  const ImportedSong song = Import(file);
  // Lyric positions are steps, four to a quarter note. At MidiFile's default division of 96 a step
  // is 24 ticks: 336 / 24 = 14, 360 / 24 = 15 and 384 / 24 = 16. The trailing space of "lo " has
  // to survive.
  EXPECT_EQ(LyricsOf(song), (Lyrics{{14, "Hel"}, {15, "lo "}, {16, "world"}}));
  EXPECT_EQ(song.Encoding, "UTF-8");
  EXPECT_TRUE(song.Repairs.empty());
  ASSERT_EQ(song.Loaded.TrackCount, 1);
  EXPECT_EQ(song.Loaded.Tracks[0].NoteCount, 4);

  const SmfFile rebuilt = Rebuilt(song);
  // An ASSERT, because the next line indexes Tracks[1] and a failed EXPECT would carry on into it.
  ASSERT_EQ(rebuilt.Tracks.size(), 2u);
  const SmfTrack& notes = rebuilt.Tracks[1];
  EXPECT_TRUE(MetaTexts(notes, 0x05).empty());
  EXPECT_EQ(MetaTexts(notes, 0x06), (std::vector<std::pair<int32_t, std::string>>{{336, "Verse"}}));
  EXPECT_EQ(MetaTexts(notes, 0x01),
            (std::vector<std::pair<int32_t, std::string>>{{384, "a comment"}}));
  EXPECT_EQ(MetaTexts(notes, 0x03),
            (std::vector<std::pair<int32_t, std::string>>{{336, "Melody"}}));
  EXPECT_EQ(ChannelEvents(notes).size(), 8u);
  EXPECT_EQ(ChannelEvents(rebuilt.Tracks[0]).size(), 0u);
}

TEST(SongImportTest, NotesAndLyricsOfTrackZeroMoveOut) {
  // The file's only track is both conductor and note track. Its tempo and "la" fall on tick 336,
  // where the notes end, and "li" on 384.
  Track conductor = Notes(3);
  conductor.Tempo(0, 400000).MetaText(0, 0x05, "la").MetaText(48, 0x05, "li");
  const Bytes file = MidiFile({TrackChunk(conductor.End())});
  const ImportedSong song = Import(file);
  EXPECT_EQ(LyricsOf(song), (Lyrics{{14, "la"}, {16, "li"}}));
  ASSERT_EQ(song.Loaded.TrackCount, 1);
  EXPECT_EQ(song.Loaded.Tracks[0].NoteCount, 4);
  EXPECT_TRUE(Mentions(song.Remarks, "notes of track 0 were moved"));

  const SmfFile rebuilt = Rebuilt(song);
  ASSERT_EQ(rebuilt.Tracks.size(), 2u);
  EXPECT_TRUE(ChannelEvents(rebuilt.Tracks[0]).empty());
  EXPECT_TRUE(MetaTexts(rebuilt.Tracks[0], 0x05).empty());
  // MetaTexts reads any meta type, so 0x51 fetches the tempo events. The tempo stays behind in
  // track 0 at its own tick, 336, while the notes around it leave.
  ASSERT_EQ(MetaTexts(rebuilt.Tracks[0], 0x51).size(), 1u);
  EXPECT_EQ(MetaTexts(rebuilt.Tracks[0], 0x51)[0].first, 336);
  const auto notes = ChannelEvents(rebuilt.Tracks[1]);
  ASSERT_EQ(notes.size(), 8u);
  // The move keeps the channel: 0x93 is a note-on and 0x83 a note-off, both on channel 3.
  EXPECT_EQ(notes.front(), std::make_tuple(0, 0x93, 60));
  EXPECT_EQ(notes.back(), std::make_tuple(336, 0x83, 63));
}

TEST(SongImportTest, TrackZeroWithoutNotesKeepsItsChannelEvents) {
  Track conductor;
  // A program change and a controller are channel events but not notes. Only notes in track 0 set
  // off the move, so here both stay and no remark is made.
  conductor.Tempo(0, 500000).Event(0, {0xC0, 5}).Event(0, {0xB0, 7, 100});
  const Bytes file = MidiFile({TrackChunk(conductor.End()), TrackChunk(Notes(0).End())});
  const ImportedSong song = Import(file);
  const SmfFile rebuilt = Rebuilt(song);
  ASSERT_EQ(rebuilt.Tracks.size(), 2u);
  EXPECT_EQ(ChannelEvents(rebuilt.Tracks[0]).size(), 2u);
  EXPECT_FALSE(Mentions(song.Remarks, "moved"));
}

TEST(SongImportTest, FormatZeroIsSplitByChannelAtTheOriginalTicks) {
  // Channels 9, 0 and 4 in one track, under running status, with a tempo change at tick 100
  // and a program change on channel 4.
  Track track;
  track.Tempo(0, 500000).MetaText(0, 0x03, "All in one");
  // The bare {62, 90} relies on running status from 0x90, so it is a second note-on at tick 10.
  // The split must give it a status of its own if another channel's event comes between.
  track.Event(0, {0x99, 36, 100}).Event(10, {0x90, 60, 90}).Event(0, {62, 90});
  track.Event(30, {0xC4, 11}).Event(0, {0x94, 67, 80});
  track.Tempo(60, 300000);
  // The deltas add up to 120 for these three note-offs (10 + 30 + 60 + 20), then 170 for the last
  // one, and End(10) closes the track at 180.
  track.Event(20, {0x89, 36, 0}).Event(0, {0x80, 60, 0}).Event(0, {62, 0});
  track.Event(50, {0x84, 67, 0});
  const Bytes file = MidiFile({TrackChunk(track.End(10))}, 96, 0);
  const ImportedSong song = Import(file);
  EXPECT_TRUE(song.Repairs.empty());
  ASSERT_EQ(song.Loaded.TrackCount, 3);
  EXPECT_EQ(song.Loaded.Tracks[0].NoteCount, 2);  // channel 0 first
  EXPECT_EQ(song.Loaded.Tracks[1].NoteCount, 1);  // channel 4
  EXPECT_EQ(song.Loaded.Tracks[2].NoteCount, 1);  // channel 9

  const SmfFile rebuilt = Rebuilt(song);
  ASSERT_EQ(rebuilt.Tracks.size(), 4u);
  const auto tempos = MetaTexts(rebuilt.Tracks[0], 0x51);
  ASSERT_EQ(tempos.size(), 2u);
  EXPECT_EQ(tempos[0].first, 0);
  EXPECT_EQ(tempos[1].first, 100);
  EXPECT_EQ(MetaTexts(rebuilt.Tracks[0], 0x03).size(), 1u);
  EXPECT_TRUE(ChannelEvents(rebuilt.Tracks[0]).empty());
  using Events = std::vector<std::tuple<int32_t, int, int>>;
  EXPECT_EQ(ChannelEvents(rebuilt.Tracks[1]),
            (Events{{10, 0x90, 60}, {10, 0x90, 62}, {120, 0x80, 60}, {120, 0x80, 62}}));
  EXPECT_EQ(ChannelEvents(rebuilt.Tracks[2]),
            (Events{{40, 0xC4, 11}, {40, 0x94, 67}, {170, 0x84, 67}}));
  EXPECT_EQ(ChannelEvents(rebuilt.Tracks[3]), (Events{{0, 0x99, 36}, {120, 0x89, 36}}));
  // Every track ends where the file did.
  for (const SmfTrack& t : rebuilt.Tracks) {
    EXPECT_EQ(t.EndTick, 180);
  }
  // Integer division: 720 / 96 gives 7 whole steps, not 7.5.
  EXPECT_EQ(song.Loaded.Length, 180 * 4 / 96);
}

// A format-0 song of several thousand events, built at random but the same each time: channels
// 0, 3, 9 and 15 mixed, under the file's running status, one- and two-byte channel events, delta
// times of one to four bytes, meta and system-exclusive events between them. The rebuilt file
// must be, byte for byte, the one written here by the rule of the split: a conductor with the
// other events, then one track for each channel in channel order, each under its own running
// status, every track ending where the file does.
TEST(SongImportTest, FormatZeroSplitWritesExactlyTheseBytes) {
  constexpr std::array<int, 4> kChannels{9, 0, 15, 3};
  constexpr std::array<int, 7> kKinds{0x90, 0x80, 0xB0, 0xC0, 0xE0, 0xD0, 0xA0};
  constexpr std::array<uint32_t, 6> kLongDeltas{0x7F, 0x80, 0x3FFF, 0x4000, 0x4001, 0};
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  struct Out {
    Bytes Body;
    uint32_t Last = 0;
    int Running = 0;
  };
  std::map<int, Out> channels;  // ordered by channel, as the rebuilt file's tracks are
  Out conductor;
  Bytes source;
  uint32_t tick = 0;
  int running = 0;
  const auto putDelta = [](Out& out, uint32_t at) {
    Append(out.Body, Vlq(at - out.Last));
    out.Last = at;
  };
  for (int i = 0; i < 6000; ++i) {
    // Three- and four-byte delta times once each; one- and two-byte ones at random.
    const uint32_t delta = i == 100        ? 0x200000
                           : i == 200      ? 0x1FFFFF
                           : next(10) == 0 ? kLongDeltas[next(6)]
                                           : next(200);
    tick += delta;
    Append(source, Vlq(delta));
    if (next(40) == 0) {
      // A meta or system-exclusive event, which cancels running status in the file.
      const bool sysex = next(2) == 0;
      const Bytes data = sysex ? Bytes{0x7E, 0x7F, 0x09, 0x01, 0xF7}
                               : Bytes{static_cast<uint8_t>(next(128)), 0x20, 0x30};
      const Bytes head = sysex ? Bytes{0xF0} : Bytes{0xFF, 0x06};
      for (Bytes* out : {&source, &conductor.Body}) {
        if (out == &conductor.Body) {
          putDelta(conductor, tick);
        }
        Append(*out, head);
        Append(*out, Vlq(static_cast<uint32_t>(data.size())));
        Append(*out, data);
      }
      running = 0;
      continue;
    }
    const int channel = kChannels[next(4)];
    const int status = kKinds[next(7)] | channel;
    const bool one = (status & 0xE0) == 0xC0;
    const Bytes data =
        one ? Bytes{static_cast<uint8_t>(next(128))}
            : Bytes{static_cast<uint8_t>(next(128)), static_cast<uint8_t>(next(128))};
    if (status != running) {
      source.push_back(static_cast<uint8_t>(status));
      running = status;
    }
    Append(source, data);
    Out& out = channels[channel];
    putDelta(out, tick);
    if (status != out.Running) {
      out.Body.push_back(static_cast<uint8_t>(status));
      out.Running = status;
    }
    Append(out.Body, data);
  }
  tick += 77;
  Append(source, Vlq(77));
  Append(source, Bytes{0xFF, 0x2F, 0x00});

  Bytes expected =
      Concat({Str("MThd"), U32(6), BigEndian(1, 2),
              BigEndian(static_cast<uint32_t>(1 + channels.size()), 2), BigEndian(480, 2)});
  const auto chunk = [&](Out& out) {
    putDelta(out, tick);
    Append(out.Body, Bytes{0xFF, 0x2F, 0x00});
    Append(expected, Chunk("MTrk", out.Body));
  };
  chunk(conductor);
  for (auto& [channel, out] : channels) {
    chunk(out);
  }

  const Bytes file = MidiFile({Chunk("MTrk", source)}, 480, 0);
  const ImportedSong song = Import(file);
  EXPECT_TRUE(song.Repairs.empty());
  EXPECT_EQ(song.Remarks,
            std::vector<std::string>{"The format-0 file was split by MIDI channel into 4 note "
                                     "tracks."});
  ASSERT_EQ(song.Loaded.SourceBytes.size(), expected.size());
  EXPECT_TRUE(song.Loaded.SourceBytes == expected);
  EXPECT_EQ(song.Loaded.TrackCount, 4);
  ExpectTheReadersSong(song);
}

// A format-0 song on all 16 channels (17 chunks, of which the reader reads the first 16), with
// the pairings the reader makes: a note-on of velocity 0 ends a note, a note-off without a note
// ends none, a second note-on of a sounding pitch is a note of its own and the off ends the
// latest; events out of tick order are written at the tick reached.
TEST(SongImportTest, AFormatZeroSongIsBuiltFromItsSplitAsTheReaderReadsIt) {
  Track track;
  track.Tempo(0, 500000).MetaText(0, 0x03, "All sixteen");
  for (int channel = 0; channel < 16; ++channel) {
    const int on = 0x90 | channel;
    track.Event(channel == 0 ? 0 : 7, {on, 60 + channel, 100});
    track.Event(3, {0x80 | channel, 20, 0});  // no such note sounds
    track.Event(5, {on, 60 + channel, 90});   // again, while the first sounds
    track.Event(11, {on, 60 + channel, 0});   // ends the latest
    track.Event(13, {0x80 | channel, 60 + channel, 0});
    track.Event(0, {0xB0 | channel, 7, 100});
  }
  track.Event(200, {0x95, 40, 1}).Event(0x7FFF, {0x85, 40, 0});
  const ImportedSong song = Import(MidiFile({TrackChunk(track.End(24))}, 96, 0));
  EXPECT_TRUE(song.Repairs.empty()) << ::testing::PrintToString(song.Repairs);
  EXPECT_EQ(song.Loaded.TrackCount, 15);
  EXPECT_EQ(song.Loaded.Tracks[5].NoteCount, 3);  // channel 5
  ExpectTheReadersSong(song);
}

// The walk's rarer cases among common events: running status right behind a meta event (which
// standard readers take as cancelled, so the rebuilt track states the status again), and a short
// delta time that carries the tick past the signed 32-bit limit, where ticks stop.
TEST(SongImportTest, RunningStatusBehindAMetaEventAndTicksAtTheLimitAreRead) {
  const Bytes body = {0x00, 0x90, 0x3C, 0x40,                    // note-on 60 at 0
                      0x00, 0xFF, 0x01, 0x01, 'a',               // a text event
                      0x10, 0x3C, 0x00,                          // its end at 16, running status
                      0x87, 0xFF, 0xFF, 0xFF, 0x60, 0x3E, 0x40,  // note-on 62 at 0x7FFFFFF0
                      0x20, 0x3E, 0x00,                          // its end, at the limit
                      0x00, 0xFF, 0x2F, 0x00};
  const std::vector<NoteEvent> expected = {{0, 0x90, 60, 16}, {0x7FFFFFF0, 0x90, 62, 15}};
  // The note track's first bytes: in format 0 the text goes to the conductor and running status
  // goes on; in format 1 it stays in the track, and the status is stated again behind it.
  struct Case {
    const char* Name;
    Bytes File;
    Bytes NoteTrackBegins;
  };
  const Case cases[] = {
      {"format 0",
       MidiFile({Chunk("MTrk", body)}, 0x7FFF, 0),
       {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3C, 0x00, 0x87}},
      {"format 1",
       MidiFile({Conductor(), Chunk("MTrk", body)}, 0x7FFF),
       {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'a', 0x10, 0x90, 0x3C, 0x00, 0x87}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const ImportedSong song = Import(c.File);
    ASSERT_EQ(song.Loaded.Tracks.size(), 1u);
    EXPECT_EQ(song.Loaded.Tracks[0].Notes, expected);
    const TrackNotes& track = song.Loaded.Tracks[0];
    const Bytes& rebuilt = song.Loaded.SourceBytes;
    ASSERT_LE(track.ChunkOffset + 8 + c.NoteTrackBegins.size(), rebuilt.size());
    EXPECT_EQ(Bytes(rebuilt.begin() + static_cast<long>(track.ChunkOffset) + 8,
                    rebuilt.begin() +
                        static_cast<long>(track.ChunkOffset + 8 + c.NoteTrackBegins.size())),
              c.NoteTrackBegins);
    ExpectTheReadersSong(song);
  }
}

TEST(SongImportTest, TracksBeyondTheFifteenShownStayInTheFileAndAreNamed) {
  std::vector<Bytes> chunks{Conductor()};
  for (int t = 0; t < 17; ++t) {
    // A status byte has room for 16 channels, so the seventeenth track shares channel 0 with the
    // first. Tracks must still be told apart by chunk.
    chunks.push_back(TrackChunk(Notes(t % 16).End()));
  }
  const ImportedSong song = Import(MidiFile(chunks));
  EXPECT_EQ(song.Loaded.TrackCount, 15);
  EXPECT_EQ(Rebuilt(song).Tracks.size(), 18u);
  EXPECT_TRUE(Mentions(song.Remarks, "17 note tracks"));
}

TEST(SongImportTest, AFileWithoutNotesGetsAnEmptyNoteTrack) {
  // With no notes, the end of the track alone gives the length: 96 ticks at division 96 are 4
  // steps. The "@T" prefix marks the title line and is stripped.
  const ImportedSong song = Import(MidiFile(
      {TrackChunk(Track().Tempo(0, 500000).MetaText(0, 0x01, "@Tsilence").End(96))}, 96, 0));
  EXPECT_EQ(song.Loaded.TrackCount, 1);
  EXPECT_EQ(song.Loaded.Tracks[0].NoteCount, 0);
  EXPECT_EQ(song.Loaded.SongInfoLines[0], "silence");
  EXPECT_EQ(song.Loaded.Length, 4);
}

TEST(SongImportTest, RefusesWhatItCannotReadWithAMessageNamingTheFile) {
  struct Case {
    const char* Name;
    Bytes File;
    std::string_view Message;
  };
  // Each file breaks one thing. "header cut" states a length of 3 and has just three bytes after
  // it, and 0xE728 has its top bit set, which marks a SMPTE division.
  const Case cases[] = {
      {"format 2", MidiFile({TrackChunk(Notes(0).End())}, 96, 2), "format-2"},
      {"format 7", MidiFile({TrackChunk(Notes(0).End())}, 96, 7), "format 7"},
      {"not MIDI", Str("RIFF....WAVEfmt "), "not a Standard MIDI File"},
      {"empty", Bytes{}, "not a Standard MIDI File"},
      {"header cut", HeaderChunk(1, 1, 96, 3), "ends inside its MIDI header"},
      {"SMPTE", MidiFile({TrackChunk(Notes(0).End())}, 0xE728), "SMPTE"},
      {"division 0", MidiFile({TrackChunk(Notes(0).End())}, 0), "division of 0"},
      {"no track", MidiFile({Chunk("XFIH", Str("info"))}), "no readable track"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto imported = ImportSong(c.File, "Other/Song.mid");
    ASSERT_FALSE(imported.Ok());
    EXPECT_NE(imported.Message().find(c.Message), std::string::npos) << imported.Message();
    EXPECT_NE(imported.Message().find("Other/Song.mid"), std::string::npos) << imported.Message();
  }
  // The file itself is well formed; the unknown encoding name alone causes the refusal.
  EXPECT_FALSE(
      ImportSong(MidiFile({Conductor(), TrackChunk(Notes(0).End())}), "a.mid", "EBCDIC").Ok());
}

}  // namespace
}  // namespace cantorelle::songimport::testing
