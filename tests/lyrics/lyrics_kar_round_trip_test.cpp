// A flowed song saved as a .KAR file and read back: every syllable at its melody note's step,
// with its marks, and the track names and the melody pick unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "lyrics/lyrics_flow.h"
#include "lyrics/melody_track.h"
#include "model/midi_reader.h"
#include "tests/support/smf_builder.h"

namespace cantorelle {
namespace {

using testing::Bytes;

// Division 96 (a step is 24 ticks). Track 1 an accompaniment of chords; track 2 the tune: a
// note on step 0, a chord on step 2, a note at tick 100 (inside step 4), notes on steps 6 to 13.
Bytes SourceFile() {
  testing::Track chords;
  chords.MetaText(0, 0x03, "Piano");
  for (int bar = 0; bar < 3; ++bar) {
    // The first argument is the time in ticks since the event before, so the three notes start
    // together and last 96 ticks, four steps.
    chords.NoteOn(0, 0, 48).NoteOn(0, 0, 52).NoteOn(0, 0, 55);
    chords.NoteOff(96, 0, 48).NoteOff(0, 0, 52).NoteOff(0, 0, 55);
  }
  testing::Track tune;
  tune.MetaText(0, 0x03, "Tune").NoteOn(0, 1, 60).NoteOff(24, 1, 60);
  tune.NoteOn(24, 1, 62).NoteOn(0, 1, 66).NoteOff(24, 1, 62).NoteOff(0, 1, 66);
  // The event before lies on tick 72, so 28 more make 100. A step is 24 ticks, and 100 falls
  // between 96 and 120: the note starts off the grid but belongs to step 4.
  tune.NoteOn(28, 1, 64).NoteOff(20, 1, 64);  // tick 100, step 4
  // The note before ends on tick 120, so the first of these waits 24 ticks and starts on 144, step
  // 6. The other seven follow without a gap, up to step 13.
  for (int i = 0; i < 8; ++i) {
    tune.NoteOn(i == 0 ? 24 : 0, 1, 65 + i).NoteOff(24, 1, 65 + i);
  }
  return testing::MidiFile(
      {testing::Conductor(), testing::TrackChunk(chords.End()), testing::TrackChunk(tune.End())});
}

Song Loaded(const Bytes& bytes, bool kar) {
  auto layer = LoadMidiFile(bytes, "song.mid", kar);
  EXPECT_TRUE(layer.Ok()) << layer.Message();
  Song song;
  if (!layer.Ok()) {
    // The EXPECT above does not stop the test, so an empty song goes back and the caller's check
    // of the track count ends it.
    return song;
  }
  song.TrackCount = layer->TrackCount;
  song.Division = layer->Division;
  song.Tracks = std::move(layer->Tracks);
  song.Length = layer->Length;
  // The lyrics stay empty for a .KAR file too; the test reads those separately with LoadKarLyrics.
  song.Lyrics.Text.resize(static_cast<std::size_t>(song.Length) + 1);
  song.SourceBytes = bytes;
  song.SourceIsKar = kar;
  return song;
}

TEST(LyricsKarRoundTrip, TheFlowedSyllablesReadBackOnTheirNotesSteps) {
  Song song = Loaded(SourceFile(), false);
  // The file has three track chunks, but the conductor's is not counted, which makes the tune
  // track 2.
  ASSERT_EQ(song.Tracks.size(), 2u);
  const int32_t melody = PickMelodyTrack(song);
  EXPECT_EQ(melody, 2) << "the chords overlap, the tune's one chord is rare";
  const std::vector<int32_t> steps = MelodySteps(song, melody);
  ASSERT_EQ(steps, (std::vector<int32_t>{0, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13}));

  const auto text =
      ParseLyricsText("Twin-kle _\nlit--tle\n\n\xC3\xA9-toile star", Windows1252Text());
  ASSERT_TRUE(text.Ok()) << text.Message();
  // The syllables take steps 0, 2, 6, 7, 8, 9 and 10: the hold uses up step 4, and 11 to 13 stay
  // empty. The double hyphen in "lit--tle" leaves a visible one in "/lit-", and the blank line
  // puts the paragraph marker before the next syllable.
  const LyricsFlow flow = FlowLyrics(song.Lyrics, steps, 0, text.Value());
  EXPECT_TRUE(flow.Waiting.empty());
  for (const LyricChange& change : flow.Changes.Changes) {
    song.Lyrics.Text[static_cast<std::size_t>(change.Step)] = change.Text;
  }

  const auto saved = SaveKarFile(SaveInputOf(song));
  ASSERT_TRUE(saved.Ok()) << saved.Message();
  const Song reread = Loaded(saved->Bytes, true);
  // The lyrics come from the saved bytes, laid out with the division and length read back from the
  // same bytes, so nothing of the first song can hide a difference.
  const auto karaoke = LoadKarLyrics(saved->Bytes, "song.kar", reread.Division, reread.Length);
  ASSERT_TRUE(karaoke.Ok()) << karaoke.Message();
  std::vector<std::pair<int32_t, std::string>> lyrics;
  for (std::size_t step = 0; step < karaoke->Lyrics.size(); ++step) {
    if (!karaoke->Lyrics[step].empty()) {
      lyrics.emplace_back(static_cast<int32_t>(step), karaoke->Lyrics[step]);
    }
  }
  EXPECT_EQ(lyrics, (std::vector<std::pair<int32_t, std::string>>{{0, "Twin"},
                                                                  {2, "kle"},
                                                                  {6, "/lit-"},
                                                                  {7, "tle"},
                                                                  {8, "\\\xC3\xA9"},
                                                                  {9, "toile"},
                                                                  {10, " star"}}));
  // Tracks that hold only lyrics must not show up here: the same two note tracks in the same order
  // keep number 2 pointing at the tune.
  ASSERT_EQ(reread.Tracks.size(), 2u);
  EXPECT_EQ(reread.Tracks[0].Name, "Piano");
  EXPECT_EQ(reread.Tracks[1].Name, "Tune");
  EXPECT_EQ(PickMelodyTrack(reread), 2);
}

}  // namespace
}  // namespace cantorelle
