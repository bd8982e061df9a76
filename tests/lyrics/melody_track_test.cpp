/*
 * Checks how the track a singer follows is guessed from a MIDI file and how its notes become steps
 * of the score. The helpers describe tracks as notes in absolute ticks and encode them as file
 * bytes; Loaded runs those through LoadMidiFile, so reading and scoring are tested together.
 * Tracks are numbered from 1, with 0 for no pick, while scores are indexed from 0. Sung, Arpeggio,
 * Chords and Line differ in rests, leaps and density, which lets a case set a voice against
 * something busier.
 */
#include "lyrics/melody_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "model/midi_reader.h"
#include "tests/support/smf_builder.h"

namespace cantorelle {
namespace {

using testing::Bytes;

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
    // The low four bits of a status byte hold the channel: 0x90 is note-on and 0x80 note-off, so
    // channel 9 gives 0x99 and 0x89.
    events.push_back(
        {n.tick,
         true,
         {static_cast<uint8_t>(0x90 | n.channel), static_cast<uint8_t>(n.pitch), 100}});
    events.push_back({n.tick + n.duration,
                      false,
                      {static_cast<uint8_t>(0x80 | n.channel), static_cast<uint8_t>(n.pitch), 0}});
  }
  std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
    // Chords repeats pitch 60 at tick 96, just where the earlier 60 ends. With the note-on first,
    // the note-off after it would cut the new note instead of the old one. The stable sort keeps a
    // chord's notes in the order given.
    return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
  });
  testing::Track track;
  if (!name.empty()) {
    track.MetaText(0, 0x03, name);
  }
  int now = 0;
  for (const Timed& e : events) {
    // A MIDI track stores the time since the previous event: ticks 0, 96, 96 are written as 0, 96,
    // 0.
    track.Event(static_cast<uint32_t>(e.tick - now), e.bytes);
    now = e.tick;
  }
  return testing::TrackChunk(track.End());
}

// count notes of one pitch line: a sixteenth note (24 ticks at division 96) every `every` ticks.
std::vector<Note> Line(int count, int every, int channel, int pitch) {
  std::vector<Note> notes;
  for (int i = 0; i < count; ++i) {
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
  if (kar) {
    chunks.push_back(testing::TrackChunk(testing::Track().MetaText(0, 0x01, "@KMIDI").End()));
    chunks.push_back(testing::TrackChunk(testing::Track().MetaText(0, 0x01, "\\Hel").End()));
  }
  chunks.insert(chunks.end(), tracks.begin(), tracks.end());
  const auto layer = LoadMidiFile(testing::MidiFile(chunks), "t.mid", kar);
  // A failed load is recorded here, and the caller then gets an empty Song, since ASSERT cannot be
  // used in a function returning a value.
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

// A sung line: phrases of seven eighth notes moving by step, a quarter-note rest between them.
std::vector<Note> Sung(int phrases, int channel, int pitch) {
  std::vector<Note> notes;
  int tick = 0;
  for (int p = 0; p < phrases; ++p) {
    for (int i = 0; i < 7; ++i) {
      // The seven pitches rise and fall by 0, 1, 2, 3, 3, 2, 1 semitones. A note sounds 44 of its
      // 48 ticks, so the real rest is the 96 ticks added after the phrase.
      notes.push_back({tick, channel, pitch + (i < 4 ? i : 7 - i), 44});
      tick += 48;
    }
    tick += 96;
  }
  return notes;
}

// An arpeggio: sixteenth notes without a rest, leaping through a chord.
std::vector<Note> Arpeggio(int count, int channel) {
  std::vector<Note> notes;
  for (int i = 0; i < count; ++i) {
    notes.push_back(
        {i * 24, channel, std::array{60, 64, 67, 72}[static_cast<std::size_t>(i % 4)], 22});
  }
  return notes;
}

TEST(MelodyTrack, PicksTheTrackThatLooksMostLikeASungLine) {
  // The expected track is the second in each case but the last, so a pick that simply took the
  // first track would fail. The arpeggio's 300 notes stand against 56 in eight sung phrases, so
  // note count alone would choose wrongly.
  const std::vector<PickCase> cases = {
      {"a chord track beside the voice",
       {NoteTrack("Piano", Chords(80, 0)), NoteTrack("Track 2", Sung(8, 1, 64))},
       2},
      {"an arpeggio track, busier and in range, beside the voice",
       {NoteTrack("", Arpeggio(300, 0)), NoteTrack("", Sung(8, 1, 64))},
       2},
      {"a drum track with the most notes",
       {NoteTrack("Drums", Line(200, 12, 9, 60)), NoteTrack("Tune", Sung(6, 3, 64))},
       2},
      {"a bass line lies below a singer's range",
       {NoteTrack("Bass", Line(80, 48, 1, 33)), NoteTrack("Tune", Sung(6, 2, 70))},
       2},
      {"a track named for the voice counts for much",
       {NoteTrack("Flute", Sung(8, 0, 64)), NoteTrack("Lead VOCALS", Line(40, 48, 2, 62))},
       2},
      {"a name shared by every track counts for nothing",
       {NoteTrack("Vocal", Arpeggio(300, 0)), NoteTrack("VOCAL", Sung(8, 1, 64)),
        NoteTrack("vocal", Chords(40, 2))},
       2},
      {"a named track without notes is passed over",
       {NoteTrack("Voice", {}), NoteTrack("Keys", Sung(4, 1, 60))},
       2},
      {"only drums: nothing to pick", {NoteTrack("Drums", Line(50, 24, 9, 40))}, 0},
  };
  for (const PickCase& c : cases) {
    EXPECT_EQ(PickMelodyTrack(Loaded(c.tracks)), c.melody) << c.name;
  }
}

TEST(MelodyTrack, TakesTheBestTrackAsAGuessWhenNoneScoresWell) {
  // A bass line and a chord track only: the pick takes the better, and says it is a guess.
  const MelodyPick pick =
      PickMelody(Loaded({NoteTrack("Bass", Line(50, 24, 0, 30)), NoteTrack("Pad", Chords(40, 1))}));
  EXPECT_TRUE(pick.Guess);
  ASSERT_EQ(pick.Scores.size(), 2u);
  // Which of the two scores higher is left open; the test only holds the pick to the scores, a tie
  // going to the first track. Scores[0] belongs to track 1, hence the minus one below.
  EXPECT_EQ(pick.Track, pick.Scores[0] >= pick.Scores[1] ? 1 : 2);
  EXPECT_GT(pick.Scores[static_cast<std::size_t>(pick.Track - 1)], 0.0);
  // A sung line scores well: no guess.
  const MelodyPick sung = PickMelody(Loaded({NoteTrack("", Sung(8, 0, 64))}));
  EXPECT_FALSE(sung.Guess);
  EXPECT_GE(sung.Scores[0], kMelodyWellScored);
}

TEST(MelodyTrack, ReadsTheNamesOfTheNoteTracksOfMidiAndKaraokeFiles) {
  const std::vector<Bytes> tracks = {NoteTrack("Caf\xE9 Voice", Line(4, 96, 0, 60)),
                                     NoteTrack("", Line(6, 24, 1, 60))};
  // The karaoke form puts two text tracks before these, yet the note tracks must keep the numbers
  // 1 and 2.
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
  // The text event 0x01 is not taken for a name, and the second 0x03 event, after the note, does
  // not replace "Vox".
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
  // Ticks are divided by 24 and rounded down: 10 gives step 0 and joins the chord, 24 gives 1, 70
  // gives 2 although it lies just before step 3, and 72 gives 3.
  EXPECT_EQ(MelodySteps(song, 1), (std::vector<int32_t>{0, 1, 2, 3}));
  // The song has one track, so 0 and 2 both name none and yield no steps.
  EXPECT_TRUE(MelodySteps(song, 0).empty());
  EXPECT_TRUE(MelodySteps(song, 2).empty());
}

}  // namespace
}  // namespace cantorelle
