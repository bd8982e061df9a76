/*
 * Builds small MIDI files in memory, loads them through LoadMidiFile and checks which track is
 * picked as the melody, which tracks are offered as choices and on which steps a track's notes
 * start. NoteTrack turns a list of notes into the bytes of a track chunk, and Loaded puts such
 * chunks behind a conductor track and copies the loaded layer into a Song. Tracks are numbered
 * from 1 over the note tracks alone; a pick of 0 means that none fits.
 */
#include "lyrics/melody_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/midi_reader.h"
#include "tests/support/smf_builder.h"

namespace cantorelle {
namespace {

using testing::Bytes;

// The channel is the 0 to 15 value of the status byte, so the drum channel 10 is 9 here.
struct Note {
  int tick;
  int channel;
  int pitch;
  int duration;
};

// A note track: its name (none when empty), then the notes, each note-off before the note-ons
// of its tick.
Bytes NoteTrack(const std::string& name, std::vector<Note> notes) {
  struct Timed {
    int tick;
    bool on;
    Bytes bytes;
  };
  std::vector<Timed> events;
  for (const Note& n : notes) {
    events.push_back(
        {n.tick,
         true,
         {static_cast<uint8_t>(0x90 | n.channel), static_cast<uint8_t>(n.pitch), 100}});
    events.push_back({n.tick + n.duration,
                      false,
                      {static_cast<uint8_t>(0x80 | n.channel), static_cast<uint8_t>(n.pitch), 0}});
  }
  // At equal ticks the note-off goes first, so a pitch struck again on the tick where it ends is
  // closed before it opens anew, as between the chords of Chords. A note of duration 0 would get
  // its note-off before its note-on, so durations must be above 0.
  std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
    return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
  });
  testing::Track track;
  if (!name.empty()) {
    track.MetaText(0, 0x03, name);
  }
  // A track stores the ticks since the previous event, not absolute ones, and the sort keeps the
  // difference from going below 0. Ticks 0, 24, 24, 48 are written as 0, 24, 0, 24.
  int now = 0;
  for (const Timed& e : events) {
    track.Event(static_cast<uint32_t>(e.tick - now), e.bytes);
    now = e.tick;
  }
  return testing::TrackChunk(track.End());
}

// count notes of one pitch line: a sixteenth note (24 ticks at division 96) every `every` ticks.
std::vector<Note> Line(int count, int every, int channel, int pitch) {
  std::vector<Note> notes;
  for (int i = 0; i < count; ++i) {
    // The pitch climbs five semitones and starts over, so a line from 60 stays within 60 to 64.
    // The length is fixed: with a spacing of 12 neighbouring notes overlap, with 48 there are
    // gaps.
    notes.push_back({i * every, channel, pitch + i % 5, 24});
  }
  return notes;
}

// count chords of three notes, a quarter note each.
std::vector<Note> Chords(int count, int channel) {
  std::vector<Note> notes;
  for (int i = 0; i < count; ++i) {
    for (const int pitch : {60, 64, 67}) {
      notes.push_back({i * 96, channel, pitch, 96});
    }
  }
  return notes;
}

Song Loaded(const std::vector<Bytes>& tracks, bool kar = false) {
  std::vector<Bytes> chunks{testing::Conductor()};
  // These two chunks come before the note tracks, yet the note tracks keep their numbers 1, 2 and
  // so on.
  if (kar) {
    chunks.push_back(testing::TrackChunk(testing::Track().MetaText(0, 0x01, "@KMIDI").End()));
    chunks.push_back(testing::TrackChunk(testing::Track().MetaText(0, 0x01, "\\Hel").End()));
  }
  chunks.insert(chunks.end(), tracks.begin(), tracks.end());
  const auto layer = LoadMidiFile(testing::MidiFile(chunks), "t.mid", kar);
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is reported
  // here and a default Song goes back to the caller.
  EXPECT_TRUE(layer.Ok()) << layer.Message();
  Song song;
  if (layer.Ok()) {
    song.TrackCount = layer->TrackCount;
    song.Division = layer->Division;
    song.Tracks = layer->Tracks;
    song.Length = layer->Length;
  }
  return song;
}

struct PickCase {
  const char* name;
  std::vector<Bytes> tracks;
  int32_t melody;
};

TEST(MelodyTrack, PicksANamedTrackElseTheBusiestSingleLineInTheVoiceRange) {
  const std::vector<PickCase> cases = {
      {"a named vocal track wins over a busier line",
       {NoteTrack("Piano", Line(40, 24, 0, 60)), NoteTrack("Bass", Line(30, 48, 1, 36)),
        NoteTrack("Lead VOCALS", Line(10, 96, 2, 62))},
       3},
      {"every word in any case",
       {NoteTrack("x", Line(40, 24, 0, 60)), NoteTrack("the Words", Line(3, 96, 1, 30))},
       2},
      {"a named track without notes is passed over",
       {NoteTrack("Voice", {}), NoteTrack("Keys", Line(20, 24, 1, 60)),
        NoteTrack("Strings", Line(30, 96, 2, 90))},
       2},
      {"the drum track has the most notes, the melody the most outside channel 10",
       {NoteTrack("Drums", Line(200, 12, 9, 60)), NoteTrack("Tune", Line(50, 24, 3, 64)),
        NoteTrack("Other", Line(20, 24, 4, 64))},
       2},
      {"a chordal accompaniment has more notes and starts but overlaps",
       {NoteTrack("Pad", Chords(80, 0)), NoteTrack("Tune", Line(40, 48, 1, 67))},
       2},
      {"a bass line lies below C3",
       {NoteTrack("Bass", Line(80, 24, 1, 36)), NoteTrack("Tune", Line(20, 48, 2, 70))},
       2},
      {"legato playing a little into the next note is no overlap",
       {NoteTrack("Strings", Line(30, 24, 1, 90)),
        NoteTrack("Flute",
                  [] {
                    auto notes = Line(30, 24, 2, 72);
                    for (Note& n : notes) {
                      // Notes of 36 ticks with starts 24 apart sound 12 ticks into the next. The
                      // same pitch returns only after 120 ticks, so none is struck while it still
                      // sounds.
                      n.duration = 24 + 96 / 8;  // a 32nd note into the next
                    }
                    return notes;
                  }())},
       2},
      {"nothing fits",
       {NoteTrack("Drums", Line(50, 24, 9, 40)), NoteTrack("Bass", Line(50, 24, 0, 30))},
       0},
  };
  for (const PickCase& c : cases) {
    EXPECT_EQ(PickMelodyTrack(Loaded(c.tracks)), c.melody) << c.name;
  }
}

TEST(MelodyTrack, ReadsTheNamesOfTheNoteTracksOfMidiAndKaraokeFiles) {
  const std::vector<Bytes> tracks = {NoteTrack("Caf\xE9 Voice", Line(4, 96, 0, 60)),
                                     NoteTrack("", Line(6, 24, 1, 60))};
  for (const bool kar : {false, true}) {
    const std::vector<MelodyTrackChoice> choices = MelodyTrackChoices(Loaded(tracks, kar));
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].Number, 1);
    EXPECT_EQ(choices[0].Name, "Caf\xC3\xA9 Voice") << "windows-1252 bytes read as UTF-8";
    EXPECT_EQ(choices[0].NoteCount, 4);
    EXPECT_EQ(choices[1].Number, 2);
    EXPECT_EQ(choices[1].Name, "");
    EXPECT_EQ(choices[1].NoteCount, 6);
  }
}

TEST(MelodyTrack, TheFirstTrackNameEventNamesTheTrack) {
  testing::Track track;
  // Built by hand because NoteTrack writes at most one name, at the front. Neither the text event
  // before the name nor the second name after the note may replace "Vox".
  track.MetaText(0, 0x01, "a text, not a name").MetaText(0, 0x03, "Vox").NoteOn(0, 0, 60);
  track.NoteOff(24, 0, 60).MetaText(0, 0x03, "Later");
  const Song song = Loaded({testing::TrackChunk(track.End())});
  ASSERT_EQ(song.Tracks.size(), 1u);
  EXPECT_EQ(song.Tracks[0].Name, "Vox");
}

TEST(MelodyTrack, AChordIsOneNoteStartOnTheStepTheScoreDraws) {
  // Division 96: a step is 24 ticks. Ticks 0, 0, 0 (a chord), 10 (still step 0), 24, 70, 72.
  const Song song = Loaded({NoteTrack("", {{0, 0, 60, 10},
                                           {0, 0, 64, 10},
                                           {0, 0, 67, 10},
                                           {10, 0, 60, 10},
                                           {24, 0, 62, 10},
                                           {70, 0, 64, 1},
                                           {72, 0, 65, 10}})});
  // Ticks are divided by 24 and rounded down: 70 falls in step 2 and 72 in step 3, so seven notes
  // give four steps. Rounding to the nearest step would put 70 on step 3 as well.
  EXPECT_EQ(MelodySteps(song, 1), (std::vector<int32_t>{0, 1, 2, 3}));
  // The song has one note track, so neither 0 nor 2 names a track.
  EXPECT_TRUE(MelodySteps(song, 0).empty());
  EXPECT_TRUE(MelodySteps(song, 2).empty());
}

}  // namespace
}  // namespace cantorelle
