// A song saved as a karaoke file and loaded again, through both the MIDI reader and the
// karaoke reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "model/midi_reader.h"
#include "model/song.h"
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

// The song a load of the karaoke file gives, as the window and the tool build it; empty when
// the readers refuse the bytes.
std::optional<Song> LoadedKar(const ByteVector& bytes) {
  Result<MidiLayer> midi = LoadMidiFile(bytes, "song.kar", true);
  if (!midi) {
    return std::nullopt;
  }
  const Result<KarLayer> kar = LoadKarLyrics(bytes, "song.kar", midi->Division, midi->Length);
  if (!kar) {
    return std::nullopt;
  }
  Song song;
  song.TrackCount = midi->TrackCount;
  song.Division = midi->Division;
  song.Tracks = std::move(midi->Tracks);
  song.Length = midi->Length;
  song.Lyrics.Text = kar->Lyrics;
  song.SourceIsKar = true;
  song.FileInfoLines = kar->FileInfoLines;
  song.SongInfoLines = kar->SongInfoLines;
  song.SourceBytes = bytes;
  return song;
}

// The stated length of the chunk whose tag is at `offset`.
uint32_t StatedLength(const ByteVector& bytes, uint64_t offset) {
  uint32_t length = 0;
  for (uint64_t i = offset + 4; i < offset + 8; ++i) {
    length = length << 8 | bytes[i];
  }
  return length;
}

bool HasShortStatedTrack(const Song& song) {
  for (const TrackNotes& track : song.Tracks) {
    if (track.ChunkOffset + 8 + StatedLength(song.SourceBytes, track.ChunkOffset) <
        track.ChunkEnd) {
      return true;
    }
  }
  return false;
}

// A saved song loads back with the same notes, division, length, lyrics, and non-empty
// information lines in order.
void ExpectLoadsBackAs(const ByteVector& saved, const Song& song) {
  const std::optional<Song> back = LoadedKar(saved);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Division, song.Division);
  // The length goes by the last event of any track: the karaoke tracks the save replaces, and
  // a note track's stated length that it corrects, may move it; nothing else may.
  if (!song.SourceIsKar && !HasShortStatedTrack(song)) {
    EXPECT_EQ(back->Length, song.Length);
  }
  ASSERT_EQ(back->Tracks.size(), song.Tracks.size());
  for (std::size_t t = 0; t < song.Tracks.size(); ++t) {
    EXPECT_EQ(back->Tracks[t].Notes, song.Tracks[t].Notes) << "track " << t + 1;
  }
  std::vector<std::string> lyrics = back->Lyrics.Text;
  lyrics.resize(song.Lyrics.Text.size());
  EXPECT_EQ(lyrics, song.Lyrics.Text);
  EXPECT_TRUE(std::all_of(back->Lyrics.Text.begin() + static_cast<std::ptrdiff_t>(lyrics.size()),
                          back->Lyrics.Text.end(), [](const std::string& l) { return l.empty(); }));
  EXPECT_EQ(back->FileInfoLines, song.FileInfoLines);
  EXPECT_EQ(back->SongInfoLines, song.SongInfoLines);
}

void ExpectSameNotes(const MidiLayer& a, const MidiLayer& b) {
  ASSERT_EQ(a.TrackCount, b.TrackCount);
  for (std::size_t t = 0; t < a.Tracks.size(); ++t) {
    EXPECT_EQ(a.Tracks[t].Notes, b.Tracks[t].Notes) << "track " << t + 1;
  }
}

// Every step keeps its lyric through a save and a load, whatever the division: a division that
// is no multiple of 4 once put the lyric of step 1 at a tick of step 0.
TEST(KarRoundTrip, ALyricOnEveryStepLoadsBackOnItsStepAtAnyDivision) {
  for (const uint16_t division : {1, 2, 3, 4, 5, 7, 96, 98, 127, 479, 480}) {
    SCOPED_TRACE(division);
    const ByteVector source = MidSource(division);
    const Result<MidiLayer> midi = LoadMidiFile(source, "song.mid", false);
    ASSERT_TRUE(midi.Ok()) << midi.Message();
    KarLayer song;
    song.Lyrics.resize(static_cast<std::size_t>(midi->Length) + 1);
    for (std::size_t s = 0; s < song.Lyrics.size(); ++s)
      song.Lyrics[s] = std::string("s").append(std::to_string(s));
    const Result<KarSaveOutput> saved = Save(source, false, midi->Division, song);
    // Below a division of 4 a step can have no tick of its own: then the save must refuse
    // rather than write lyrics that load back elsewhere.
    if (division < 4) {
      EXPECT_FALSE(saved.Ok());
      continue;
    }
    ASSERT_TRUE(saved.Ok()) << saved.Message();
    const Result<MidiLayer> reloaded = LoadMidiFile(saved->Bytes, "song.kar", true);
    ASSERT_TRUE(reloaded.Ok()) << reloaded.Message();
    const Result<KarLayer> layer =
        LoadKarLyrics(saved->Bytes, "song.kar", reloaded->Division, reloaded->Length);
    ASSERT_TRUE(layer.Ok()) << layer.Message();
    EXPECT_EQ(layer->Lyrics, song.Lyrics);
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
  EXPECT_EQ(layer->Lyrics, song.Lyrics);

  // Saving the loaded karaoke file replaces its own karaoke tracks: the result is the file that
  // the .MID source gives with the same texts.
  const Result<KarSaveOutput> fromKar = Save(saved->Bytes, true, reloaded->Division, layer.Value());
  const Result<KarSaveOutput> fromMid = Save(source, false, reloaded->Division, layer.Value());
  ASSERT_TRUE(fromKar.Ok()) << fromKar.Message();
  ASSERT_TRUE(fromMid.Ok()) << fromMid.Message();
  EXPECT_EQ(fromKar->Bytes, fromMid->Bytes);
}

TEST(KarRoundTrip, ASongThatWouldNotLoadBackTheSameIsNotSaved) {
  // Division 3 has fewer ticks than steps: steps 0, 1 and 2 are written at ticks 0, 1 and 2 and
  // read back there, but step 3 is written at tick 3, which lies in step 4. A lyric holding "@T"
  // would read back as a song-info line.
  const ByteVector source = MidSource(3);
  const Result<MidiLayer> midi = LoadMidiFile(source, "odd.mid", false);
  ASSERT_TRUE(midi.Ok()) << midi.Message();
  KarLayer song;
  song.Lyrics.resize(static_cast<std::size_t>(midi->Length) + 1);
  song.Lyrics[2] = "two";
  ASSERT_TRUE(Save(source, false, 3, song).Ok());

  const std::string notBack = "The karaoke file would not load back as this song: ";
  KarLayer shifted = song;
  shifted.Lyrics[3] = "three";
  Result<KarSaveOutput> saved = Save(source, false, 3, shifted);
  ASSERT_FALSE(saved.Ok());
  EXPECT_EQ(saved.Message(),
            notBack + "the lyric at step 3 would not load back as it is. Nothing was saved.");

  KarLayer marked = song;
  marked.Lyrics[1] = "x@Tz";
  saved = Save(source, false, 3, marked);
  ASSERT_FALSE(saved.Ok());
  EXPECT_EQ(saved.Message(),
            notBack + "the lyric at step 1 would not load back as it is. Nothing was saved.");
}

// A note track whose stated length ends before its events loads (the reader walks on to its
// end-of-track event): the saved file holds the whole track, with a length that says so.
TEST(KarRoundTrip, ANoteTrackLongerThanItsStatedLengthIsSavedWhole) {
  const Track shortTrack = Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).NoteOn(0, 0, 62, 90);
  const Track fullTrack = Track(shortTrack).NoteOff(96, 0, 62).End();
  const ByteVector whole = TrackChunk(fullTrack);
  const ByteVector stated =
      TrackChunk(fullTrack, static_cast<uint32_t>(shortTrack.Events().size()));
  const ByteVector last = NoteTrack(67, 192);
  for (const bool lastIsShort : {false, true}) {
    SCOPED_TRACE(lastIsShort ? "the last note track" : "a note track before another");
    const ByteVector source = lastIsShort ? KarFile({}, Text(0, "la"), 96) : ByteVector{};
    ByteVector kar;
    ByteVector expectedTracks;
    if (lastIsShort) {
      // The karaoke file's note track is the last chunk: replace it by the short one.
      kar = Cat({ByteVector(source.begin(),
                            source.end() - static_cast<std::ptrdiff_t>(NoteTrack(60, 384).size())),
                 stated});
      expectedTracks = whole;
    } else {
      const ByteVector plain = KarFile({}, Text(0, "la"), 96);
      kar = Cat({plain, stated, last});
      kar[11] = 6;  // the header counts the two added chunks
      expectedTracks = Cat({NoteTrack(60, 384), whole, last});
    }
    const std::optional<Song> song = LoadedKar(kar);
    ASSERT_TRUE(song.has_value());
    ASSERT_TRUE(HasShortStatedTrack(*song));
    const Result<KarSaveOutput> saved = SaveKarFile(SaveInputOf(*song));
    ASSERT_TRUE(saved.Ok()) << saved.Message();
    ASSERT_GE(saved->Bytes.size(), expectedTracks.size());
    EXPECT_EQ(ByteVector(saved->Bytes.end() - static_cast<std::ptrdiff_t>(expectedTracks.size()),
                         saved->Bytes.end()),
              expectedTracks);
    ExpectLoadsBackAs(saved->Bytes, *song);
    // Without the reader's tracks the writer reads them from the source itself.
    KarSaveInput bare = SaveInputOf(*song);
    bare.Tracks = {};
    const Result<KarSaveOutput> again = SaveKarFile(bare);
    ASSERT_TRUE(again.Ok()) << again.Message();
    EXPECT_EQ(again->Bytes, saved->Bytes);
  }
}

// Random mutants of the sample karaoke file: every one that loads either saves and loads back
// as the same song, or is refused with a message; none is written so that it cannot be loaded.
TEST(KarRoundTrip, EveryLoadableMutantOfTheSampleSavesAsItselfOrIsRefused) {
  std::ifstream in(std::string(CANTORELLE_SAMPLES_DIR) + "/sample.kar", std::ios::binary);
  const ByteVector sample{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(sample.empty());
  std::mt19937 random(20261220);
  int loaded = 0;
  int saved = 0;
  int savedShort = 0;
  for (int m = 0; m < 300; ++m) {
    ByteVector mutant = sample;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      mutant[random() % mutant.size()] = static_cast<uint8_t>(random());
    }
    const std::optional<Song> song = LoadedKar(mutant);
    if (!song) {
      continue;
    }
    ++loaded;
    SCOPED_TRACE("mutant " + std::to_string(m));
    const Result<KarSaveOutput> out = SaveKarFile(SaveInputOf(*song));
    if (!out.Ok()) {
      EXPECT_FALSE(out.Message().empty());
      continue;
    }
    ++saved;
    savedShort += HasShortStatedTrack(*song) ? 1 : 0;
    ExpectLoadsBackAs(out->Bytes, *song);
  }
  EXPECT_GT(loaded, 100);
  EXPECT_GT(saved, 100);
  EXPECT_GT(savedShort, 0);  // mutants with a note track longer than its stated length
}

}  // namespace
}  // namespace cantorelle
