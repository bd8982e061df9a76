// A song saved as a karaoke file and loaded again, through both the MIDI reader and the
// karaoke reader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "model/midi_reader.h"
#include "tests/kar/kar_fixtures.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

ByteVector MidSource(uint16_t division) {
  return Cat({Header(3, division), ConductorTrack(), NoteTrack(60, 4 * division),
              NoteTrack(67, 2 * division)});
}

Result<KarSaveOutput> Save(const ByteVector& source, bool sourceIsKar, int32_t division,
                           const KarLayer& layer) {
  KarSaveInput input;
  input.SourceBytes = source;
  input.SourceIsKar = sourceIsKar;
  input.Division = division;
  input.Lyrics = &layer.Lyrics;
  input.FileInfoLines = layer.FileInfoLines;
  input.SongInfoLines = layer.SongInfoLines;
  return SaveKarFile(input);
}

void ExpectSameNotes(const MidiLayer& a, const MidiLayer& b) {
  ASSERT_EQ(a.TrackCount, b.TrackCount);
  for (std::size_t t = 0; t < a.Tracks.size(); ++t) {
    EXPECT_EQ(a.Tracks[t].Notes, b.Tracks[t].Notes) << "track " << t + 1;
  }
}

TEST(KarRoundTrip, ASavedSongLoadsBackWithItsNotesInfoLinesAndLyrics) {
  const ByteVector source = MidSource(96);
  const Result<MidiLayer> midi = LoadMidiFile(source, "song.mid", false);
  ASSERT_TRUE(midi.Ok()) << midi.Message();

  KarLayer song;
  song.Lyrics.resize(static_cast<std::size_t>(midi->Length) + 1);
  ASSERT_GE(song.Lyrics.size(), 10u);
  song.Lyrics[0] = "\\Ma";
  song.Lyrics[1] = "ry ";
  song.Lyrics[4] = "/caf\u00E9";
  song.Lyrics[6] = "@Love";  // written, but not read back as a lyric
  song.Lyrics[9] = std::string(150, 'o');
  song.FileInfoLines = {"", "Entered by hand"};
  song.SongInfoLines = {"Title", "", "Singer \u00A9"};

  const Result<KarSaveOutput> saved = Save(source, false, midi->Division, song);
  ASSERT_TRUE(saved.Ok()) << saved.Message();

  const Result<MidiLayer> reloaded = LoadMidiFile(saved->Bytes, "song.kar", true);
  ASSERT_TRUE(reloaded.Ok()) << reloaded.Message();
  EXPECT_EQ(reloaded->Division, 96);
  EXPECT_EQ(reloaded->Length, midi->Length);
  ExpectSameNotes(midi.Value(), reloaded.Value());

  const Result<KarLayer> layer =
      LoadKarLyrics(saved->Bytes, "song.kar", reloaded->Division, reloaded->Length);
  ASSERT_TRUE(layer.Ok()) << layer.Message();
  // Empty lines are not written, so the later lines move up.
  EXPECT_EQ(layer->FileInfoLines, (std::array<std::string, 2>{"Entered by hand", ""}));
  EXPECT_EQ(layer->SongInfoLines, (std::array<std::string, 3>{"Title", "Singer \u00A9", ""}));
  std::vector<std::string> expected = song.Lyrics;
  expected[6] = "";
  EXPECT_EQ(layer->Lyrics, expected);

  // Saving the loaded karaoke file replaces its own karaoke tracks: the result is the file that
  // the .MID source gives with the same texts.
  const Result<KarSaveOutput> fromKar = Save(saved->Bytes, true, reloaded->Division, layer.Value());
  const Result<KarSaveOutput> fromMid = Save(source, false, reloaded->Division, layer.Value());
  ASSERT_TRUE(fromKar.Ok()) << fromKar.Message();
  ASSERT_TRUE(fromMid.Ok()) << fromMid.Message();
  EXPECT_EQ(fromKar->Bytes, fromMid->Bytes);
}

TEST(KarRoundTrip, ALyricReadsBackInTheStepItsTickFallsInto) {
  // Division 98 is no multiple of 4: step 1 is written at tick 24, which lies in step 0, while
  // step 2 (tick 49) stays step 2. A lyric holding "@T" reads back as a song-info line, less
  // its first two characters.
  const ByteVector source = MidSource(98);
  const Result<MidiLayer> midi = LoadMidiFile(source, "odd.mid", false);
  ASSERT_TRUE(midi.Ok()) << midi.Message();
  KarLayer song;
  song.Lyrics.resize(static_cast<std::size_t>(midi->Length) + 1);
  song.Lyrics[1] = "one";
  song.Lyrics[2] = "two";
  song.Lyrics[3] = "x@Tz";

  const Result<KarSaveOutput> saved = Save(source, false, midi->Division, song);
  ASSERT_TRUE(saved.Ok()) << saved.Message();
  const Result<KarLayer> layer = LoadKarLyrics(saved->Bytes, "odd.kar", 98, midi->Length);
  ASSERT_TRUE(layer.Ok()) << layer.Message();
  EXPECT_EQ(layer->Lyrics[0], "one");
  EXPECT_EQ(layer->Lyrics[1], "");
  EXPECT_EQ(layer->Lyrics[2], "two");
  EXPECT_EQ(layer->Lyrics[3], "");
  EXPECT_EQ(layer->SongInfoLines[0], "Tz");
}

}  // namespace
}  // namespace cantorelle
