/*
 * Checks how LoadKarLyrics turns the bytes of a karaoke file into information lines, a grid of
 * lyrics by step and timed syllables, and how it fails on bytes it cannot use. The tests build
 * their input in memory from the fixtures, pass it through Load and compare the resulting layer,
 * or the message and title of the error. Header, conductor, information track and lyric track
 * follow one another in the file, so a case aimed at a later chunk needs sound chunks before it.
 * The tests share constants and builders but no changing state, so their order does not matter.
 */
#include "kar/kar_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kar/kar_fixtures.h"

namespace cantorelle {
namespace {

using namespace cantorelle::testing;

constexpr int32_t kDivision = 96;  // 24 ticks a step
// Steps run from 0 to 16, so the grid has 17 entries; step 16, which starts at tick 384, is the
// last that can hold a lyric.
constexpr int32_t kLength = 16;

// The division is an argument of its own beside the one in the file's header: the "division 0"
// case fails although its header says 96. The path is in lower case with an accented letter, so
// that the expected messages also show how it is put in capitals.
Result<KarLayer> Load(const ByteVector& bytes, int32_t division = kDivision,
                      int32_t length = kLength) {
  return LoadKarLyrics(bytes, "c:\\songs\\Démo.kar", division, length);
}

// The info track as this program writes it, without its end-of-track event.
ByteVector WrittenInfoEvents() {
  return Cat({Meta(0, 0x03, "Soft Karaoke"), Text(0, "@KMIDI KARAOKE FILE"), Text(0, "@V0100"),
              Text(0, "@ILyrics entered with Cantorelle Creator 1.0")});
}

// Neither event may turn up as a lyric: the first is a track name (meta type 0x03), the second a
// text holding "@L".
ByteVector WrittenLyricEvents() {
  return Cat({Meta(0, 0x03, "Words"), Text(0, "@LENGL")});
}

TEST(KarReader, ReadsTheInformationLinesAndLyricsOfAWrittenLayout) {
  // The deltas add up: "Hel" is at tick 0, "lo" at 24 and "\world" at 24 + 48 = 72, which are
  // steps 0, 1 and 3. Step 2 stays empty.
  const ByteVector file =
      KarFile(Cat({WrittenInfoEvents(), Text(0, "@IFirst"), Text(0, "@ISecond")}),
              Cat({WrittenLyricEvents(), Text(0, "@TTitle"), Text(0, "@TSinger"), Text(0, "@TYear"),
                   Text(0, "Hel"), Text(24, "lo"), Text(48, "\\world")}));
  const Result<KarLayer> layer = Load(file);
  // ASSERT, not EXPECT: a failed load has no layer, so the test must stop before the lines below
  // read from it.
  ASSERT_TRUE(layer.Ok()) << layer.Message();
  // The "@ILyrics entered with" line comes first in the track but takes no place among the file's
  // lines.
  EXPECT_EQ(layer->FileInfoLines[0], "First");
  EXPECT_EQ(layer->FileInfoLines[1], "Second");
  EXPECT_EQ(layer->SongInfoLines[0], "Title");
  EXPECT_EQ(layer->SongInfoLines[1], "Singer");
  EXPECT_EQ(layer->SongInfoLines[2], "Year");
  std::vector<std::string> expected(kLength + 1);
  expected[0] = "Hel";
  expected[1] = "lo";
  expected[3] = "\\world";
  EXPECT_EQ(layer->Lyrics, expected);
}

struct MessageCase {
  const char* name;
  ByteVector bytes;
  std::string message;
  std::string title;
};

TEST(KarReader, GivesItsOwnMessageAndTitleForEachMissingChunk) {
  // The messages show the path in capitals, the accented letter included.
  const std::string tail = " in C:\\SONGS\\DÉMO.KAR.  It is not a valid Karaoke file.";
  const ByteVector info = Chunk("MTrk", Cat({WrittenInfoEvents(), EndOfTrack()}));
  // A missing header has another title than a missing track. In the last case one stray byte
  // stands where the next chunk's tag is expected, and the reader does not search on for the tag
  // behind it.
  const std::vector<MessageCase> cases = {
      {"empty file", {}, "Missing MIDI Header Track" + tail, "Cantorelle"},
      {"short tag", Str("MTh"), "Missing MIDI Header Track" + tail, "Cantorelle"},
      {"wrong tag", Cat({Str("RIFF"), U32(6)}), "Missing MIDI Header Track" + tail, "Cantorelle"},
      {"no track 0", Header(4, 96), "Missing MIDI Track 0" + tail, "Cantorelle Creator"},
      {"track 0 tag wrong", Cat({Header(4, 96), Chunk("MTrx", {})}), "Missing MIDI Track 0" + tail,
       "Cantorelle Creator"},
      {"no track 1", Cat({Header(4, 96), ConductorTrack()}), "Missing MIDI Track 1" + tail,
       "Cantorelle Creator"},
      {"no track 2", Cat({Header(4, 96), ConductorTrack(), info}), "Missing MIDI Track 2" + tail,
       "Cantorelle Creator"},
      {"bytes behind the info track's end",
       Cat({Header(4, 96), ConductorTrack(), info, {0x00}, Chunk("MTrk", EndOfTrack())}),
       "Missing MIDI Track 2" + tail, "Cantorelle Creator"},
  };
  for (const MessageCase& c : cases) {
    const Result<KarLayer> layer = Load(c.bytes);
    EXPECT_FALSE(layer.Ok()) << c.name;
    EXPECT_EQ(layer.Message(), c.message) << c.name;
    EXPECT_EQ(MessageTitle(layer.Kind()), c.title) << c.name;
  }
}

TEST(KarReader, FindsTheChunksBehindTheStatedHeaderAndConductorLengths) {
  // A 10-byte header and a conductor track whose data is longer than its events: the
  // information track is found at H + L0 + 17 (one-based), wherever the events end.
  ByteVector conductor = Cat({EndOfTrack(), {0x11, 0x22, 0x33}});
  // Here H is 10 and L0 is 7, the four bytes of the end-of-track event and three more. The two
  // chunks take 8 + 10 and 8 + 7 bytes, 33 in all, so the information track starts at byte 34 = 10
  // + 7 + 17.
  const ByteVector file = Cat({Header(4, 96, 10), Chunk("MTrk", conductor),
                               Chunk("MTrk", Cat({Text(0, "@IInfo"), EndOfTrack()})),
                               Chunk("MTrk", Cat({Text(48, "la"), EndOfTrack()}))});
  const Result<KarLayer> layer = Load(file);
  ASSERT_TRUE(layer.Ok()) << layer.Message();
  EXPECT_EQ(layer->FileInfoLines[0], "Info");
  EXPECT_EQ(layer->Lyrics[2], "la");
}

TEST(KarReader, TakesFileInfoLinesOnlyFromAtITextsOfTheInformationTrack) {
  const ByteVector file =
      KarFile(Cat({Text(0, "@ILyrics entered with Cantorelle Creator 1.0 and more"),
                   Text(0, "@Tnot a file line"), Meta(0, 0x05, "@Ilyric meta"), Text(0, "xx@Iabc"),
                   Text(0, "@isecond?"), Text(0, "@Isecond"), Text(0, "@Ithird")}),
              {});
  const Result<KarLayer> layer = Load(file);
  ASSERT_TRUE(layer.Ok()) << layer.Message();
  // "@I" counts wherever it stands in the text, but it is always the first two characters that are
  // cut off: "xx@Iabc" gives "@Iabc". The program's own line is passed over even with more words
  // behind it.
  EXPECT_EQ(layer->FileInfoLines[0], "@Iabc");
  // The tag is case-sensitive, so "@isecond?" takes no place and "@Isecond" is the second line.
  EXPECT_EQ(layer->FileInfoLines[1], "second");
  EXPECT_EQ(layer->SongInfoLines[0], "");
}

TEST(KarReader, PassesOverAnyNumberOfLaterInfoTexts) {
  // The 256th "@I" and "@T" texts are passed over like the third one.
  ByteVector info;
  ByteVector lyrics;
  // 300 goes past 255, where a count kept in one byte would wrap to 0 and let later texts
  // overwrite the first lines.
  for (int i = 0; i < 300; ++i) {
    info = Cat({info, Text(0, "@Iline " + std::to_string(i))});
    lyrics = Cat({lyrics, Text(0, "@Tsong " + std::to_string(i))});
  }
  // A lyric after all the "@T" texts shows that the walk still reaches the end of the track.
  lyrics = Cat({lyrics, Text(24, "end")});
  const Result<KarLayer> layer = Load(KarFile(info, lyrics));
  ASSERT_TRUE(layer.Ok()) << layer.Message();
  EXPECT_EQ(layer->FileInfoLines[1], "line 1");
  EXPECT_EQ(layer->SongInfoLines[2], "song 2");
  EXPECT_EQ(layer->Lyrics[1], "end");
}

TEST(KarReader, SortsLyricTrackTextsIntoSongInfoLinesAndLyrics) {
  // The running ticks are 0 for the first three texts, 24 for "@Ihere", 48, 58 and 72 for "first",
  // "later" and "gone", and 96 for the last. "x@Love" has its tag inside the text and is still no
  // lyric.
  const ByteVector file =
      KarFile({}, Cat({Text(0, "@TTitle"), Text(0, "x@Love"), Text(0, "@Wwords"),
                       Text(24, "@Ihere"), Meta(0, 0x05, "lyric meta"), Text(24, "first"),
                       Text(10, "later"), Text(14, "gone"), Text(0, ""), Text(24, "caf\xE9")}));
  const Result<KarLayer> layer = Load(file);
  ASSERT_TRUE(layer.Ok()) << layer.Message();
  EXPECT_EQ(layer->SongInfoLines[0], "Title");
  EXPECT_EQ(layer->Lyrics[0], "");        // "@T", "@L" and "@W" texts are no lyrics
  EXPECT_EQ(layer->Lyrics[1], "@Ihere");  // "@I" is a lyric here; the type 0x05 event is not
  // Ticks 48 and 58 fall into step 2: both syllables stay, each at its tick.
  EXPECT_EQ(layer->Lyrics[2], "firstlater");
  // Both ticks are counted from the start of the song, not from the start of the step.
  EXPECT_EQ(layer->Timed.at(2), (std::vector<TimedSyllable>{{48, "first"}, {58, "later"}}));
  // Tick 72 is step 3's first: "gone" is a plain lyric; the empty text at 72 shows nothing.
  EXPECT_EQ(layer->Lyrics[3], "gone");
  EXPECT_FALSE(layer->Timed.contains(3));
  EXPECT_EQ(layer->Lyrics[4], "caf\u00E9");  // windows-1252 bytes become UTF-8
  EXPECT_EQ(layer->TextEncoding, "windows-1252");
}

TEST(KarReader, SumsTheDeltaTimesOfEveryLyricTrackEvent) {
  // Channel events of two and one data bytes, a system-exclusive event measured by its length
  // and a meta event with a two-byte length all move the lyric tick.
  const std::string longMeta(200, 'm');
  // Five deltas of 24 (0x18) put the text at tick 120, step 5. An event measured wrongly would
  // shift the walk, and the text would be lost or land elsewhere. The 300-byte text needs a
  // two-byte length as well.
  const ByteVector file = KarFile({}, Cat({{0x18, 0xB0, 0x07, 0x64},
                                           {0x18, 0xC0, 0x05},
                                           {0x18, 0xF0, 0x03, 0x7E, 0x7F, 0xF7},
                                           Meta(24, 0x7F, longMeta),
                                           Text(24, std::string(300, 'x'))}));
  const Result<KarLayer> layer = Load(file);
  ASSERT_TRUE(layer.Ok()) << layer.Message();
  EXPECT_EQ(layer->Lyrics[5], std::string(300, 'x'));
}

TEST(KarReader, SkipsAnInformationTrackSysexAsOneByte) {
  // F0 is taken as a one-byte event, so the 00 behind it is the text's delta time. Measured by
  // a length, the sysex would swallow that 00 and the walk would go astray.
  const ByteVector file = KarFile(Cat({{0x00, 0xF0}, Text(0, "@Iafter")}), {});
  const Result<KarLayer> layer = Load(file);
  ASSERT_TRUE(layer.Ok()) << layer.Message();
  EXPECT_EQ(layer->FileInfoLines[0], "after");
}

TEST(KarReader, FailsWithoutAMessageBoxGivingTheReason) {
  struct Case {
    const char* name;
    ByteVector bytes;
    int32_t division;
    std::string reason;  // for the load's generic message
  };
  // The late lyric is at step 17, one past the grid. The tick case adds 0x7FFFFFF0 and 0x20, which
  // passes the largest signed 32-bit value; the delta bytes 88 80 80 80 00 give 8 * 2^28 =
  // 2147483648, one more than that value.
  const std::vector<Case> cases = {
      {"lyric beyond the last step", KarFile({}, Text(17 * 24, "late")), kDivision,
       "A lyric of its lyric track lies after the song's end."},
      {"division 0", KarFile({}, {}), 0, ""},
      {"header length over 31 bits", Cat({Str("MThd"), U32(0x80000000)}), kDivision,
       "Its header states a length of 2147483648 bytes, more than a MIDI file can hold."},
      {"lyric tick over 31 bits", KarFile({}, Cat({Meta(0x7FFFFFF0, 0x7F, ""), Text(0x20, "b")})),
       kDivision,
       "Its lyric track holds a variable-length quantity too long: a delta time or an event "
       "length that does not fit in 32 bits."},
      {"delta over 31 bits", KarFile({}, {0x88, 0x80, 0x80, 0x80, 0x00, 0xC0, 0x01}), kDivision,
       "Its lyric track holds a variable-length quantity too long: a delta time or an event "
       "length that does not fit in 32 bits."},
  };
  for (const Case& c : cases) {
    const Result<KarLayer> layer = Load(c.bytes, c.division);
    EXPECT_FALSE(layer.Ok()) << c.name;
    // Such an error has no message box of its own, yet Message() still gives the reason, which is
    // empty for division 0.
    EXPECT_FALSE(HasMessage(layer.Error())) << c.name;
    EXPECT_EQ(layer.Message(), c.reason) << c.name;
  }
  // A lyric at the last step itself is stored.
  EXPECT_TRUE(Load(KarFile({}, Text(16 * 24, "last"))).Ok());
}

TEST(KarReader, FailsWithItsOwnMessageWhenATrackRunsToTheEndOfTheFile) {
  const std::string path = "C:\\SONGS\\DÉMO.KAR";
  const ByteVector start = Cat({Header(4, 96), ConductorTrack()});
  const ByteVector info = Chunk("MTrk", Cat({Text(0, "@Iinfo"), EndOfTrack()}));
  struct Case {
    ByteVector bytes;
    std::string message;
  };
  // The cuts fall at different places: after a whole event, inside a text that states 16 bytes and
  // has one, inside a sysex that states 64, and inside the four length bytes of a chunk.
  const std::vector<Case> cases = {
      {Cat({start, Chunk("MTrk", Text(0, "@Iinfo"))}),
       "The information track of " + path +
           " ends before its end-of-track event.  It is not a valid Karaoke file."},
      {Cat({start, Str("MTrk"), U32(20), {0x00, 0xFF, 0x01, 0x10, 'a'}}),
       "The information track of " + path +
           " ends before its end-of-track event.  It is not a valid Karaoke file."},
      {Cat({start, info, Chunk("MTrk", Text(0, "lyric"))}),
       "The lyric track of " + path +
           " ends before its end-of-track event.  It is not a valid Karaoke file."},
      {Cat({start, info, Chunk("MTrk", {0x00, 0xF0, 0x40, 0x01})}),
       "The lyric track of " + path +
           " ends before its end-of-track event.  It is not a valid Karaoke file."},
      {Cat({Str("MThd"), {0x00, 0x00}}),
       "The header of " + path + " ends inside its length field.  It is not a valid Karaoke file."},
      {Cat({Header(4, 96), Str("MTrk"), {0x00}}),
       "The conductor track of " + path +
           " ends inside its length field.  It is not a valid Karaoke file."},
  };
  for (const Case& c : cases) {
    const Result<KarLayer> layer = Load(c.bytes);
    EXPECT_FALSE(layer.Ok());
    EXPECT_EQ(layer.Message(), c.message);
    // A header cut inside its length has this title too, unlike a header that is missing.
    EXPECT_EQ(MessageTitle(layer.Kind()), "Cantorelle Creator");
  }
}

TEST(KarReader, EveryTruncationOfAValidFileFailsCleanly) {
  const ByteVector file =
      KarFile(Cat({WrittenInfoEvents(), Text(0, "@Iinfo")}),
              Cat({WrittenLyricEvents(), Text(0, "@Ttitle"), Text(24, "one"), Text(24, "two")}));
  // The note track behind the lyric track is not read, nor is the length byte of the lyric
  // track's end-of-track event.
  const std::size_t lyricEnd = file.size() - NoteTrack(60, 384).size() - 1;
  // The whole file is included, so both sides of the boundary are tested: sizes below lyricEnd
  // must fail, and sizes from it on must load.
  for (std::size_t size = 0; size <= file.size(); ++size) {
    const ByteVector cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    const Result<KarLayer> layer = Load(cut);
    EXPECT_EQ(layer.Ok(), size >= lyricEnd) << size;
    if (!layer.Ok()) {
      // Wherever the cut falls, the user must be given some reason.
      EXPECT_NE(layer.Message(), "") << size;
    }
  }
}

TEST(KarReader, SizesTheGridToTheGivenLength) {
  const Result<KarLayer> layer = Load(KarFile({}, {}), kDivision, 3);
  ASSERT_TRUE(layer.Ok());
  // A length of 3 gives steps 0 to 3, so four entries, even when the track holds no lyric.
  EXPECT_EQ(layer->Lyrics.size(), 4u);
}

}  // namespace
}  // namespace cantorelle
