// The texts' encoding: UTF-8 when they are, else found by uchardet; the markers taken from the
// raw bytes; decoding again in another encoding.
#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "kar/kar_reader.h"
#include "kar/kar_writer.h"
#include "model/midi_reader.h"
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

// Russian words in windows-1251, one syllable holding 0x98, the one byte that windows-1251
// leaves undefined.
std::vector<std::string> RussianWithAnUndefinedByte() {
  std::vector<std::string> syllables;
  for (const std::string_view word : {"Мороз ", "и ", "солнце; ", "день ", "чудесный! ", "Еще ",
                                      "ты ", "дремлешь, ", "друг ", "прелестный"}) {
    syllables.push_back(Encoded(word, "windows-1251"));
  }
  syllables[2].insert(2, "\x98");
  return syllables;
}

// The lyric texts of a saved file's "Words" track with their ticks, read by the plain event
// parser (not by the karaoke reader).
std::vector<std::pair<int32_t, std::string>> WordsOf(const Bytes& file) {
  std::vector<std::pair<int32_t, std::string>> words;
  const auto parsed = ParseSmfEvents(file);
  EXPECT_TRUE(parsed.Ok() && parsed->Tracks.size() > 2);
  if (parsed.Ok() && parsed->Tracks.size() > 2) {
    for (const SmfEvent& e : parsed->Tracks[2].Events) {
      if (e.Status == 0xFF && e.MetaType == 0x01 && (e.Payload.empty() || e.Payload[0] != '@')) {
        words.emplace_back(e.Tick, std::string(e.Payload.begin(), e.Payload.end()));
      }
    }
  }
  return words;
}

// A byte that the file's code page does not define is listed by the import, shows as U+FFFD,
// and is written back as it was: by the save of the imported song, and by the save of the
// karaoke file loaded again.
TEST(ImportEncodingTest, AnUndefinedByteIsListedAndSavedBackAsItWas) {
  const std::vector<std::string> syllables = RussianWithAnUndefinedByte();
  const ImportedSong song =
      Import(SongWithLyrics(Encoded("Зимнее утро", "windows-1251"), syllables));
  ASSERT_EQ(song.Encoding, "windows-1251");
  EXPECT_EQ(song.Certainty, GuessCertainty::Unsure);  // a byte is left undefined
  EXPECT_TRUE(Mentions(song.Remarks, "1 byte undefined in windows-1251 at step 8:"))
      << ::testing::PrintToString(song.Remarks);
  EXPECT_EQ(song.Loaded.Lyrics.Text[8], "со\uFFFDлнце; ");

  const auto saved = SaveKarFile(SaveInputOf(song.Loaded));
  ASSERT_TRUE(saved.Ok()) << saved.Message();
  const auto words = WordsOf(saved->Bytes);
  ASSERT_EQ(words.size(), syllables.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].second, syllables[i]) << i;
  }

  // Loaded again (the file names its encoding), saved again: the same bytes.
  const auto midi = LoadMidiFile(saved->Bytes, "saved.kar", true);
  ASSERT_TRUE(midi.Ok());
  const auto layer = LoadKarLyrics(saved->Bytes, "saved.kar", midi->Division, midi->Length);
  ASSERT_TRUE(layer.Ok());
  EXPECT_EQ(layer->TextEncoding, "windows-1251");
  EXPECT_EQ(layer->Lyrics[8], "со\uFFFDлнце; ");
  KarSaveInput again;
  again.SourceBytes = saved->Bytes;
  again.SourceIsKar = true;
  again.Division = midi->Division;
  again.Lyrics = &layer->Lyrics;
  again.SongInfoLines = layer->SongInfoLines;
  again.TextEncoding = layer->TextEncoding;
  again.Kept = &layer->Kept;
  const auto resaved = SaveKarFile(again);
  ASSERT_TRUE(resaved.Ok()) << resaved.Message();
  EXPECT_EQ(WordsOf(resaved->Bytes), words);

  // In another encoding the byte has no meaning: that save names the character it shows as.
  again.TextEncoding = "KOI8-R";
  const auto other = SaveKarFile(again);
  ASSERT_FALSE(other.Ok());
  EXPECT_NE(other.Message().find("(U+FFFD)"), std::string::npos) << other.Message();
}

// How sure the guess is; a code page that leaves a byte undefined gives way to one of the same
// letters that defines it.
TEST(ImportEncodingTest, TheGuessSaysHowSureItIsAndPrefersACodePageThatDefinesEveryByte) {
  EXPECT_EQ(Import(SongWithLyrics("Grüße", {"Grü", "ße"})).Certainty, GuessCertainty::Certain);
  std::vector<std::string> russian;
  for (const std::string_view word : {"Мороз ", "и ", "солнце; ", "день ", "чудесный! ", "Еще ",
                                      "ты ", "дремлешь, ", "друг ", "прелестный"}) {
    russian.push_back(Encoded(word, "windows-1251"));
  }
  const ImportedSong cyrillic =
      Import(SongWithLyrics(Encoded("Зимнее утро", "windows-1251"), russian));
  EXPECT_EQ(cyrillic.Encoding, "windows-1251");
  EXPECT_EQ(cyrillic.Certainty, GuessCertainty::Likely);
  EXPECT_TRUE(cyrillic.UndefinedBytes.empty());

  // Greek in ISO-8859-7 with the byte 0xAE, which ISO-8859-7 leaves undefined and windows-1253
  // reads as "®": the song is read in windows-1253, whichever of the two uchardet names.
  std::vector<std::string> greek;
  for (const std::string_view word :
       {"Σαν ", "βγεις ", "στον ", "πηγαιμό ", "για ", "την ", "Ιθάκη, ", "να ", "εύχεσαι ",
        "νάναι ", "μακρύς ", "ο ", "δρόμος"}) {
    greek.push_back(Encoded(word, "ISO-8859-7"));
  }
  greek.back() += "\xAE";
  const ImportedSong song = Import(SongWithLyrics(Encoded("Ιθάκη", "ISO-8859-7"), greek));
  EXPECT_EQ(song.Encoding, "windows-1253");
  EXPECT_TRUE(song.UndefinedBytes.empty()) << song.UndefinedBytes;
  EXPECT_EQ(LyricsOf(song).back().second, "δρόμος®");
  EXPECT_EQ(PreferReadable(song.Texts, "ISO-8859-7"), "windows-1253");
  EXPECT_EQ(PreferReadable(song.Texts, "windows-1253"), "windows-1253");
  // No Cyrillic code page stands in for another: the undefined byte stays.
  const ImportedSong undefined = Import(SongWithLyrics("x", RussianWithAnUndefinedByte()));
  EXPECT_EQ(PreferReadable(undefined.Texts, "windows-1251"), "windows-1251");
}

// A karaoke file that names its encoding in an "@E" text is imported in it, for certain: short
// Cyrillic texts that uchardet would take for another code page read as written.
TEST(ImportEncodingTest, AKaraokeFilesEncodingMarkIsRead) {
  Track info;
  info.MetaText(0, 0x01, "@KMIDI KARAOKE FILE").MetaText(0, 0x01, "@EKOI8-R");
  Track words;
  words.MetaText(0, 0x03, "Words")
      .Meta(0, 0x01, Str(Encoded("При", "KOI8-R")))
      .Meta(96, 0x01, Str(Encoded("вет", "KOI8-R")));
  const ImportedSong song = Import(MidiFile(
      {Conductor(), TrackChunk(info.End()), TrackChunk(words.End()), TrackChunk(Notes(0).End())}));
  EXPECT_EQ(song.Encoding, "KOI8-R");
  EXPECT_EQ(song.Certainty, GuessCertainty::Certain);
  EXPECT_EQ(LyricsOf(song), (Lyrics{{0, "При"}, {4, "вет"}}));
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
