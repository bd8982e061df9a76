// The texts' encoding: UTF-8 when they are, else found by uchardet; the markers taken from the
// raw bytes; decoding again in another encoding.
#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "model/text_codec.h"
#include "songimport/encoding_guess.h"

namespace cantorelle::songimport::testing {
namespace {

// A song whose lyric events are the given byte strings, a quarter note apart, and whose first
// text is a "@T" title line.
Bytes SongWithLyrics(const std::string& title, const std::vector<std::string>& syllables) {
  Track lyrics;
  // The title shares tick 0 with the first syllable. Being an information text it goes to
  // SongInfoLines and takes no place among the lyrics.
  lyrics.Meta(0, 0x05, Str("@T" + title));
  // The first delta is 0 and the later ones 96, so syllable i falls on tick 96 * i, which is step
  // 4 * i: the third one is on step 8.
  uint32_t delta = 0;
  for (const std::string& syllable : syllables) {
    lyrics.Meta(delta, 0x05, Str(syllable));
    delta = 96;
  }
  return MidiFile({Conductor(), TrackChunk(Notes(0).End()), TrackChunk(lyrics.End())});
}

// A text the encoding cannot hold fails the test with the offending part named, but the caller
// carries on with an empty string.
std::string Encoded(std::string_view utf8, std::string_view encoding) {
  const EncodedBytes encoded = EncodeText(utf8, encoding);
  EXPECT_TRUE(encoded.Bytes.has_value()) << encoded.Unstorable;
  return encoded.Bytes.value_or("");
}

TEST(ImportEncodingTest, Windows1251IsFoundAndDecoded) {
  // Thirteen words give the detection enough Cyrillic to judge by, since this test names no
  // encoding to the import.
  const std::vector<std::string_view> words = {
      "Мороз ",     "и ",    "солнце; ",    "день ",  "чудесный! ",  "Еще ",    "ты ",
      "дремлешь, ", "друг ", "прелестный ", "пора, ", "красавица, ", "проснись"};
  std::vector<std::string> syllables;
  for (const std::string_view word : words) {
    syllables.push_back(Encoded(word, "windows-1251"));
  }
  // A new line typed in front of the second word.
  syllables[1] = "/" + syllables[1];
  // The title is encoded like the syllables: one text in UTF-8 among them would mix two encodings
  // in one file.
  const ImportedSong song =
      Import(SongWithLyrics(Encoded("Зимнее утро", "windows-1251"), syllables));
  EXPECT_EQ(song.Encoding, "windows-1251");
  // The flag tells a guessed encoding from one the caller named; the Shift_JIS test below expects
  // it to be false.
  EXPECT_TRUE(song.EncodingDetected);
  EXPECT_EQ(song.Loaded.SongInfoLines[0], "Зимнее утро");
  const Lyrics lyrics = LyricsOf(song);
  // The size is asserted first because the checks below index up to the thirteenth entry.
  ASSERT_EQ(lyrics.size(), words.size());
  EXPECT_EQ(lyrics[0].second, "Мороз ");
  EXPECT_EQ(lyrics[1].second, "/и ");
  EXPECT_EQ(lyrics[12].second, "проснись");
}

TEST(ImportEncodingTest, ShiftJisTrailByte5CIsNoMarker) {
  // "ソ" is 0x83 0x5C: its second byte is the byte of "\". A syllable beginning with "\" and
  // then "ソ" is a new paragraph; one that has "ソ" first is none.
  const std::vector<std::string> syllables = {
      Encoded("さくら ", "Shift_JIS"),     Encoded("ソ", "Shift_JIS"),
      "\\" + Encoded("ソラ", "Shift_JIS"), Encoded("やよいの", "Shift_JIS"),
      Encoded("そらは ", "Shift_JIS"),     Encoded("みわたす", "Shift_JIS"),
      Encoded("かぎり", "Shift_JIS")};
  // This pins the premise of the test: unless the codec gives 0x5C as the second byte, the checks
  // below would prove nothing about markers.
  ASSERT_EQ(syllables[1], std::string("\x83\x5C"));
  const ImportedSong song =
      Import(SongWithLyrics(Encoded("さくら", "Shift_JIS"), syllables), "Shift_JIS");
  EXPECT_EQ(song.Encoding, "Shift_JIS");
  EXPECT_FALSE(song.EncodingDetected);
  // Only the third syllable begins with a backslash of its own, and only that one keeps it as a
  // marker. The "ソ" on step 4 comes back whole, its second byte neither cut off nor taken for a
  // paragraph.
  EXPECT_EQ(LyricsOf(song), (Lyrics{{0, "さくら "},
                                    {4, "ソ"},
                                    {8, "\\ソラ"},
                                    {12, "やよいの"},
                                    {16, "そらは "},
                                    {20, "みわたす"},
                                    {24, "かぎり"}}));
  EXPECT_EQ(song.Loaded.SongInfoLines[0], "さくら");
}

TEST(ImportEncodingTest, ShiftJisIsFoundInALongerText) {
  // The encoding is left to the detection here, so the test supplies thirteen syllables of kana
  // beside the title.
  std::vector<std::string> syllables;
  for (const std::string_view text :
       {"さくら ", "さくら ", "やよいの ", "そらは ", "みわたす ", "かぎり ", "かすみか ",
        "くもか ", "においぞ ", "いずる ", "いざや ", "いざや ", "みにゆかん"}) {
    syllables.push_back(Encoded(text, "Shift_JIS"));
  }
  const ImportedSong song = Import(SongWithLyrics(Encoded("日本の歌", "Shift_JIS"), syllables));
  EXPECT_EQ(song.Encoding, "Shift_JIS");
  // LyricsOf leaves out the empty steps, so index 3 is the fourth syllable and not step 3.
  EXPECT_EQ(LyricsOf(song)[3].second, "そらは ");
}

TEST(ImportEncodingTest, Utf8WhenEveryTextIsUtf8) {
  // The literals go in without Encoded, as UTF-8 bytes. The word is split between two letters, so
  // both pieces are valid UTF-8 by themselves.
  const ImportedSong song = Import(SongWithLyrics("Grüße", {"Grü", "ße ", "/aus ", "Köln"}));
  EXPECT_EQ(song.Encoding, "UTF-8");
  EXPECT_EQ(LyricsOf(song), (Lyrics{{0, "Grü"}, {4, "ße "}, {8, "/aus "}, {12, "Köln"}}));
  EXPECT_EQ(song.Loaded.SongInfoLines[0], "Grüße");
}

TEST(ImportEncodingTest, DecodingAgainReplacesTheTexts) {
  // Six letters are little to guess from, so the encoding is named. The song is not const because
  // DecodeTexts changes it in place.
  ImportedSong song =
      Import(SongWithLyrics("x", {Encoded("При", "windows-1251"), Encoded("вет", "windows-1251")}),
             "windows-1251");
  EXPECT_EQ(LyricsOf(song), (Lyrics{{0, "При"}, {4, "вет"}}));
  EXPECT_EQ(song.Loaded.TextEncoding, "windows-1251");  // a save writes what was read
  // The same bytes read differently: 0xCF 0xF0 0xE8 is "При" in windows-1251 and "Ïðè" in
  // windows-1252.
  ASSERT_TRUE(DecodeTexts(song, "windows-1252"));
  EXPECT_EQ(song.Encoding, "windows-1252");
  EXPECT_EQ(song.Loaded.TextEncoding, "windows-1252");
  EXPECT_EQ(LyricsOf(song), (Lyrics{{0, "Ïðè"}, {4, "âåò"}}));
  // The Cyrillic comes back after the wrong decoding, so trying an encoding loses nothing. The
  // alias is accepted, and the song then carries the listed name, as the checks after the refusal
  // show.
  ASSERT_TRUE(DecodeTexts(song, "cp1251"));
  EXPECT_EQ(LyricsOf(song), (Lyrics{{0, "При"}, {4, "вет"}}));
  // An unknown name is refused, and both encoding fields keep their earlier value.
  EXPECT_FALSE(DecodeTexts(song, "EBCDIC"));
  EXPECT_EQ(song.Encoding, "windows-1251");
  EXPECT_EQ(song.Loaded.TextEncoding, "windows-1251");
}

TEST(ImportEncodingTest, DetectedCodePagesMapToTheListedOneOfTheirScript) {
  EXPECT_EQ(ListedForDetected("WINDOWS-1251"), "windows-1251");
  // Several code pages of one script share a listed one: this and the next line lead to the same
  // Cyrillic page as windows-1251 itself.
  EXPECT_EQ(ListedForDetected("MAC-CYRILLIC"), "windows-1251");
  EXPECT_EQ(ListedForDetected("IBM866"), "windows-1251");
  EXPECT_EQ(ListedForDetected("SHIFT_JIS"), "Shift_JIS");
  EXPECT_EQ(ListedForDetected("EUC-JP"), "Shift_JIS");
  EXPECT_EQ(ListedForDetected("ISO-8859-13"), "windows-1257");
  EXPECT_EQ(ListedForDetected("UHC"), "EUC-KR");
  EXPECT_EQ(ListedForDetected("GB18030"), "GBK");
  EXPECT_EQ(ListedForDetected("WINDOWS-874"), "TIS-620");
  EXPECT_EQ(ListedForDetected(""), "windows-1252");
  // A Hebrew code page ends at windows-1252, so the result need not be of the detected script.
  EXPECT_EQ(ListedForDetected("WINDOWS-1255"), "windows-1252");
}

}  // namespace
}  // namespace cantorelle::songimport::testing
