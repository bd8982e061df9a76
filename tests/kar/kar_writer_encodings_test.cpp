// The karaoke writer in the song's text encoding, and its optional track of lyric events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "kar/lyric_event_track.h"
#include "model/midi_reader.h"
#include "model/smf_events.h"
#include "tests/kar/kar_fixtures.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

// Division 96 and two note tracks; 17 steps of lyrics.
struct Saved {
  // Each note track lasts 384 ticks. At division 96 a step is 24 ticks, so the song is 16 steps
  // long.
  ByteVector source =
      Cat({Header(3, 96), ConductorTrack(), NoteTrack(60, 384), NoteTrack(64, 384)});
  bool sourceIsKar = false;
  std::vector<TrackNotes> tracks;
  // One slot for each step from 0 to 15, and slot 16 for the step that begins at the song's end.
  std::vector<std::string> lyrics = std::vector<std::string>(17);
  std::array<std::string, 2> fileInfo;
  std::array<std::string, 3> songInfo;
  std::string encoding = "windows-1252";
  bool lyricEvents = false;

  // The input points at this object's lyrics, so it is built and used up within the call. The
  // division is fixed at 96: a test that puts in its own source has to keep 96 in that file's
  // header.
  Result<KarSaveOutput> Save() const {
    KarSaveInput input;
    input.SourceBytes = source;
    input.SourceIsKar = sourceIsKar;
    input.Division = 96;
    input.Lyrics = &lyrics;
    input.FileInfoLines = fileInfo;
    input.SongInfoLines = songInfo;
    input.Tracks = tracks;
    input.TextEncoding = encoding;
    input.LyricEvents = lyricEvents;
    return SaveKarFile(input);
  }
};

// The texts (type 0x01) and lyrics (0x05) of one track of a file, with their ticks.
using Texts = std::vector<std::tuple<int32_t, int, std::string>>;
// ADD_FAILURE marks the test as failed but does not leave it. The empty list returned with it lets
// the caller's own comparison go on without touching a missing track.
Texts TextsOfTrack(const ByteVector& file, std::size_t track) {
  const auto parsed = ParseSmfEvents(file);
  Texts texts;
  if (!parsed.Ok() || track >= parsed->Tracks.size()) {
    ADD_FAILURE() << "no track " << track;
    return texts;
  }
  for (const SmfEvent& e : parsed->Tracks[track].Events) {
    if (e.Status == 0xFF && (e.MetaType == 0x01 || e.MetaType == 0x05)) {
      // The payload is copied as raw bytes, with nothing converted to UTF-8, so the tests compare
      // exactly what the file stores.
      texts.emplace_back(e.Tick, e.MetaType, std::string(e.Payload.begin(), e.Payload.end()));
    }
  }
  return texts;
}

// A file that does not parse counts as 0 tracks, a number that none of the tests expects, so the
// comparison in the caller fails.
std::size_t TrackCountOf(const ByteVector& file) {
  const auto parsed = ParseSmfEvents(file);
  return parsed.Ok() ? parsed->Tracks.size() : 0;
}

TEST(KarWriterEncodings, WritesTheTextsInTheEncodingAndTheReaderReadsThemBackInIt) {
  struct Case {
    const char* encoding;
    std::string lyric;  // at step 4, UTF-8
    std::string bytes;  // as the "Words" track holds it
    std::string songInfo;
    std::string songInfoBytes;
  };
  const std::vector<Case> cases = {
      {"windows-1251", "/Привет", "/\xCF\xF0\xE8\xE2\xE5\xF2", "Ёлка", "\xA8\xEB\xEA\xE0"},
      {"KOI8-R", "\\мир", "\\\xCD\xC9\xD2", "Ёлка", "\xB3\xCC\xCB\xC1"},
      // U+30BD's second byte in Shift_JIS is 0x5C, the byte of "\": only the first byte of a
      // text is a marker.
      {"Shift_JIS", "\\ソ", "\\\x83\x5C", "ソ", "\x83\x5C"},
      {"UTF-8", "/☃ é", "/\xE2\x98\x83 \xC3\xA9", "Café", "Caf\xC3\xA9"},
      {"windows-1252", "/café", "/caf\xE9", "Fête", "F\xEAte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    Saved song;
    song.encoding = c.encoding;
    song.lyrics[4] = c.lyric;
    song.songInfo[0] = c.songInfo;
    song.fileInfo[1] = c.songInfo;
    const auto out = song.Save();
    ASSERT_TRUE(out.Ok()) << out.Message();
    const Texts words = TextsOfTrack(out->Bytes, 2);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1], (std::tuple<int32_t, int, std::string>{0, 0x01, "@T" + c.songInfoBytes}));
    EXPECT_EQ(words[2], (std::tuple<int32_t, int, std::string>{96, 0x01, c.bytes}));

    const auto layer = LoadKarLyrics(out->Bytes, "x.kar", 96, 16, c.encoding);
    ASSERT_TRUE(layer.Ok()) << layer.Message();
    EXPECT_EQ(layer->Lyrics[4], c.lyric);
    EXPECT_EQ(layer->SongInfoLines[0], c.songInfo);
    EXPECT_EQ(layer->FileInfoLines[0], c.songInfo);
    // A load (no encoding given) reads the information track's "@E" text: the same texts.
    const auto asLoaded = LoadKarLyrics(out->Bytes, "x.kar", 96, 16);
    ASSERT_TRUE(asLoaded.Ok());
    EXPECT_EQ(asLoaded->TextEncoding, c.encoding);
    EXPECT_EQ(asLoaded->Lyrics[4], c.lyric);
    EXPECT_EQ(asLoaded->SongInfoLines[0], c.songInfo);
    const Texts info = TextsOfTrack(out->Bytes, 1);
    const bool marked = std::any_of(info.begin(), info.end(), [&](const auto& text) {
      return std::get<2>(text) == "@E" + std::string(c.encoding);
    });
    // windows-1252, what every file without the mark is read as, needs none here.
    EXPECT_EQ(marked, std::string(c.encoding) != "windows-1252");
  }
}

TEST(KarWriterEncodings, RefusesATextTheEncodingCannotHoldNamingIt) {
  struct Case {
    const char* name;
    const char* encoding;
    void (*change)(Saved&);
    std::string message;
  };
  const std::vector<Case> cases = {
      {"snowman in windows-1251", "windows-1251", [](Saved& s) { s.lyrics[12] = "sno\u2603w"; },
       "The lyric at step 12 holds a character that a karaoke file in windows-1251 cannot store: "
       "\"\u2603\" (U+2603)."},
      {"Latin in KOI8-R", "KOI8-R", [](Saved& s) { s.fileInfo[1] = "Fête"; },
       "File Info line 2 holds a character that a karaoke file in KOI8-R cannot store: \"ê\" "
       "(U+00EA)."},
      {"Cyrillic in windows-1252", "windows-1252", [](Saved& s) { s.songInfo[2] = "Ёлка"; },
       "Song Info line 3 holds a character that a karaoke file cannot store: \"Ё\" (U+0401)."},
      {"254 characters", "UTF-8", [](Saved& s) { s.songInfo[0] = std::string(254, 'a'); },
       "Song Info line 1 is longer than 253 characters, more than a karaoke file can store."},
      {"an encoding not listed", "EBCDIC", [](Saved&) {},
       "A karaoke file cannot be written in the text encoding \"EBCDIC\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Saved song;
    song.encoding = c.encoding;
    // With the optional track asked for as well, the message must still name the step or the line
    // of the song that holds the text.
    song.lyricEvents = true;
    c.change(song);
    const auto out = song.Save();
    ASSERT_FALSE(out.Ok());
    EXPECT_EQ(out.Message(), c.message);
  }
}

// What the encoding's own decoder would not read back as typed is refused, naming the character,
// the encoding and what it would read back as; what is saved loads back as it is. The common
// Japanese characters that code page 932 maps one way only are the case in point.
TEST(KarWriterEncodings, ShiftJisSavesWhatReadsBackAndNamesWhatWouldNot) {
  struct Case {
    std::string lyric;
    const char* readBack;  // nullptr: saved as it is
  };
  const std::vector<Case> cases = {
      {"a〜", "\"\uFF5E\" (U+FF5E)"},  // WAVE DASH comes back as FULLWIDTH TILDE
      {"a−", "\"\uFF0D\" (U+FF0D)"},   // MINUS SIGN as FULLWIDTH HYPHEN-MINUS
      {"a¢", "\"\uFFE0\" (U+FFE0)"},  {"a¥", nullptr}, {"a‾", nullptr}, {"さくら～", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lyric);
    Saved song;
    song.encoding = "Shift_JIS";
    song.lyrics[4] = c.lyric;
    const auto out = song.Save();
    const EncodedBytes encoded = EncodeText(c.lyric, "Shift_JIS");
    if (out.Ok()) {
      // Saved: the load reads it back, and the lyric check agrees.
      EXPECT_TRUE(encoded.Bytes.has_value());
      const auto layer = LoadKarLyrics(out->Bytes, "x.kar", 96, 16);
      ASSERT_TRUE(layer.Ok());
      EXPECT_EQ(layer->Lyrics[4], c.lyric);
      EXPECT_EQ(c.readBack, nullptr) << "saved, though read back as " << c.readBack;
      continue;
    }
    // Refused: by the check and the save alike, naming the character and the encoding.
    EXPECT_FALSE(encoded.Bytes.has_value());
    const std::string character = c.lyric.substr(1);
    EXPECT_NE(out.Message().find("\"" + character + "\""), std::string::npos) << out.Message();
    EXPECT_NE(out.Message().find("Shift_JIS"), std::string::npos) << out.Message();
    EXPECT_EQ(out.Message().find("would not load back"), std::string::npos) << out.Message();
    if (c.readBack != nullptr) {
      EXPECT_NE(out.Message().find(std::string("reads back as ") + c.readBack), std::string::npos)
          << out.Message();
    }
  }
}

// Vietnamese in windows-1258, which writes a letter with a tone as its base letter and a
// combining tone mark: saved and loaded back as typed.
TEST(KarWriterEncodings, Windows1258SavesVietnamese) {
  Saved song;
  song.encoding = "windows-1258";
  song.lyrics[0] = "Tiếng ";
  song.lyrics[4] = "/Việt";
  song.songInfo[0] = "Quê hương";
  const auto out = song.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  const auto layer = LoadKarLyrics(out->Bytes, "x.kar", 96, 16);
  ASSERT_TRUE(layer.Ok());
  EXPECT_EQ(layer->TextEncoding, "windows-1258");
  EXPECT_EQ(layer->Lyrics[0], "Tiếng ");
  EXPECT_EQ(layer->Lyrics[4], "/Việt");
  EXPECT_EQ(layer->SongInfoLines[0], "Quê hương");
}

TEST(KarWriterEncodings, TheLimitOfAnInformationLineIsInCharacters) {
  Saved song;
  song.encoding = "UTF-8";
  std::string cyrillic;
  for (int i = 0; i < 253; ++i) {
    cyrillic += "ж";
  }
  // If the limit were counted in bytes, the 127th letter would already pass it, since 127 * 2 =
  // 254.
  song.fileInfo[0] = cyrillic;  // 506 bytes in UTF-8
  const auto out = song.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  const auto layer = LoadKarLyrics(out->Bytes, "x.kar", 96, 16, "UTF-8");
  ASSERT_TRUE(layer.Ok());
  EXPECT_EQ(layer->FileInfoLines[0], cyrillic);
}

TEST(KarWriterEncodings, LyricEventsGoIntoALastTrackThatLoadsBackBehindTheNoteTracks) {
  Saved song;
  song.encoding = "windows-1251";
  song.lyricEvents = true;
  song.lyrics[0] = "При";
  song.lyrics[2] = "вет";
  song.lyrics[6] = "/мир";
  const auto out = song.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();

  ASSERT_EQ(TrackCountOf(out->Bytes), 6u);  // conductor, 2 karaoke, 2 note tracks, "Lyrics"
  EXPECT_EQ(out->Bytes[10] * 256 + out->Bytes[11], 6);
  const auto chunk = kar::BuildLyricEventTrack(song.lyrics, nullptr, 96, "windows-1251");
  ASSERT_TRUE(chunk.Ok());
  ASSERT_GE(out->Bytes.size(), chunk->size());
  EXPECT_TRUE(std::equal(chunk->begin(), chunk->end(), out->Bytes.end() - chunk->size()));
  EXPECT_EQ(TextsOfTrack(out->Bytes, 5), (Texts{{0, 0x05, "\xCF\xF0\xE8"},
                                                {48, 0x05, "\xE2\xE5\xF2"},
                                                {144, 0x05, "\r"},
                                                {144, 0x05, "\xEC\xE8\xF0"}}));
  // The lyric events stand at the ticks of the "Words" texts.
  const Texts words = TextsOfTrack(out->Bytes, 2);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(std::get<0>(words[1]), 0);
  EXPECT_EQ(std::get<0>(words[2]), 48);
  EXPECT_EQ(std::get<0>(words[3]), 144);

  // Load KAR File: the same two note tracks, then the "Lyrics" track without notes.
  const auto loaded = LoadMidiFile(out->Bytes, "x.kar", true);
  ASSERT_TRUE(loaded.Ok()) << loaded.Message();
  ASSERT_EQ(loaded->Tracks.size(), 3u);
  EXPECT_EQ(loaded->Tracks[0].Notes[0].Pitch, 60);
  EXPECT_EQ(loaded->Tracks[1].Notes[0].Pitch, 64);
  EXPECT_TRUE(loaded->Tracks[2].Notes.empty());
  EXPECT_EQ(loaded->Tracks[2].Name, "Lyrics");
  EXPECT_EQ(loaded->Length, 16);
}

TEST(KarWriterEncodings, ASaveOfAFileWithLyricEventsReplacesThem) {
  Saved first;
  first.lyricEvents = true;
  first.lyrics[4] = "old";
  const auto written = first.Save();
  ASSERT_TRUE(written.Ok()) << written.Message();
  const auto loaded = LoadMidiFile(written->Bytes, "x.kar", true);
  ASSERT_TRUE(loaded.Ok());

  for (const bool again : {true, false}) {
    SCOPED_TRACE(again ? "with lyric events" : "without");
    Saved resaved;
    resaved.source = written->Bytes;
    resaved.sourceIsKar = true;
    // The loaded list goes into the second save whole, with the "Lyrics" track that has no notes.
    resaved.tracks = loaded->Tracks;
    resaved.lyrics[8] = "new";
    resaved.lyricEvents = again;
    const auto out = resaved.Save();
    ASSERT_TRUE(out.Ok()) << out.Message();
    // Of the six source chunks the two karaoke tracks and the old "Lyrics" track are dropped, and
    // two new karaoke tracks come in: 6 - 3 + 2 = 5, or 6 with a new "Lyrics" track.
    ASSERT_EQ(TrackCountOf(out->Bytes), again ? 6u : 5u);
    EXPECT_EQ(out->Bytes[11], again ? 6 : 5);
    if (again) {
      // Only step 8 has a lyric now, at tick 8 * 24 = 192. An event left at tick 96 would be the
      // "old" one of the first save.
      EXPECT_EQ(TextsOfTrack(out->Bytes, 5), (Texts{{192, 0x05, "new"}}));
    }
    const auto back = LoadMidiFile(out->Bytes, "x.kar", true);
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(back->Tracks.size(), again ? 3u : 2u);
  }
}

TEST(KarWriterEncodings, ALastTrackNamedLyricsWithOtherEventsIsTheSongsOwn) {
  Saved first;
  // The name alone does not make a track the writer's own. The controller event B0 07 64 beside it
  // has the track copied like any note track.
  first.source =
      Cat({Header(3, 96), ConductorTrack(), NoteTrack(60, 384),
           TrackChunk(Track().MetaText(0, 0x03, "Lyrics").Event(0, {0xB0, 0x07, 0x64}).End())});
  const auto written = first.Save();
  ASSERT_TRUE(written.Ok()) << written.Message();
  const auto loaded = LoadMidiFile(written->Bytes, "x.kar", true);
  ASSERT_TRUE(loaded.Ok());
  ASSERT_EQ(loaded->Tracks.size(), 2u);

  Saved resaved;
  resaved.source = written->Bytes;
  resaved.sourceIsKar = true;
  resaved.tracks = loaded->Tracks;
  const auto out = resaved.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  // Neither save has lyrics or information lines, so the karaoke tracks come out the same, and
  // equal files mean that the "Lyrics" track was kept byte for byte.
  EXPECT_EQ(out->Bytes, written->Bytes);
}

TEST(KarWriterEncodings, WithSixteenChunksTheLyricsTrackLiesPastWhatTheReaderReads) {
  // A conductor and 13 note tracks: with the karaoke tracks 16 chunks, all that the MIDI reader
  // reads; "Lyrics" is the 17th.
  Saved song;
  song.source = Cat({Header(14, 96), ConductorTrack()});
  for (uint8_t i = 0; i < 13; ++i) {
    song.source = Cat({song.source, NoteTrack(static_cast<uint8_t>(50 + i), 384)});
  }
  song.lyricEvents = true;
  song.lyrics[1] = "la";
  const auto out = song.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  EXPECT_EQ(TrackCountOf(out->Bytes), 17u);
  // Index 16 is the 17th chunk. ParseSmfEvents, on which both helpers rest, does reach it, and
  // step 1 stands at tick 24.
  EXPECT_EQ(TextsOfTrack(out->Bytes, 16), (Texts{{24, 0x05, "la"}}));
}

}  // namespace
}  // namespace cantorelle
