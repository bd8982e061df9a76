// The singer tracks of a duet's karaoke file: the properties text, the save's read-back check of
// the singers, and the readers on every cut and every damaged byte of a duet file.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kar/kar_read_back.h"
#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "kar/singer_tracks.h"
#include "model/midi_reader.h"
#include "model/singers.h"
#include "tests/support/smf_builder.h"

namespace cantorelle {
namespace {

using testing::Bytes;

// Checks a duet's singers as properties text, as a saved file and as damaged bytes. The first test
// feeds literal strings to the parser, then one text made by the writer. The other two start from
// MakeDuet, which builds a two-singer song in memory and saves it: one holds the saved bytes
// against altered expectations, the other cuts and overwrites them. A failed save leaves the
// duet's file empty, so both stop there before using it.
TEST(SingerProperties, OnlyTheWritersFormIsTaken) {
  struct Case {
    const char* text;
    // Empty when the parser has to refuse the text.
    std::optional<kar::SingerLook> look;
  };
  // Hex digits are taken in either case and melody 0 is a valid value. The refused texts include a
  // colour of five digits, one without "#", a missing melody number, trailing characters, and
  // 99999, which is well formed but too large.
  const std::vector<Case> cases = {
      {"@Scolour=#1e6fd9;melody=1", kar::SingerLook{0x1E6FD9, 1}},
      {"@Scolour=#FFFFFF;melody=0", kar::SingerLook{0xFFFFFF, 0}},
      {"@Scolour=#12345;melody=1", std::nullopt},
      {"@Scolour=1e6fd9;melody=1", std::nullopt},
      {"@Scolour=#gggggg;melody=1", std::nullopt},
      {"@Scolour=#1e6fd9", std::nullopt},
      {"@Scolour=#1e6fd9;melody=", std::nullopt},
      {"@Scolour=#1e6fd9;melody=-1", std::nullopt},
      {"@Scolour=#1e6fd9;melody=2x", std::nullopt},
      {"@Scolour=#1e6fd9;melody=99999", std::nullopt},
      {"Scolour=#1e6fd9;melody=1", std::nullopt},
      {"Hey", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto look = kar::ParseSingerProperties(c.text);
    // Fatal, so that c.look is known to hold a value wherever look does.
    ASSERT_EQ(look.has_value(), c.look.has_value());
    if (look) {
      EXPECT_EQ(look->Colour, c.look->Colour);
      EXPECT_EQ(look->MelodyTrack, c.look->MelodyTrack);
    }
  }
  const SingerPart part{"Bob", 0xD9366B, 12};
  const auto back = kar::ParseSingerProperties(kar::SingerProperties(part));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Colour, part.Colour);
  EXPECT_EQ(back->MelodyTrack, 12);
}

// A song of two note tracks, read as Load MID File reads it, made a duet: Ann on steps 0 and 1,
// Bob on steps 0 and 4.
struct Duet {
  Song song;
  // The saved bytes; empty if the save failed.
  Bytes file;
};

Duet MakeDuet() {
  Duet duet;
  const Bytes melody =
      testing::TrackChunk(testing::Track().NoteOn(0, 0, 60).NoteOff(384, 0, 60).End());
  const Bytes bass =
      testing::TrackChunk(testing::Track().NoteOn(0, 1, 40).NoteOff(192, 1, 40).End());
  duet.song.SourceBytes = testing::MidiFile({testing::Conductor(), melody, bass});
  auto midi = LoadMidiFile(duet.song.SourceBytes, "duet.mid", false);
  EXPECT_TRUE(midi.Ok());
  duet.song.Division = midi->Division;
  duet.song.TrackCount = midi->TrackCount;
  duet.song.Tracks = midi->Tracks;
  duet.song.Length = midi->Length;
  // One entry per step, the end step included. The second lane is indexed below without a resize
  // here, so SetSingerCount has to leave it at least five steps long.
  duet.song.Lyrics.Text.resize(static_cast<std::size_t>(duet.song.Length) + 1);
  SetSingerCount(duet.song, 2);
  duet.song.Singers[0].Name = "Ann";
  duet.song.Singers[1] = SingerPart{"Bob", 0x123456, 2};
  duet.song.Lyrics.Text[0] = "\\Hel";
  duet.song.Lyrics.Text[1] = "lo";
  duet.song.MoreLanes[0].Text[0] = "Hey";
  duet.song.MoreLanes[0].Text[4] = "you";
  auto saved = SaveKarFile(SaveInputOf(duet.song));
  EXPECT_TRUE(saved.Ok()) << saved.Message();
  // ASSERT macros need a void function, so a failed save is recorded by EXPECT and its bytes are
  // left out.
  if (saved.Ok()) {
    duet.file = saved->Bytes;
  }
  return duet;
}

TEST(SingerTracksReadBack, TheSavesCheckComparesEverySinger) {
  const Duet duet = MakeDuet();
  ASSERT_FALSE(duet.file.empty());
  const KarSaveInput input = SaveInputOf(duet.song);
  ExpectedSong expected;
  expected.Division = duet.song.Division;
  expected.Lyrics = input.Lyrics;
  expected.Timed = input.Timed;
  expected.Singers = input.Singers;
  // The unaltered song must match first; otherwise the differences below would prove nothing about
  // the singers.
  EXPECT_EQ(ReadBackDifference(duet.file, expected), std::nullopt);

  // A KarSinger points to its lane, so copied vectors still share the song's grid. The changed
  // lyric needs a grid of its own, which has to outlive the loop below.
  LyricGrid otherLane = duet.song.MoreLanes[0];
  otherLane.Text[4] = "yo";
  std::vector<KarSinger> changedLane = input.Singers;
  changedLane[1].Lane = &otherLane;
  std::vector<KarSinger> renamed = input.Singers;
  renamed[1].Part.Name = "Rob";
  std::vector<KarSinger> recoloured = input.Singers;
  recoloured[0].Part.Colour = 0x000001;
  std::vector<KarSinger> otherMelody = input.Singers;
  otherMelody[1].Part.MelodyTrack = 1;
  // Bob twice: the file holds 2 singer tracks against 3 expected, so the counts differ.
  std::vector<KarSinger> three = input.Singers;
  three.push_back(three.back());
  struct Case {
    const std::vector<KarSinger>* singers;
    std::string difference;
  };
  const std::vector<KarSinger> none;
  // Messages count singers from 1: a change at index 1 is reported as singer 2.
  const std::vector<Case> cases = {
      {&changedLane, "singer 2 would not load back as they are"},
      {&renamed, "singer 2 would not load back as they are"},
      {&recoloured, "singer 1 would not load back as they are"},
      {&otherMelody, "singer 2 would not load back as they are"},
      {&three, "it would hold 2 singer tracks, not 3"},
      {&none, "it would hold singer tracks the song does not have"},
  };
  for (const Case& c : cases) {
    expected.Singers = *c.singers;
    EXPECT_EQ(ReadBackDifference(duet.file, expected), c.difference);
  }
}

// Every cut of a duet file and every byte of it set to 0xFF or 0x00: the readers give a layer or
// a failure, and singers only when the singer tracks are whole.
TEST(SingerTracksReadBack, TheReadersAreTotalOnADamagedDuet) {
  const Duet duet = MakeDuet();
  ASSERT_FALSE(duet.file.empty());
  const auto whole = kar::FindSingerTracks(duet.file);
  ASSERT_TRUE(whole.has_value());
  ASSERT_EQ(whole->Tracks.size(), 2u);
  EXPECT_EQ(whole->Tracks[1].Name, "Bob");
  EXPECT_FALSE(whole->LyricEventTrackBehind);

  // The lyrics reader needs the division and length that the MIDI reader found, so it runs only
  // after a successful load. The singer tracks are looked for in either case, and that result is
  // returned.
  const auto read = [](const Bytes& bytes) {
    auto midi = LoadMidiFile(bytes, "x.kar", true);
    if (midi) {
      auto layer = LoadKarLyrics(bytes, "x.kar", midi->Division, midi->Length);
      if (layer) {
        EXPECT_EQ(layer->Singers.size(), layer->SingerLanes.size());
      }
    }
    return kar::FindSingerTracks(bytes);
  };
  // Stops one byte short of the whole file: even a cut that loses only the last byte must give no
  // singer tracks.
  for (std::size_t size = 0; size < duet.file.size(); ++size) {
    const Bytes cut(duet.file.begin(), duet.file.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(read(cut).has_value()) << "cut at " << size;
  }
  for (std::size_t at = 0; at < duet.file.size(); ++at) {
    for (const uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}}) {
      Bytes damaged = duet.file;
      damaged[at] = value;
      // The result is not checked: the byte may already hold this value, or lie where the singer
      // tracks stay whole. What counts is that the readers return and that singers and lanes agree
      // in number.
      read(damaged);
    }
  }
}

}  // namespace
}  // namespace cantorelle
