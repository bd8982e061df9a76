/*
 * Builds small MIDI files in memory, loads them through the reader and compares either the error
 * kind and message or the resulting tracks, notes and length. Valid files start from chunks made
 * by the helpers here, and the failure cases damage a valid file in one place, so a failing check
 * points at one rule. Plain and karaoke loads go through the same wrapper with a flag: a plain
 * load takes its note tracks from the chunk behind the conductor on, a karaoke load skips two more
 * chunks first. Where the length matters, it is also compared with the separate walk in
 * SongLengthSteps, and the two must agree.
 */
#include "model/midi_reader.h"

#include <gtest/gtest.h>

#include "model/song_length.h"
#include "tests/support/smf_builder.h"

namespace cantorelle {
namespace {

using testing::Bytes;
using testing::Chunk;
using testing::Conductor;
using testing::MidiFile;
using testing::Track;
using testing::TrackChunk;

// Lower case, while the expected messages hold C:\SONGS\DEMO.MID, so a message check on this path
// covers the upper-casing too.
constexpr std::string_view kPath = "c:\\songs\\demo.mid";

Result<MidiLayer> Load(const Bytes& bytes, bool kar = false) {
  return LoadMidiFile(bytes, kPath, kar);
}

// A note track with one note of pitch `pitch` on channel 0, 10 ticks long.
Bytes OneNoteTrack(int pitch) {
  return TrackChunk(Track().NoteOn(0, 0, pitch).NoteOff(10, 0, pitch).End());
}

// The conductor counts towards `count`, so 3 gives two note tracks. The pitch of a note is the
// index of its chunk in the file, which lets a test tell from a loaded note which chunk it came
// from.
std::vector<Bytes> Chunks(int count) {
  std::vector<Bytes> chunks{Conductor()};
  for (int i = 1; i < count; ++i) {
    chunks.push_back(OneNoteTrack(i));
  }
  return chunks;
}

// Overwrites `size` bytes from `offset` on with `value`, big-endian: 1000 in four bytes becomes 00
// 00 03 E8. The file is taken by value, so the caller's copy stays whole for the next case.
// Nothing checks the range: offset + size must not pass the end of the file.
Bytes WithHeaderField(Bytes file, std::size_t offset, uint32_t value, int size) {
  for (int k = 0; k < size; ++k) {
    // The highest byte goes first: for four bytes the shifts are 24, 16, 8 and 0.
    file[offset + k] = static_cast<uint8_t>(value >> (8 * (size - 1 - k)));
  }
  return file;
}

struct FailureCase {
  const char* name;
  Bytes bytes;
  bool kar;
  std::string message;  // empty: a failure without a message of the reader's own
};

TEST(MidiReaderTest, FailuresCarryTheReadersOwnMessageOrAReason) {
  const std::string notValid = ".  It is not a valid MIDI file.";
  // Offsets the cases below rely on: header length at 4, format at 8, chunk count at 10, division
  // at 12, conductor tag at 14 and conductor length at 18. A cut after 9 bytes therefore leaves
  // half the format field, and a cut after 20 bytes half the conductor's length.
  const Bytes good = MidiFile(Chunks(3));
  // Its only event is a note-on, so the reader runs out of bytes while still looking for the
  // end-of-track event.
  const Bytes noNoteEnd = MidiFile({Conductor(), TrackChunk(Track().NoteOn(0, 0, 60))});
  // Track numbers in the messages count note tracks, not chunks. A plain load of three chunks with
  // four announced misses chunk 3, which is track 3. A karaoke load of four chunks with five
  // announced skips chunks 1 and 2, finds track 1 in chunk 3 and misses track 2. Fields with their
  // top bit set, quantities above the signed 32-bit range and files with no chunk left for a note
  // track expect an empty message here; data that just ends early expects a text naming the place.
  const std::vector<FailureCase> cases = {
      {"empty file", {}, false, "Missing MIDI Header Track in C:\\SONGS\\DEMO.MID" + notValid},
      {"not a header", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96}, false,
       "Missing MIDI Header Track in C:\\SONGS\\DEMO.MID" + notValid},
      {"three bytes of a tag", Bytes{'M', 'T', 'h'}, false,
       "Missing MIDI Header Track in C:\\SONGS\\DEMO.MID" + notValid},
      {"format 0", MidiFile(Chunks(3), 96, 0), false,
       "This is not a Type 1 MIDI file.  Please convert the file into a Type 1 MIDI file."},
      {"format 2", MidiFile(Chunks(3), 96, 2), true,
       "This is not a Type 1 MIDI file.  Please convert the file into a Type 1 MIDI file."},
      {"format top bit", MidiFile(Chunks(3), 96, 0x8001), false, ""},
      {"count top bit", MidiFile(Chunks(3), 96, 1, 0x8003), false, ""},
      {"time-code division", MidiFile(Chunks(3), 0xE728), false, ""},
      {"division 0", MidiFile(Chunks(3), 0), false,
       "The MIDI file C:\\SONGS\\DEMO.MID has a division of 0 ticks per quarter note" + notValid},
      {"header length top bit", WithHeaderField(good, 4, 0x80000006u, 4), false, ""},
      {"header cut in the format", Bytes(good.begin(), good.begin() + 9), false,
       "The MIDI file C:\\SONGS\\DEMO.MID ends inside its header or a track chunk header" +
           notValid},
      {"no conductor tag", WithHeaderField(good, 14, 0x4D547278, 4), false,
       "Missing MIDI Track 0 in C:\\SONGS\\DEMO.MID" + notValid},
      {"header length past the end", WithHeaderField(good, 4, 1000, 4), false,
       "Missing MIDI Track 0 in C:\\SONGS\\DEMO.MID" + notValid},
      {"conductor length top bit", WithHeaderField(good, 18, 0xFFFFFFF0u, 4), false, ""},
      {"conductor length field cut", Bytes(good.begin(), good.begin() + 20), false,
       "The MIDI file C:\\SONGS\\DEMO.MID ends inside its header or a track chunk header" +
           notValid},
      {"one chunk only", MidiFile(Chunks(1)), false, ""},
      {"no chunk counted", MidiFile(Chunks(3), 96, 1, 0), false, ""},
      {"karaoke file of three chunks", MidiFile(Chunks(3), 96, 1, 3), true, ""},
      {"karaoke load of a two-chunk file", MidiFile(Chunks(2)), true, ""},
      {"more chunks announced than held", MidiFile(Chunks(3), 96, 1, 4), false,
       "Missing MIDI Track 3 in C:\\SONGS\\DEMO.MID" + notValid},
      {"karaoke, more chunks announced", MidiFile(Chunks(4), 96, 1, 5), true,
       "Missing MIDI Track 2 in C:\\SONGS\\DEMO.MID" + notValid},
      {"track without end-of-track", noNoteEnd, false,
       "MIDI Track 1 in C:\\SONGS\\DEMO.MID ends before its end-of-track event" + notValid},
      {"delta above 32 bits signed",
       MidiFile({Conductor(), TrackChunk(Track().Raw({0x88, 0x80, 0x80, 0x80, 0x00}).End())}),
       false, ""},
      {"sysex length above 32 bits signed",
       MidiFile({Conductor(), TrackChunk(Track().Raw({0x00, 0xF0, 0x88, 0x80, 0x80, 0x80, 0x00}))}),
       false, ""},
      {"ticks of a track with notes above 32 bits signed",
       MidiFile({Conductor(),
                 TrackChunk(Track().NoteOn(0x7FFFFFFF, 0, 60).NoteOff(0x7FFFFFFF, 0, 60).End())}),
       false, ""},
      {"sysex body past the end",
       MidiFile({Conductor(), TrackChunk(Track().Raw({0x00, 0xF0, 0x05, 0x01}))}), false,
       "MIDI Track 1 in C:\\SONGS\\DEMO.MID ends before its end-of-track event" + notValid},
      {"song longer than the lyric grid holds (a conductor ending at tick 2^31 - 1)",
       MidiFile({TrackChunk(Track().End(0x7FFFFFFF)), OneNoteTrack(60)}, 1), false,
       "The MIDI file C:\\SONGS\\DEMO.MID is 2147483647 steps long; songs of at most 4194304 "
       "steps can be edited."},
      {"meta body past the end",
       MidiFile({Conductor(), TrackChunk(Track().Raw({0x00, 0xFF, 0x01, 0x81, 0x00, 0x41}))}),
       false, "MIDI Track 1 in C:\\SONGS\\DEMO.MID ends before its end-of-track event" + notValid},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Load(c.bytes, c.kar);
    EXPECT_FALSE(result.Ok());
    if (c.message.empty()) {
      // No message box of its own: a reason for the load's generic message (its texts are
      // checked with that message, in the load's tests).
      EXPECT_EQ(result.Kind(), ErrorKind::Unexplained);
      EXPECT_FALSE(HasMessage(result.Error()));
      // The reason is still readable text, so Message() is not empty although HasMessage says
      // there is none.
      EXPECT_NE(result.Message(), "");
    } else {
      EXPECT_EQ(result.Message(), c.message);
    }
  }
}

TEST(MidiReaderTest, MessagesUpperCaseTheLettersOfThePath) {
  // Two chunks with three announced, the shortest way to a message that holds the path. The path
  // has letters outside ASCII, which must change case as well, while the digit, hyphen, dot and
  // slashes stay.
  const Bytes file = MidiFile(Chunks(2), 96, 1, 3);
  const auto result = LoadMidiFile(file, "/home/zoë/Chansons/été-1.mid", false);
  EXPECT_EQ(result.Message(),
            "Missing MIDI Track 2 in /HOME/ZOË/CHANSONS/ÉTÉ-1.MID.  It is not a "
            "valid MIDI file.");
}

TEST(MidiReaderTest, TwentyChunksGiveFifteenNoteTracksOrThirteenForKaraoke) {
  // Seventeen sound chunks, and three broken or foreign ones follow to make twenty. Only the first
  // sixteen count for notes: 16 - 1 = 15 tracks in a plain load, 16 - 3 = 13 in a karaoke load.
  std::vector<Bytes> chunks = Chunks(17);
  // Chunks behind the sixteenth are never read by the note reader.
  chunks.push_back(Chunk("XXXX", {1, 2, 3}));
  // A note-on that ends after its status byte, without an end-of-track event: reading it as a note
  // track would fail the load.
  chunks.push_back(TrackChunk(Track().Raw({0x00, 0x90})));
  chunks.push_back(Chunk("MTrk", {}, 0x7FFFFFFF));
  const Bytes file = MidiFile(chunks);
  for (const bool kar : {false, true}) {
    const auto result = Load(file, kar);
    ASSERT_TRUE(result.Ok()) << result.Message();
    const int32_t expected = kar ? 13 : 15;
    ASSERT_EQ(result->TrackCount, expected);
    ASSERT_EQ(result->Tracks.size(), static_cast<std::size_t>(expected));
    for (int32_t t = 1; t <= expected; ++t) {
      const TrackNotes& track = result->Tracks[t - 1];
      ASSERT_EQ(track.NoteCount, 1);
      // The pitch shows the source chunk: plain track t is chunk t, karaoke track t is chunk t +
      // 2.
      EXPECT_EQ(track.Notes[0].Pitch, t + (kar ? 2 : 0)) << "track " << t;
    }
  }
}

TEST(MidiReaderTest, KaraokeChunksAreSkippedByTheirLengthsWhateverTheirTags) {
  // The bodies of the two skipped chunks make no sense as events and have no end-of-track event.
  // Only their lengths, 3 and 300, lead to the fourth chunk, the one note track left.
  const Bytes file = MidiFile({Conductor(), Chunk("abcd", {0x00, 0x90, 0x3C}),
                               Chunk("MTrk", Bytes(300, 0x91)), OneNoteTrack(70)});
  const auto result = Load(file, true);
  ASSERT_TRUE(result.Ok()) << result.Message();
  ASSERT_EQ(result->TrackCount, 1);
  ASSERT_EQ(result->Tracks[0].NoteCount, 1);
  EXPECT_EQ(result->Tracks[0].Notes[0].Pitch, 70);
}

TEST(MidiReaderTest, NextChunkMustFollowTheEndOfTrackEventRightBehindIt) {
  // One byte too many behind a proper end-of-track event; the next track has its extra byte inside
  // the event, announced by a length of 1. In both, the reader looks for the next tag right behind
  // the three bytes of a plain end-of-track event and so starts one byte early.
  const Bytes trailing = TrackChunk(Track().NoteOn(0, 0, 60).End().Raw({0x00}));
  const Bytes longEnd = TrackChunk(Track().NoteOn(0, 0, 60).Event(0, {0xFF, 0x2F, 0x01, 0x00}));
  for (const Bytes& first : {trailing, longEnd}) {
    const auto result = Load(MidiFile({Conductor(), first, OneNoteTrack(62)}));
    EXPECT_EQ(result.Message(),
              "Missing MIDI Track 2 in C:\\SONGS\\DEMO.MID.  It is not a valid MIDI file.");
    // Behind the last note track the extra bytes go unnoticed.
    const auto last = Load(MidiFile({Conductor(), OneNoteTrack(62), first}));
    ASSERT_TRUE(last.Ok()) << last.Message();
    EXPECT_EQ(last->Tracks[1].NoteCount, 1);
  }
}

TEST(MidiReaderTest, NoteTrackChunkLengthIsNeverRead) {
  // Two notes with different ends, the first 24 ticks long and the second never ended, so the
  // comparison covers both durations and starts.
  const Track events = Track().NoteOn(0, 0, 60).NoteOff(24, 0, 60).NoteOn(0, 0, 62).End(24);
  const auto right = Load(MidiFile({Conductor(), TrackChunk(events), OneNoteTrack(64)}));
  ASSERT_TRUE(right.Ok()) << right.Message();
  // A length of nothing, one that ends inside the first event and one far past the file. The next
  // chunk is found from the end-of-track event, so all three must give the notes of the correct
  // file. Do not carry this over to the conductor, whose length is used to find the first note
  // track.
  for (const uint32_t wrong : {0u, 3u, 0xFFFFFFFFu}) {
    const auto result = Load(MidiFile({Conductor(), TrackChunk(events, wrong), OneNoteTrack(64)}));
    ASSERT_TRUE(result.Ok()) << result.Message();
    EXPECT_EQ(result->Tracks[0].Notes, right->Tracks[0].Notes);
    EXPECT_EQ(result->Tracks[1].Notes, right->Tracks[1].Notes);
  }
}

TEST(MidiReaderTest, RunningStatusSurvivesMetaSysexAndTheNextTrack) {
  // The deltas add up to note-ons at 0 and 10 and the velocity-0 event at 20. The meta event at 5
  // and the sysex at 15 stand between them, and neither may clear the status 0x91.
  const Bytes first = TrackChunk(Track()
                                     .NoteOn(0, 1, 60)
                                     .Meta(5, 0x01, {'a', 'b', 'c'})
                                     .Event(5, {62, 64})  // note-on under running status 0x91
                                     .Event(5, {0xF0, 0x02, 0x7E, 0xF7})
                                     .Event(5, {60, 0})  // velocity 0: ends the first note
                                     .End());
  // Starts with a data byte, so it is a note only if the status outlives the end of the first
  // track.
  const Bytes second = TrackChunk(Track().Event(7, {64, 100}).End());  // still 0x91
  const auto result = Load(MidiFile({Conductor(), first, second}));
  ASSERT_TRUE(result.Ok()) << result.Message();
  const auto& notes = result->Tracks[0].Notes;
  ASSERT_EQ(notes.size(), 2u);
  // The fields are start tick, status, pitch and duration. The first note lasts from 0 to 20; the
  // second is never ended and keeps duration 0.
  EXPECT_EQ(notes[0], (NoteEvent{0, 0x91, 60, 20}));
  EXPECT_EQ(notes[1], (NoteEvent{10, 0x91, 62, 0}));
  ASSERT_EQ(result->Tracks[1].NoteCount, 1);
  EXPECT_EQ(result->Tracks[1].Notes[0], (NoteEvent{7, 0x91, 64, 0}));
}

TEST(MidiReaderTest, DataByteBeforeAnyRunningStatusIsReadAsTheNextDeltaTime) {
  // Delta 3, then 0x05 with no running status yet: 0x05 is the next delta time.
  const Bytes track = TrackChunk(Track().Event(3, {0x05}).Raw({0x90, 60, 64}).End());
  const auto result = Load(MidiFile({Conductor(), track}));
  ASSERT_TRUE(result.Ok()) << result.Message();
  ASSERT_EQ(result->Tracks[0].NoteCount, 1);
  // Both deltas count: 3 + 5 = 8.
  EXPECT_EQ(result->Tracks[0].Notes[0].StartTick, 8);
}

TEST(MidiReaderTest, OneAndTwoDataByteEventsAreSkippedExplicitAndUnderRunningStatus) {
  // Six events of one tick each come before the note, which puts it at tick 7. Taking one data
  // byte too many or too few for any of them would read a delta as data or the reverse, and the
  // note would move or vanish.
  const Bytes track = TrackChunk(Track()
                                     .Event(1, {0xC2, 5})  // program change
                                     .Event(1, {6})        // running 0xC2
                                     .Event(1, {0xB3, 7, 100})
                                     .Event(1, {10, 64})  // running 0xB3
                                     .Event(1, {0xE0, 0, 64})
                                     .Event(1, {0xD4, 9})
                                     .NoteOn(1, 4, 50)
                                     .End());
  const auto result = Load(MidiFile({Conductor(), track}));
  ASSERT_TRUE(result.Ok()) << result.Message();
  ASSERT_EQ(result->Tracks[0].NoteCount, 1);
  EXPECT_EQ(result->Tracks[0].Notes[0], (NoteEvent{7, 0x94, 50, 0}));
}

TEST(MidiReaderTest, NoteOffsPairWithTheLatestNoteOfTheirChannelAndPitch) {
  const Bytes track = TrackChunk(Track()
                                     .NoteOn(0, 0, 60)     // 1: overlapped by note 2
                                     .NoteOn(10, 0, 60)    // 2: both note-offs pair with it
                                     .NoteOff(10, 0, 60)   // t20
                                     .NoteOff(10, 0, 60)   // t30
                                     .NoteOn(0, 1, 60)     // 3: channel 1
                                     .NoteOff(5, 2, 60)    // channel 2 never ends it
                                     .NoteOn(5, 2, 60, 0)  // nor a note-on 0 of channel 2
                                     .NoteOff(5, 1, 61)    // nor another pitch
                                     .NoteOn(5, 1, 60, 0)  // t50: ends note 3
                                     .NoteOn(0, 1, 72)     // 4: ended by a running note-off
                                     .Event(4, {0x81, 72, 0})
                                     .Event(2, {72, 0})  // running 0x81: overwrites, t56
                                     .End());
  const auto result = Load(MidiFile({Conductor(), track}));
  ASSERT_TRUE(result.Ok()) << result.Message();
  // Note 1 keeps duration 0, since note 2 is the later one when the note-offs arrive. Note 2 is
  // first given 20 - 10 = 10, then the second note-off replaces it with 30 - 10 = 20. In the same
  // way note 4 goes from 4 to 56 - 50 = 6.
  const std::vector<NoteEvent> expected = {
      {0, 0x90, 60, 0}, {10, 0x90, 60, 20}, {30, 0x91, 60, 20}, {50, 0x91, 72, 6}};
  EXPECT_EQ(result->Tracks[0].Notes, expected);
}

TEST(MidiReaderTest, NotesAreNeverPairedAcrossTracksAndUnpairedNoteOffsChangeNothing) {
  // The leading note-off has no note before it. The one in the second track matches this note in
  // channel and pitch; pairing them would give a duration of 20 - 5 = 15 instead of 0.
  const Bytes first = TrackChunk(Track().NoteOff(0, 0, 60).NoteOn(5, 0, 60).End());
  const Bytes second = TrackChunk(Track().NoteOff(20, 0, 60).End());
  const auto result = Load(MidiFile({Conductor(), first, second}));
  ASSERT_TRUE(result.Ok()) << result.Message();
  EXPECT_EQ(result->Tracks[0].Notes, (std::vector<NoteEvent>{{5, 0x90, 60, 0}}));
  EXPECT_EQ(result->Tracks[1].NoteCount, 0);
}

TEST(MidiReaderTest, TrackWithoutNotesIsEmpty) {
  // A note-on of velocity 0 counts as a note-off, so it must not create a note even when nothing
  // is sounding.
  const Bytes silent = TrackChunk(Track().NoteOn(0, 0, 60, 0).Event(10, {0xB0, 7, 100}).End());
  const auto result = Load(MidiFile({Conductor(), silent, OneNoteTrack(64)}));
  ASSERT_TRUE(result.Ok()) << result.Message();
  const TrackNotes& track = result->Tracks[0];
  EXPECT_EQ(track.NoteCount, 0);
  EXPECT_TRUE(track.Notes.empty());
  EXPECT_EQ(result->Tracks[1].NoteCount, 1);
}

TEST(MidiReaderTest, TrackOfMoreThan32767NotesLoads) {
  // More than a signed 16-bit count can hold.
  constexpr int kNotes = 40000;
  Track track;
  track.NoteOn(0, 3, 10);
  for (int i = 1; i < kNotes; ++i) {
    // Two data bytes per note, one tick apart, with a velocity above 0, so each one starts a note
    // and none ends. The last starts at tick 39999 with pitch 39999 % 100 = 99.
    track.Event(1, {i % 100, 80});  // running status 0x93
  }
  const auto result = Load(MidiFile({Conductor(), TrackChunk(track.End())}));
  ASSERT_TRUE(result.Ok()) << result.Message();
  const TrackNotes& notes = result->Tracks[0];
  ASSERT_EQ(notes.NoteCount, kNotes);
  ASSERT_EQ(notes.Notes.size(), static_cast<std::size_t>(kNotes));
  EXPECT_EQ(notes.Notes.back(), (NoteEvent{kNotes - 1, 0x93, (kNotes - 1) % 100, 0}));
}

TEST(MidiReaderTest, MetaLengthIsAVariableLengthQuantity) {
  // A length of 200 takes two bytes, 0x81 0x48. The body is filled with note-on status bytes, so a
  // reader that took only one length byte or stopped early would run into them as events.
  const Bytes track =
      TrackChunk(Track().Meta(0, 0x01, Bytes(200, 0x90)).NoteOn(3, 2, 61).NoteOff(4, 2, 61).End());
  const auto result = Load(MidiFile({Conductor(), track}));
  ASSERT_TRUE(result.Ok()) << result.Message();
  EXPECT_EQ(result->Tracks[0].Notes, (std::vector<NoteEvent>{{3, 0x92, 61, 4}}));
}

TEST(MidiReaderTest, HeaderLengthLocatesTheConductor) {
  Bytes file = MidiFile(Chunks(2));
  // The low byte of the header length, raised from 6 to 10. The conductor then starts at 8 + 10 =
  // 18 instead of 14, while the format, count and division keep their places.
  file[7] = 10;  // four extra header bytes
  file.insert(file.begin() + 14, {0xAA, 0xBB, 0xCC, 0xDD});
  const auto result = Load(file);
  ASSERT_TRUE(result.Ok()) << result.Message();
  EXPECT_EQ(result->Division, 96);
  EXPECT_EQ(result->TrackCount, 1);
}

// Every prefix of a valid file gives a clean failure with a message of the reader's own, until
// only the length byte of the last end-of-track event, which is never read, is missing.
TEST(MidiReaderTest, EveryTruncationOfAValidFileFailsWithAMessage) {
  // Four chunks behind the conductor, so a karaoke load still has two note tracks and both loads
  // succeed on the whole file. The delta 0x4000 takes three bytes, which puts some of the cuts
  // inside a quantity; others fall inside the sysex, the meta events and the chunk headers.
  const Bytes file = MidiFile(
      {Conductor(96), TrackChunk(Track().Meta(0, 0x01, {'@', 'K'}).End()),
       TrackChunk(Track().End(5)),
       TrackChunk(
           Track().NoteOn(0, 0, 60).Event(0x4000, {0xF0, 0x01, 0xF7}).NoteOff(1, 0, 60).End()),
       TrackChunk(Track().Meta(0, 0x03, {'x'}).NoteOn(1, 0, 61).Event(2, {61, 0}).End())});
  for (const bool kar : {false, true}) {
    ASSERT_TRUE(Load(file, kar).Ok());
    // Stops at two bytes short of the whole file; the prefix that lacks one byte is the case that
    // loads, below.
    for (std::size_t n = 0; n + 1 < file.size(); ++n) {
      const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
      const auto result = Load(prefix, kar);
      EXPECT_FALSE(result.Ok()) << "length " << n;
      EXPECT_FALSE(result.Message().empty()) << "length " << n;
    }
    EXPECT_TRUE(Load(Bytes(file.begin(), file.end() - 1), kar).Ok());
  }
}

TEST(MidiReaderTest, LengthIsTheLongestTrackChunkOfTheFile) {
  // Ends at tick 96 + 96 = 192. With division 96 a step is 24 ticks, so this chunk is 8 steps
  // long.
  const Bytes notes = TrackChunk(Track().NoteOn(0, 0, 60).NoteOff(96, 0, 60).End(96));
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    bool kar;
    int32_t steps;
  };
  // The seventeenth chunk gives no note track, yet it still counts for the length: 960 / 24 = 40
  // steps.
  std::vector<Bytes> beyondCap = Chunks(16);
  beyondCap.push_back(TrackChunk(Track().End(96 * 10)));
  // A part of a step is dropped: the conductor of 3 * 96 + 20 = 308 ticks gives 12 steps, not 13.
  // In the karaoke case the longest chunk is a skipped one, 480 / 24 = 20.
  const std::vector<Case> cases = {
      {"note track", {Conductor(10), notes}, false, 8},
      {"conductor", {Conductor(96 * 3 + 20), notes}, false, 12},
      {"karaoke chunk", {Conductor(), TrackChunk(Track().End(480)), Conductor(), notes}, true, 20},
      {"chunk beyond the cap", beyondCap, false, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = MidiFile(c.chunks);
    const auto result = Load(file, c.kar);
    ASSERT_TRUE(result.Ok()) << result.Message();
    EXPECT_EQ(result->Length, c.steps);
    EXPECT_EQ(SongLengthSteps(file), c.steps);
  }
}

TEST(MidiReaderTest, LengthAgreesWithSongLengthStepsWhenNoteTrackLengthsAreWrong) {
  // The note track's stated length cuts it short, and the conductor leaves running status
  // behind: the song-length walk sees other bytes than the note reader and both agree.
  const Bytes conductor = TrackChunk(Track().Event(0, {0xB0, 7, 100}).End(10));
  // The stated length of 4 covers just the first note-on: delta, status, pitch and velocity. The
  // velocity-0 event 300 ticks later and the end-of-track event lie behind it, where the note
  // reader goes on reading.
  const Bytes notes = TrackChunk(Track().NoteOn(0, 0, 60).Event(300, {60, 0}).End(20), 4);
  const Bytes file = MidiFile({conductor, notes, OneNoteTrack(50)});
  const auto result = Load(file);
  ASSERT_TRUE(result.Ok()) << result.Message();
  // Compared with the other walk rather than with a fixed number: what matters here is that the
  // two do not drift apart on a file whose lengths are wrong.
  EXPECT_EQ(result->Length, SongLengthSteps(file));
}

}  // namespace
}  // namespace cantorelle
