// Damaged files: each damage read as far as it is sound, with the repair named, and nothing that
// holds notes dropped.
#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "kar/kar_writer.h"
#include "model/midi_reader.h"

namespace cantorelle::songimport::testing {
namespace {

// The last note-off of Notes(0) falls on tick 336, and the lyric shares that tick: at 24 ticks a
// step it lands on step 14, which the damage test expects. End() is left to the caller, because
// one case needs the track without its end-of-track event.
Track NotesWithLyrics() {
  Track track = Notes(0);
  track.MetaText(0, 0x05, "end");
  return track;
}

// One damaged file and what must come of it. Repair is only a part of the expected message, looked
// for in the song's repairs; NoteTracks is compared with TrackCount, which leaves the conductor
// out.
struct Damage {
  const char* Name;
  Bytes File;
  std::string_view Repair;
  int32_t NoteTracks;
  int32_t Notes;  // in all note tracks
};

std::vector<Damage> Damages() {
  const Bytes sound = TrackChunk(NotesWithLyrics().End());
  Bytes pastEnd = MidiFile({Conductor(), TrackChunk(NotesWithLyrics().End(), 5000)});
  // A length past the end in the middle: the next track follows the end-of-track event.
  Bytes wrongLength = MidiFile(
      {Conductor(), TrackChunk(Notes(0).End(), 0x7FFFFFF0), TrackChunk(NotesWithLyrics().End())});
  Bytes noEnd = MidiFile({Conductor(), TrackChunk(NotesWithLyrics())});
  // Cut inside the last note-off: three notes are whole.
  Bytes cut = MidiFile({Conductor(), TrackChunk(Notes(0))});
  cut.resize(cut.size() - 1);
  Bytes trailing = MidiFile({Conductor(), sound});
  Append(trailing, {0x00, 0x00, 0x0A});
  Track afterEnd = NotesWithLyrics();
  afterEnd.End().Raw({0x00, 0x90, 0x40, 0x40, 0x00});
  Bytes unknown = MidiFile({Conductor(), Chunk("XFIH", Str("some information")), sound});
  // A format-0 song that begins with a data byte: read as running status it would lose all.
  Track dataFirst;
  dataFirst.Raw({0x00, 0x40, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
  for (int i = 0; i < 4; ++i) {
    dataFirst.NoteOn(i == 0 ? 0 : 48, 0, 60 + i).NoteOff(48, 0, 60 + i);
  }
  dataFirst.MetaText(0, 0x05, "end");
  Bytes junkBetween = MidiFile({Conductor(), sound});
  junkBetween.insert(junkBetween.begin() + 14 + static_cast<long>(Conductor().size()),
                     {0x01, 0x02, 0x03});
  // The end-of-track event without its length byte ("00 FF 2F" at the chunk's end), in the
  // last track and in one that another track follows.
  Track cutEnd = NotesWithLyrics();
  cutEnd.Raw({0x00, 0xFF, 0x2F});
  Track cutEndFirst = Notes(0);
  cutEndFirst.Raw({0x00, 0xFF, 0x2F});
  return {
      {"end-of-track without its length byte", MidiFile({Conductor(), TrackChunk(cutEnd)}),
       "Track 1's end-of-track event lacks its length byte: it was completed", 1, 4},
      {"end-of-track without its length byte, a track behind",
       MidiFile({Conductor(), TrackChunk(cutEndFirst), TrackChunk(NotesWithLyrics().End())}),
       "Track 1's end-of-track event lacks its length byte", 2, 8},
      {"chunk length past the end", pastEnd, "runs past the end of the file", 1, 4},
      {"wrong length, a track behind", wrongLength, "runs past the end of the file", 2, 8},
      {"no end-of-track", noEnd, "has no end-of-track event: one was added", 1, 4},
      {"cut inside an event", cut, "ends inside an event", 1, 4},
      {"bytes after the last chunk", trailing, "3 bytes behind the last chunk were ignored", 1, 4},
      {"bytes after the end-of-track", MidiFile({Conductor(), TrackChunk(afterEnd)}),
       "5 bytes after its end-of-track event ignored", 1, 4},
      {"unknown chunk", unknown, "unknown chunk \"XFIH\" of 16 bytes was skipped", 1, 4},
      {"data byte first", MidiFile({TrackChunk(dataFirst.End())}, 96, 0),
       "1 data byte before its first status byte skipped", 1, 4},
      {"bytes between chunks", junkBetween, "3 bytes between two chunks were skipped", 1, 4},
      {"system messages",
       MidiFile(
           {Conductor(),
            TrackChunk(
                Notes(0).Event(0, {0xF1, 0x10}).Event(0, {0xF8}).MetaText(0, 0x05, "end").End())}),
       "2 system messages", 1, 4},
  };
}

TEST(DamageTest, EachDamageIsRepairedAndNamed) {
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.Name);
    const ImportedSong song = Import(d.File);
    EXPECT_TRUE(Mentions(song.Repairs, d.Repair)) << ::testing::PrintToString(song.Repairs);
    EXPECT_EQ(song.Loaded.TrackCount, d.NoteTracks);
    int32_t notes = 0;
    for (const TrackNotes& track : song.Loaded.Tracks) {
      notes += track.NoteCount;
    }
    EXPECT_EQ(notes, d.Notes);
    if (std::string_view(d.Name) != "cut inside an event") {
      EXPECT_EQ(LyricsOf(song), (Lyrics{{14, "end"}}));
    }
    // Every repaired song can be saved, and the saved file loads again with its notes.
    const auto saved = SaveKarFile(SaveInputOf(song.Loaded));
    ASSERT_TRUE(saved.Ok()) << saved.Message();
    const auto reloaded = LoadMidiFile(saved->Bytes, "saved.kar", true);
    ASSERT_TRUE(reloaded.Ok()) << reloaded.Message();
    ASSERT_EQ(reloaded->Tracks.size(), song.Loaded.Tracks.size());
    for (std::size_t t = 0; t < reloaded->Tracks.size(); ++t) {
      EXPECT_EQ(reloaded->Tracks[t].Notes, song.Loaded.Tracks[t].Notes);
      EXPECT_FALSE(reloaded->Tracks[t].EndOfTrackCut);
    }
  }
}

// The counterpart of the damage cases: the same track, left whole, must not set off a repair.
TEST(DamageTest, ASoundFileHasNoRepairs) {
  const ImportedSong song = Import(MidiFile({Conductor(), TrackChunk(NotesWithLyrics().End())}));
  EXPECT_TRUE(song.Repairs.empty()) << ::testing::PrintToString(song.Repairs);
}

TEST(DamageTest, AnIncompleteChannelEventIsDroppedAndTheNextOneRead) {
  // A note-off whose velocity byte is missing: the next note-on's status byte stands there.
  Track track;
  // Raw adds no delta time, so the note-on follows the cut note-off directly and takes over its
  // tick: 0 + 48 = 48. The first note loses its note-off but is still counted.
  track.NoteOn(0, 0, 60).Event(48, {0x80, 60}).Raw({0x90, 62, 64}).NoteOff(48, 0, 62);
  const ImportedSong song = Import(MidiFile({Conductor(), TrackChunk(track.End())}));
  EXPECT_TRUE(Mentions(song.Repairs, "1 event cut short by a status byte dropped"));
  ASSERT_EQ(song.Loaded.Tracks[0].NoteCount, 2);
  EXPECT_EQ(song.Loaded.Tracks[0].Notes[1].StartTick, 48);
}

TEST(DamageTest, TheHeaderCountDiffersFromTheTracks) {
  const ImportedSong song = Import(
      MidiFile({Conductor(), TrackChunk(Notes(0).End()), TrackChunk(Notes(1).End())}, 96, 1, 2));
  EXPECT_EQ(song.Loaded.TrackCount, 2);
  EXPECT_TRUE(Mentions(song.Repairs, "announces 2 tracks; the file holds 3"));
}

}  // namespace
}  // namespace cantorelle::songimport::testing
