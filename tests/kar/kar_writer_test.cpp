/*
 * Feeds small hand-built MIDI sources to SaveKarFile and compares the result with bytes put
 * together from fixtures. The expected file is a header, the source's track 0, an information
 * track, a "Words" track and then the remaining source tracks. A test typically changes a few
 * fields of a default Song, calls Save on it and checks either the output bytes or the exact
 * refusal message. The builders of the two karaoke tracks also supply the sizes from which offsets
 * into the output are computed, so a change to the fixed events moves those offsets too.
 */
#include "kar/kar_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/kar/kar_fixtures.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

// The fixed events of the two karaoke tracks, without their end-of-track events.
ByteVector FixedInfoEvents() {
  // Each pair is one meta event: delta time 0, FF, the type (03 track name, 01 text), the length,
  // then the text. The lengths are typed by hand and must change with the strings: 0x2C is 44, the
  // length of the last one.
  return Cat({{0x00, 0xFF, 0x03, 0x0C},
              Str("Soft Karaoke"),
              {0x00, 0xFF, 0x01, 0x13},
              Str("@KMIDI KARAOKE FILE"),
              {0x00, 0xFF, 0x01, 0x06},
              Str("@V0100"),
              {0x00, 0xFF, 0x01, 0x2C},
              Str("@ILyrics entered with Cantorelle Creator 1.0")});
}
ByteVector FixedLyricEvents() {
  // "@LENGL" is an ordinary text event here, so lyrics follow it in the same event type and are
  // told apart only by their content.
  return Cat({{0x00, 0xFF, 0x03, 0x05}, Str("Words"), {0x00, 0xFF, 0x01, 0x06}, Str("@LENGL")});
}
ByteVector EmptyInfoTrack() {
  return Chunk("MTrk", Cat({FixedInfoEvents(), EndOfTrack()}));
}
ByteVector EmptyLyricTrack() {
  return Chunk("MTrk", Cat({FixedLyricEvents(), EndOfTrack()}));
}

// A .MID source: header, conductor, and `notes` note tracks.
ByteVector MidSource(uint16_t notes, uint16_t division = 480, uint32_t headerLength = 6) {
  // The conductor is a track of its own, so the header counts one more than the note tracks.
  ByteVector file = Cat({Header(notes + 1, division, headerLength), ConductorTrack()});
  for (uint16_t i = 0; i < notes; ++i) {
    // A different pitch for each track (60, 61, 62 and so on) makes a swapped or repeated track
    // show up in the byte comparison.
    file = Cat({file, NoteTrack(static_cast<uint8_t>(60 + i), 480)});
  }
  return file;
}

// Takes no header length, because the saved header has the standard size even where the source's
// header is longer.
ByteVector OutputHeader(uint16_t tracks, uint16_t division) {
  return Header(tracks, division);
}

// A saveable song by default; a test overwrites only the fields it is about. The division here has
// to agree with the one inside the source bytes, or the save is refused because the song's length
// in steps would change.
struct Song {
  ByteVector source = MidSource(1);
  // Decides what happens to source chunks 1 and 2: replaced when true, kept as ordinary tracks
  // when false.
  bool sourceIsKar = false;
  int32_t division = 480;
  // Indexed by step, four steps to a quarter note, so 17 entries cover steps 0 to 16. An empty
  // string is a step without a lyric and writes no event.
  std::vector<std::string> lyrics = std::vector<std::string>(17);
  std::array<std::string, 2> fileInfo;
  std::array<std::string, 3> songInfo;

  Result<KarSaveOutput> Save() const {
    KarSaveInput input;
    input.SourceBytes = source;
    input.SourceIsKar = sourceIsKar;
    input.Division = division;
    // Passed by address, so the grid has to outlive the call; as a member of this Song it does.
    input.Lyrics = &lyrics;
    input.FileInfoLines = fileInfo;
    input.SongInfoLines = songInfo;
    return SaveKarFile(input);
  }
};

TEST(KarWriter, WritesTheEmptyKaraokeTracksBetweenTheSourceTracks) {
  const Result<KarSaveOutput> out = Song{}.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  // The sizes are checked apart from the writer, to catch a slip in the expected bytes themselves:
  // 8 bytes of chunk header, then 97 bytes of fixed events and 4 of end-of-track make 8 + 101.
  EXPECT_EQ(EmptyInfoTrack().size(), 8u + 101u);
  EXPECT_EQ(EmptyLyricTrack().size(), 8u + 23u);
  EXPECT_EQ(out->Bytes, Cat({OutputHeader(4, 480), ConductorTrack(), EmptyInfoTrack(),
                             EmptyLyricTrack(), NoteTrack(60, 480)}));
  EXPECT_EQ(out->UhOhCount, 0);
}

// File info lines go into the information track as "@I" texts and song info lines into the "Words"
// track as "@T" texts, both behind the fixed events. An empty line leaves no event behind, so {"",
// "second"} writes just "@Isecond".
TEST(KarWriter, WritesTheNonEmptyInfoLinesInOrder) {
  struct Case {
    std::array<std::string, 2> fileInfo;
    std::array<std::string, 3> songInfo;
    ByteVector infoEvents;
    ByteVector lyricEvents;
  };
  const std::string longest(253, 'a');
  std::string accented;
  // Each of these characters takes two bytes in UTF-8 but one in the file. The 506 input bytes are
  // accepted and become 253, which shows that the limit counts characters and not input bytes.
  for (int i = 0; i < 253; ++i) {
    accented += "\u00E9";
  }
  const std::vector<Case> cases = {
      {{"abc", ""}, {}, Cat({{0x00, 0xFF, 0x01, 0x05}, Str("@Iabc")}), {}},
      {{"", "second"}, {}, Cat({{0x00, 0xFF, 0x01, 0x08}, Str("@Isecond")}), {}},
      {{}, {"", "", "third"}, {}, Cat({{0x00, 0xFF, 0x01, 0x07}, Str("@Tthird")})},
      {{"one", "two"},
       {"T", "S", "Y"},
       Cat({{0x00, 0xFF, 0x01, 0x05}, Str("@Ione"), {0x00, 0xFF, 0x01, 0x05}, Str("@Itwo")}),
       Cat({{0x00, 0xFF, 0x01, 0x03},
            Str("@TT"),
            {0x00, 0xFF, 0x01, 0x03},
            Str("@TS"),
            {0x00, 0xFF, 0x01, 0x03},
            Str("@TY")})},
      // 253 characters and "@I" make 255 bytes: a two-byte length.
      {{longest, ""}, {}, Cat({{0x00, 0xFF, 0x01, 0x81, 0x7F}, Str("@I" + longest)}), {}},
      {{accented, ""},
       {},
       Cat({{0x00, 0xFF, 0x01, 0x81, 0x7F}, Str("@I"), ByteVector(253, 0xE9)}),
       {}},
  };
  for (const Case& c : cases) {
    Song song;
    song.fileInfo = c.fileInfo;
    song.songInfo = c.songInfo;
    const Result<KarSaveOutput> out = song.Save();
    ASSERT_TRUE(out.Ok()) << out.Message();
    EXPECT_EQ(out->Bytes,
              Cat({OutputHeader(4, 480), ConductorTrack(),
                   Chunk("MTrk", Cat({FixedInfoEvents(), c.infoEvents, EndOfTrack()})),
                   Chunk("MTrk", Cat({FixedLyricEvents(), c.lyricEvents, EndOfTrack()})),
                   NoteTrack(60, 480)}))
        << c.fileInfo[0] << c.fileInfo[1];
  }
}

// The lyric events of the "Words" track: the bytes behind the fixed events up to the end.
ByteVector LyricEventsOf(const KarSaveOutput& out) {
  // Skips the 14-byte file header, the conductor, the whole information track, the 8-byte chunk
  // header of "Words" and its fixed events. This holds only for a song with empty info lines,
  // since those would lengthen either track.
  const std::size_t start =
      14 + ConductorTrack().size() + EmptyInfoTrack().size() + 8 + FixedLyricEvents().size();
  // Counts back from the end of the file, so the source must have NoteTrack(60, 480) as its single
  // note track.
  const std::size_t end = out.Bytes.size() - NoteTrack(60, 480).size() - EndOfTrack().size();
  return ByteVector(out.Bytes.begin() + static_cast<std::ptrdiff_t>(start),
                    out.Bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

TEST(KarWriter, PlacesEachLyricAtTheTickOfItsStep) {
  struct Case {
    int32_t division;
    std::map<std::size_t, std::string> lyrics;
    ByteVector events;
  };
  const std::string long200(200, 'L');
  // Deltas are variable-length numbers counted from the previous event. At division 480 a step is
  // 120 ticks, so step 4 lies at tick 480 = 3 * 128 + 96, written 0x83 0x60. At division 96, steps
  // 1 and 3 lie at ticks 24 and 72, giving deltas 0x18 and 0x30.
  const std::vector<Case> cases = {
      {480,
       {{0, "a"}, {4, "b"}},
       Cat({{0x00, 0xFF, 0x01, 0x01, 'a'}, {0x83, 0x60, 0xFF, 0x01, 0x01, 'b'}})},
      {96,
       {{1, "x"}, {3, "y"}},
       Cat({{0x18, 0xFF, 0x01, 0x01, 'x'}, {0x30, 0xFF, 0x01, 0x01, 'y'}})},
      // Division 90: step 2 begins at tick 45, step 6 at tick 135.
      {90,
       {{2, "p"}, {6, "q"}},
       Cat({{0x2D, 0xFF, 0x01, 0x01, 'p'}, {0x5A, 0xFF, 0x01, 0x01, 'q'}})},
      // The last step of the grid (16) is written too.
      {96, {{16, "end"}}, Cat({{0x83, 0x00, 0xFF, 0x01, 0x03}, Str("end")})},
      {96, {{0, "caf\u00E9"}}, {0x00, 0xFF, 0x01, 0x04, 'c', 'a', 'f', 0xE9}},
      {96, {{0, long200}}, Cat({{0x00, 0xFF, 0x01, 0x81, 0x48}, Str(long200)})},
  };
  for (const Case& c : cases) {
    Song song;
    // Source and song get the same division, as the check of the song's length in steps requires.
    song.source = MidSource(1, static_cast<uint16_t>(c.division));
    song.division = c.division;
    for (const auto& [step, text] : c.lyrics) {
      song.lyrics[step] = text;
    }
    const Result<KarSaveOutput> out = song.Save();
    ASSERT_TRUE(out.Ok()) << out.Message();
    EXPECT_EQ(LyricEventsOf(out.Value()), c.events) << c.division;
    // The header carries the song's division, high byte first.
    EXPECT_EQ(out->Bytes[12], c.division / 256);
    EXPECT_EQ(out->Bytes[13], c.division % 256);
  }
}

// At 65,536 the low 16 bits of the chunk length are all zero, so a length cut to two bytes would
// read as 0 and not as a nearly right number.
TEST(KarWriter, WritesTheFullLengthOfAWordsTrackOver64K) {
  // 23 fixed bytes, 629 lyric events of 104 bytes and one of 97 make exactly 65,536 bytes.
  Song song;
  song.division = 4;  // one tick a step: every delta is one byte
  song.source = Cat({Header(2, 4), ConductorTrack(), NoteTrack(60, 629)});  // steps 0..629
  // A lyric of 100 bytes stays below 128, so its length takes one byte and the event has 1 + 2 + 1
  // + 100 = 104 bytes. The shorter last one has 4 + 93 = 97.
  song.lyrics.assign(630, std::string(100, 'w'));
  song.lyrics.back() = std::string(93, 'w');
  const Result<KarSaveOutput> out = song.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  // The final 4 skips the "MTrk" tag, which leaves the offset at the big-endian length field.
  const std::size_t lengthAt = 14 + ConductorTrack().size() + EmptyInfoTrack().size() + 4;
  EXPECT_EQ(ByteVector(out->Bytes.begin() + static_cast<std::ptrdiff_t>(lengthAt),
                       out->Bytes.begin() + static_cast<std::ptrdiff_t>(lengthAt + 4)),
            (ByteVector{0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(out->Bytes.size(), lengthAt + 4 + 65536 + NoteTrack(60, 629).size());
}

TEST(KarWriter, CopiesTheSourceTracksAndReplacesTheKaraokeTracksOfAKarSource) {
  const ByteVector oldInfo = Chunk("MTrk", Cat({Text(0, "@Iold"), EndOfTrack()}));
  const ByteVector oldWords = Chunk("MTrk", Cat({Text(0, "old words"), EndOfTrack()}));
  Song kar;
  kar.sourceIsKar = true;
  // Chunks 1 and 2 give way to the new karaoke tracks, so the count stays at 5, while a .MID
  // source gains two: 4 tracks become 6 below.
  kar.source = Cat(
      {Header(5, 480), ConductorTrack(), oldInfo, oldWords, NoteTrack(60, 480), NoteTrack(62, 96)});
  Result<KarSaveOutput> out = kar.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  EXPECT_EQ(out->Bytes, Cat({OutputHeader(5, 480), ConductorTrack(), EmptyInfoTrack(),
                             EmptyLyricTrack(), NoteTrack(60, 480), NoteTrack(62, 96)}));

  Song mid;
  mid.source = Cat({MidSource(3), Str("trailing bytes are not copied")});
  out = mid.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  EXPECT_EQ(out->Bytes,
            Cat({OutputHeader(6, 480), ConductorTrack(), EmptyInfoTrack(), EmptyLyricTrack(),
                 NoteTrack(60, 480), NoteTrack(61, 480), NoteTrack(62, 480)}));
}

// UhOhCount goes up for each chunk whose tag is not "MTrk". Such a chunk does not make the save
// fail.
TEST(KarWriter, CountsAndStillCopiesChunksThatAreNotTracks) {
  const ByteVector junk = Chunk("XFIH", Str("vendor data"));
  // The MIDI reader reads the first 16 chunks, all of them tracks; chunks behind them are only
  // copied.
  ByteVector notes;
  for (uint8_t t = 0; t < 15; ++t) {
    notes = Cat({notes, NoteTrack(static_cast<uint8_t>(60 + t), 480)});
  }
  Song mid;
  // One conductor, 15 note tracks and two odd chunks make 18, which puts the odd ones at positions
  // 17 and 18, just past the 16 that are read.
  mid.source = Cat({Header(18, 480), ConductorTrack(), notes, junk, junk});
  Result<KarSaveOutput> out = mid.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  EXPECT_EQ(out->UhOhCount, 2);
  EXPECT_EQ(out->Bytes, Cat({OutputHeader(20, 480), ConductorTrack(), EmptyInfoTrack(),
                             EmptyLyricTrack(), notes, junk, junk}));

  // In a .KAR source the two skipped chunks are checked as well.
  Song kar;
  kar.sourceIsKar = true;
  // The odd chunk sits where the old information track would be, so it is counted but not copied.
  kar.source = Cat({Header(4, 480), ConductorTrack(), junk, EmptyLyricTrack(), NoteTrack(60, 9)});
  out = kar.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  EXPECT_EQ(out->UhOhCount, 1);
  EXPECT_EQ(out->Bytes, Cat({OutputHeader(4, 480), ConductorTrack(), EmptyInfoTrack(),
                             EmptyLyricTrack(), NoteTrack(60, 9)}));
}

TEST(KarWriter, FindsTrackZeroBehindALongerSourceHeader) {
  Song song;
  // A header length of 10 in place of 6 moves track 0 four bytes back; the writer has to follow
  // the length field and not assume offset 14.
  song.source = MidSource(1, 480, 10);
  const Result<KarSaveOutput> out = song.Save();
  ASSERT_TRUE(out.Ok()) << out.Message();
  EXPECT_EQ(out->Bytes, Cat({OutputHeader(4, 480), ConductorTrack(), EmptyInfoTrack(),
                             EmptyLyricTrack(), NoteTrack(60, 480)}));
}

TEST(KarWriter, RefusesWhatAKaraokeFileCannotHoldAndWritesNothing) {
  struct Case {
    const char* name;
    Song song;
    std::string message;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh default Song, so one change cannot leak into the next and the
  // message can be put down to that change alone.
  auto add = [&cases](const char* name, auto change, std::string message) {
    Song song;
    change(song);
    cases.push_back({name, song, std::move(message)});
  };
  const std::string storeStart = " holds a character that a karaoke file cannot store: ";
  add(
      "snowman lyric", [](Song& s) { s.lyrics[12] = "sno\u2603w"; },
      "The lyric at step 12" + storeStart + "\"\u2603\" (U+2603).");
  add(
      "emoji info line", [](Song& s) { s.fileInfo[1] = "a\U0001F3A4"; },
      "File Info line 2" + storeStart + "\"\U0001F3A4\" (U+1F3A4).");
  add(
      "broken UTF-8", [](Song& s) { s.songInfo[0] = "ok\xFF"; },
      "Song Info line 1" + storeStart + "a byte that is not UTF-8.");
  // One character over the limit: "@I" and 254 characters would make 256 bytes.
  add(
      "long info line", [](Song& s) { s.fileInfo[0] = std::string(254, 'a'); },
      "File Info line 1 is longer than 253 characters, more than a karaoke file can store.");
  add(
      "long song line", [](Song& s) { s.songInfo[2] = std::string(300, 'a'); },
      "Song Info line 3 is longer than 253 characters, more than a karaoke file can store.");
  add(
      // Short of its end-of-track event (one byte short is its length byte, which a save adds).
      "track cut short", [](Song& s) { s.source.resize(s.source.size() - 2); },
      "The loaded file ends inside its track chunk 1, so its tracks cannot be copied into a "
      "karaoke file.");
  // 20 bytes leave the 14-byte file header and 6 of the 8 bytes of the conductor's chunk header.
  add(
      "conductor cut short", [](Song& s) { s.source.resize(20); },
      "The loaded file ends inside its track chunk 0, so its tracks cannot be copied into a "
      "karaoke file.");
  // The largest 32-bit length: adding it to an offset in 32 bits would wrap round and seem to fit.
  add(
      "chunk length past the end",
      [](Song& s) {
        s.source = Cat({Header(3, 480), ConductorTrack(), NoteTrack(60, 480), Str("MTrk"),
                        U32(0xFFFFFFFF), Str("data")});
      },
      "The loaded file ends inside its track chunk 2, so its tracks cannot be copied into a "
      "karaoke file.");
  add(
      "header counts a chunk the file lacks",
      [](Song& s) {
        s.source = Cat({Header(3, 480), ConductorTrack(), NoteTrack(60, 480)});
      },
      "The loaded file ends inside its track chunk 2, so its tracks cannot be copied into a "
      "karaoke file.");
  add(
      "header too short", [](Song& s) { s.source.resize(11); },
      "The loaded file is too short to hold a MIDI header.");
  // 65534 + 2 = 65536, one more than the 16-bit field holds. The source has only its conductor, so
  // this message also shows that the count is checked before the missing chunks are noticed.
  add(
      "too many tracks",
      [](Song& s) {
        s.source = Cat({Header(65534, 480), ConductorTrack()});
      },
      "The loaded file has 65534 track chunks; with the two karaoke tracks their number would "
      "not fit in the header.");
  add(
      "division in time-code form", [](Song& s) { s.division = -7720; },
      "The division -7720 cannot be written into a karaoke file.");
  // What the readers would not give back: a lyric they take for a marker or an information
  // line, and a lyric whose step has no tick of its own (division 2: step 1 is written at tick
  // 1, which lies in step 2).
  const std::string notBack = "The karaoke file would not load back as this song: ";
  add(
      "lyric read as a language marker", [](Song& s) { s.lyrics[2] = "@Love"; },
      notBack + "the lyric at step 2 would not load back as it is. Nothing was saved.");
  add(
      "lyric read as a song-info line", [](Song& s) { s.lyrics[3] = "x@Tz"; },
      notBack + "the lyric at step 3 would not load back as it is. Nothing was saved.");
  add(
      "lyric in a step the division cannot reach",
      [](Song& s) {
        s.source = MidSource(1, 2);
        s.division = 2;
        s.lyrics[1] = "one";
      },
      notBack + "the lyric at step 1 would not load back as it is. Nothing was saved.");
  // With "@I" in front, this line equals the fixed event that the writer adds itself, so a reader
  // cannot tell the two apart.
  add(
      "file-info line holding the program's own mark",
      [](Song& s) { s.fileInfo[0] = "Lyrics entered with Cantorelle Creator 1.0"; },
      notBack + "its File Info lines would not load back as they are. Nothing was saved.");
  // The notes end at tick 480, which is step 4 at 120 ticks a step but step 20 at 24 ticks a step.
  add(
      "division other than the source's", [](Song& s) { s.division = 96; },
      notBack + "it would be 20 steps long, not 4. Nothing was saved.");
  for (const Case& c : cases) {
    const Result<KarSaveOutput> out = c.song.Save();
    // EXPECT, not ASSERT, so that one failing case does not hide the ones after it.
    EXPECT_FALSE(out.Ok()) << c.name;
    EXPECT_EQ(out.Message(), c.message) << c.name;
  }
}

TEST(KarWriter, AcceptsASongWithoutLyricGrid) {
  // Lyrics and the info lines are left untouched here, and the result must equal that of a grid of
  // empty strings.
  KarSaveInput input;
  const ByteVector source = MidSource(1);
  input.SourceBytes = source;
  input.Division = 480;
  const Result<KarSaveOutput> out = SaveKarFile(input);
  ASSERT_TRUE(out.Ok()) << out.Message();
  EXPECT_EQ(out->Bytes, Cat({OutputHeader(4, 480), ConductorTrack(), EmptyInfoTrack(),
                             EmptyLyricTrack(), NoteTrack(60, 480)}));
}

}  // namespace
}  // namespace cantorelle
