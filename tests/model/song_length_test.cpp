/*
 * Checks SongLengthSteps, which gives a song's length in steps of a quarter of a quarter note,
 * rounded down, taken from the track chunk that ends last. The tests build small MIDI files with
 * smf_builder.h and compare a single number. Unusable headers give 0, and damaged chunks count as
 * far as their events can be read.
 */
#include "model/song_length.h"

#include <gtest/gtest.h>

#include "tests/support/smf_builder.h"

namespace cantorelle {
namespace {

using testing::Bytes;
using testing::Chunk;
using testing::Conductor;
using testing::MidiFile;
using testing::Track;
using testing::TrackChunk;

struct LengthCase {
  const char* name;
  Bytes bytes;
  int32_t steps;
};

// The shared note track ends at 200 + 40 = 240 ticks, and 240 * 4 / 96 = 10 steps. At division 98
// the same ticks give 960 / 98, cut to 9. Without its end event the track counts up to the
// note-off at tick 200, which is 8 steps. With the note-off cut as well, the note-on at tick 0 is
// the last whole event.
TEST(SongLengthTest, LongestTrackChunkInSteps) {
  const Bytes notes = TrackChunk(Track().NoteOn(0, 0, 60).NoteOff(200, 0, 60).End(40));
  Bytes shortHeader = MidiFile({Conductor(), notes});
  shortHeader.resize(13);
  Bytes noEnd = MidiFile({Conductor(), notes});
  noEnd.resize(noEnd.size() - 4);  // the end-of-track event
  Bytes cutNoteOff = noEnd;
  cutNoteOff.resize(cutNoteOff.size() - 2);  // and the note-off's last two bytes
  const std::vector<LengthCase> cases = {
      {"empty", {}, 0},
      {"no header", Bytes(64, 0), 0},
      {"header cut before the division", shortHeader, 0},
      {"header only", MidiFile({}), 0},
      {"division 0", MidiFile({Conductor(), notes}, 0), 0},
      {"time-code division", MidiFile({Conductor(), notes}, 0xE728), 0},
      {"note track", MidiFile({Conductor(), notes}), 10},
      {"format 0 and format 2 count too", MidiFile({notes}, 96, 0), 10},
      {"conductor", MidiFile({Conductor(96 * 25), notes}), 100},
      {"truncating division", MidiFile({Conductor(), notes}, 98), 9},
      {"other chunk types are not tracks", MidiFile({Chunk("XFIH", Bytes(40, 0x7F)), notes}), 10},
      {"no end-of-track: the last event", noEnd, 8},
      {"no end-of-track: the last event read whole", cutNoteOff, 0},
      {"chunk running past the end",
       MidiFile({Conductor(), TrackChunk(Track().NoteOn(480, 0, 1), 1000)}), 20},
      {"chunk cut by its length",
       MidiFile({Conductor(), TrackChunk(Track().NoteOn(48, 0, 1).End(960), 4)}), 2},
      {"meta length as variable-length quantity",
       MidiFile({TrackChunk(Track().Meta(0, 1, Bytes(300, 0xFF)).End(192))}), 8},
      {"sysex",
       MidiFile({TrackChunk(Track()
                                .Event(24, {0xF0, 0x81, 0x00})
                                .Raw(Bytes(128, 0x7F))
                                .Event(24, {0xF7, 0x00})
                                .End(48))}),
       4},
      {"running status within and across chunks",
       MidiFile({TrackChunk(Track().NoteOn(0, 0, 60).Event(24, {61, 0}).End()),
                 TrackChunk(Track().Event(24, {62, 1}).End(24))}),
       2},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(SongLengthSteps(c.bytes), c.steps) << c.name;
  }
}

// Twenty deltas of 0x7FFFFFFF at four steps per tick go far past 32 bits, so the sum needs a wider
// type and the result is held at the maximum.
TEST(SongLengthTest, HugeTicksSaturateAtTheLargestStepCount) {
  Track track;
  for (int i = 0; i < 20; ++i) {
    track.Meta(0x7FFFFFFF, 0x01, {});
  }
  EXPECT_EQ(SongLengthSteps(MidiFile({TrackChunk(track.End())}, 1)), 0x7FFFFFFF);
  // A delta above the 32-bit range is tolerated and counts as 2^31 ticks.
  const Bytes huge = MidiFile({TrackChunk(Track().Raw({0x8F, 0xFF, 0xFF, 0xFF, 0x7F}).End())}, 96);
  // The 64-bit operand keeps 2^31 * 4 from overflowing in the expected value, which comes to
  // 89478485.
  EXPECT_EQ(SongLengthSteps(huge), (int64_t{1} << 31) * 4 / 96);
}

}  // namespace
}  // namespace cantorelle
