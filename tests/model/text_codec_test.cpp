/*
 * Pins down how text moves between byte encodings and UTF-8: conversion both ways through
 * windows-1252 and through the listed encodings, the rule for what counts as a well-formed UTF-8
 * character, and the helpers that count, cut, change case and describe characters on top of that
 * rule. Many tests run a table of inputs and expected results through one loop, with the case
 * printed on failure. Decoding puts U+FFFD in place of bytes it cannot read, while encoding gives
 * no bytes at all and names the first obstacle. The tests keep no data between them; two small
 * helpers turn brace lists of byte values into codec input.
 */
#include "model/text_codec.h"

#include <gtest/gtest.h>

namespace cantorelle {
namespace {

std::string Cp1252ToUtf8(std::initializer_list<uint8_t> bytes) {
  // The qualifier is needed: inside the unnamed namespace the plain name finds this helper first
  // and hides the codec's function. The span only borrows the list's bytes, which live until the
  // call ends.
  return cantorelle::Cp1252ToUtf8(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

TEST(TextCodecTest, EveryByteRoundTrips) {
  std::vector<uint8_t> all(256);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    all[b] = static_cast<uint8_t>(b);
  }
  const std::string utf8 = cantorelle::Cp1252ToUtf8(all);
  // Counted in characters, not bytes: the upper half of the table takes two or three UTF-8 bytes
  // for each character, so utf8.size() is well above 256.
  EXPECT_EQ(Utf8Length(utf8), 256u);
  const auto back = Utf8ToCp1252(utf8);
  ASSERT_TRUE(back.has_value());
  // The string is rebuilt as uint8_t values so that it compares with the input whatever the
  // signedness of char.
  EXPECT_EQ(std::vector<uint8_t>(back->begin(), back->end()), all);
}

TEST(TextCodecTest, WindowsCharactersAndUndefinedBytes) {
  EXPECT_EQ(Cp1252ToUtf8({'L', 'a', ' '}), "La ");
  EXPECT_EQ(Cp1252ToUtf8({0x80}), "\u20AC");
  EXPECT_EQ(Cp1252ToUtf8({0x92, 0x9F}), "\u2019\u0178");
  EXPECT_EQ(Cp1252ToUtf8({0xE9, 0xFF}), "\u00E9\u00FF");
  // The five bytes windows-1252 leaves undefined become the control characters of the same number,
  // so that they can be written back. For example 0x81 becomes U+0081, which is C2 81 in UTF-8.
  EXPECT_EQ(Cp1252ToUtf8({0x81, 0x8D, 0x8F, 0x90, 0x9D}),
            "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
  EXPECT_EQ(Utf8ToCp1252("\u00E9t\u00E9 \u20AC"), std::string("\xE9t\xE9 \x80"));
}

TEST(TextCodecTest, RefusesInvalidUtf8AndCharactersWindows1252CannotHold) {
  // The first nine texts are malformed UTF-8; the last four are well formed but have no
  // windows-1252 byte. U+0080 belongs to the second group: writing it as 0x80 would read back as
  // the euro sign.
  for (const std::string_view text : {
           std::string_view("\x80"),              // lone continuation byte
           std::string_view("a\xC3"),             // cut sequence
           std::string_view("\xE2\x82"),          // cut sequence
           std::string_view("\xC3\x28"),          // bad continuation
           std::string_view("\xC0\xA9"),          // overlong
           std::string_view("\xE0\x80\xAF"),      // overlong
           std::string_view("\xED\xA0\x80"),      // surrogate
           std::string_view("\xF4\x90\x80\x80"),  // above U+10FFFF
           std::string_view("\xFF"),
           std::string_view("\xC2\x80"),          // U+0080: 0x80 is the euro sign
           std::string_view("\xC4\x80"),          // U+0100
           std::string_view("\xE2\x82\xAD"),      // U+20AD
           std::string_view("\xF0\x9F\x8E\xA4"),  // U+1F3A4
       }) {
    EXPECT_FALSE(Utf8ToCp1252(text).has_value()) << testing::PrintToString(text);
  }
}

TEST(TextCodecTest, ValidUtf8RefusesMalformedSequencesOnly) {
  for (const std::string_view text :
       {std::string_view("\x80"), std::string_view("a\xC3"), std::string_view("\xC0\xA9"),
        std::string_view("\xED\xA0\x80"), std::string_view("\xF4\x90\x80\x80")}) {
    EXPECT_FALSE(IsValidUtf8(text)) << testing::PrintToString(text);
  }
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("\u00E9\u0100\u20AD\xF0\x9F\x8E\xA4"));  // beyond windows-1252 too
}

TEST(TextCodecTest, LengthCountsCharacters) {
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
  // Five characters in twelve bytes: 2 + 1 + 2 + 3 + 4.
  EXPECT_EQ(Utf8Length("\u00E9t\u00E9\u20AC\xF0\x9F\x8E\xA4"), 5u);
}

}  // namespace
}  // namespace cantorelle

namespace cantorelle {
namespace {

TEST(TextCodecTest, UpperCasePathRaisesAsciiAndLatin1LettersOnly) {
  // In UTF-8 the Latin-1 letter pairs differ by 0x20 in the second byte: é is C3 A9 and É is C3
  // 89. The division sign, C3 B7, lies in the same range, and shifting it too would give the
  // multiplication sign, C3 97.
  const std::pair<std::string, std::string> cases[] = {
      {"c:\\songs\\demo.mid", "C:\\SONGS\\DEMO.MID"},
      {"/home/zoë/été.kar", "/HOME/ZOË/ÉTÉ.KAR"},
      {"÷ þ ÿ ß", "÷ Þ ÿ ß"},      // no capital inside Latin-1 for ÿ and ß; ÷ is no letter
      {"ŝ日本.mid", "ŝ日本.MID"},  // other scripts stay as they are
      {std::string("a\xC3", 2), "A\xC3"},  // a cut sequence at the end is kept
  };
  for (const auto& [path, upper] : cases) {
    EXPECT_EQ(UpperCasePath(path), upper) << path;
  }
}

TEST(TextCodecTest, LowerCaseLatinLowersAsciiAndLatin1CapitalsKeepingTheLength) {
  // The reverse trap: × is C3 97, and adding 0x20 as for a capital would turn it into ÷.
  const std::pair<std::string, std::string> cases[] = {
      {"Beautiful, WORLD!", "beautiful, world!"},
      {"ÉTÉ ZOË Þ × ß", "été zoë þ × ß"},  // × is no letter
      {"ŜĀ日本", "ŜĀ日本"},                // beyond Latin-1 as it is
      {std::string("A\xC3", 2), "a\xC3"},  // a cut sequence at the end is kept
  };
  for (const auto& [text, lower] : cases) {
    EXPECT_EQ(LowerCaseLatin(text), lower) << text;
  }
}

// Taking uint8_t values allows bytes above 0x7F in braces, which would be a narrowing error for a
// signed char. It also avoids hex escapes that swallow a following letter such as b or e.
std::string Bytes(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(TextCodecTest, EncodingNamesMatchIgnoringCaseAndSeparators) {
  // The count is fixed here, so adding or removing an encoding means changing this number as well.
  EXPECT_EQ(TextEncodings().size(), 20u);
  for (const std::string_view listed : TextEncodings()) {
    // A listed name must resolve to exactly its own spelling, so it can be looked up again without
    // changing.
    EXPECT_EQ(ListedEncoding(listed), listed);
  }
  EXPECT_EQ(ListedEncoding("WINDOWS-1251"), "windows-1251");
  EXPECT_EQ(ListedEncoding("cp1251"), "windows-1251");
  EXPECT_EQ(ListedEncoding("cp1258"), "windows-1258");
  EXPECT_EQ(ListedEncoding("shift-jis"), "Shift_JIS");
  EXPECT_EQ(ListedEncoding("SJIS"), "Shift_JIS");
  EXPECT_EQ(ListedEncoding("utf8"), "UTF-8");
  EXPECT_EQ(ListedEncoding("iso8859-15"), "ISO-8859-15");
  EXPECT_FALSE(ListedEncoding("EBCDIC").has_value());
  EXPECT_FALSE(ListedEncoding("").has_value());
}

// Known bytes of each script, read in their encoding.
TEST(TextCodecTest, DecodesTheListedEncodings) {
  // Each row is used in both directions, so its bytes must be the very ones the encoder chooses
  // for the text. Neighbouring encodings are told apart by shared input: 0xA4 is the euro sign in
  // ISO-8859-15 but the currency sign in ISO-8859-1.
  struct Case {
    std::string_view Encoding;
    std::string Bytes;
    std::string_view Utf8;
  };
  const Case cases[] = {
      {"windows-1251", Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}), "Привет"},
      {"KOI8-R", Bytes({0xF0, 0xD2, 0xC9, 0xD7, 0xC5, 0xD4}), "Привет"},
      {"ISO-8859-5", Bytes({0xBF, 0xE0, 0xD8, 0xD2, 0xD5, 0xE2}), "Привет"},
      {"windows-1250", Bytes({0x8A, 0xE8, 0xF8}), "Ščř"},
      {"windows-1253", Bytes({0xC1, 0xE8, 0xDE, 0xED, 0xE1}), "Αθήνα"},
      {"ISO-8859-15", Bytes({0xA4}), "€"},
      {"ISO-8859-1", Bytes({0xA4}), "¤"},
      // Shift_JIS reads as Windows writes it: 0x5C is a backslash, also as a trail byte's value
      // it is the second byte of the character, and 0x7E is a tilde.
      {"Shift_JIS", Bytes({0x83, 0x5C, 0x5C, 0x7E}), "ソ\\~"},
      {"EUC-KR", Bytes({0xC7, 0xD1}), "한"},
      {"GBK", Bytes({0xD6, 0xD0}), "中"},
      {"Big5", Bytes({0xA4, 0xA4}), "中"},
      {"TIS-620", Bytes({0xA1}), "ก"},
      {"UTF-8",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       "Grüße"},
      {"windows-1252", Bytes({0x80, 0x81}), "\u20AC\xC2\x81"},  // the C1 round trip stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Encoding);
    TextDecoder decoder(c.Encoding);
    EXPECT_EQ(decoder.Decode(c.Bytes), c.Utf8);
    EXPECT_EQ(decoder.Decode(c.Bytes), c.Utf8);  // a decoder is used again
    const EncodedBytes back = EncodeText(c.Utf8, c.Encoding);
    // An assertion that stops the test, since the next line dereferences the optional.
    ASSERT_TRUE(back.Bytes.has_value()) << back.Unstorable;
    EXPECT_EQ(*back.Bytes, c.Bytes);
  }
}

// The literal below is split after \x98 because a hex escape would otherwise take the b as another
// digit.
TEST(TextCodecTest, UndecodableBytesBecomeReplacementCharacters) {
  // 0x98 is undefined in windows-1251; a cut double-byte character ends a Shift_JIS text.
  EXPECT_EQ(DecodeText(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("a\x98"
                                                                                 "b"),
                                                3),
                       "windows-1251"),
            "a\uFFFDb");
  const std::string cut = Bytes({'a', 0x83});
  EXPECT_EQ(TextDecoder("Shift_JIS").Decode(cut), "a\uFFFD");
  // Only the stray lead byte is replaced. The parenthesis after it is no continuation byte, so it
  // is kept as a character of its own.
  EXPECT_EQ(TextDecoder("UTF-8").Decode(std::string_view("x\xC3(")), "x\uFFFD(");
}

TEST(TextCodecTest, EncodeNamesTheFirstCharacterTheEncodingCannotHold) {
  struct Case {
    std::string_view Encoding;
    std::string_view Text;
    std::string_view Unstorable;
  };
  // The first row holds two characters windows-1251 lacks, and only the snowman, which comes
  // first, is reported.
  const Case cases[] = {
      {"windows-1251", "Привет ☃ ♪", "\"☃\" (U+2603)"},
      {"windows-1252", "caf\u00E9 \u0416", "\"\u0416\" (U+0416)"},
      {"Shift_JIS", "ソ\u0E01", "\"\u0E01\" (U+0E01)"},
      {"KOI8-R", "\xC3\x28", "a byte that is not UTF-8"},
      {"GBK", "中\xF0\x9F\x8E\xA4", "\"\xF0\x9F\x8E\xA4\" (U+1F3A4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Encoding);
    const EncodedBytes encoded = EncodeText(c.Text, c.Encoding);
    EXPECT_FALSE(encoded.Bytes.has_value());
    EXPECT_EQ(encoded.Unstorable, c.Unstorable);
  }
  EXPECT_EQ(EncodeText("\xF0\x9F\x8E\xA4", "UTF-8").Bytes, "\xF0\x9F\x8E\xA4");
}

TEST(TextCodecTest, ValidUtf8) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("Привет"));
  // These are the windows-1251 bytes of the first three letters of the word above: 0xCF announces
  // a two-byte character, but 0xF0 cannot continue one.
  EXPECT_FALSE(IsValidUtf8("\xCF\xF0\xE8"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
}

}  // namespace
// The one UTF-8 rule, character by character: a table of what begins a character and what not.
TEST(TextCodecTest, Utf8CharacterAtTakesWellFormedCharactersOnly) {
  // An empty Expected means the text must be refused. The x after the two-byte character checks
  // that Length covers that character alone.
  const struct {
    const char* Name;
    std::string_view Text;
    std::optional<Utf8Character> Expected;
  } cases[] = {
      {"ASCII", "a", Utf8Character{'a', 1}},
      {"two bytes", "\xC3\xA9x", Utf8Character{0xE9, 2}},
      {"three bytes", "\xE2\x82\xAC", Utf8Character{0x20AC, 3}},
      {"four bytes", "\xF0\x9F\x8E\xA4", Utf8Character{0x1F3A4, 4}},
      {"largest", "\xF4\x8F\xBF\xBF", Utf8Character{0x10FFFF, 4}},
      {"lead 0xC0 (overlong)", "\xC0\xA9", std::nullopt},
      {"lead 0xC1 (overlong)", "\xC1\xBF", std::nullopt},
      {"overlong three bytes", "\xE0\x80\xAF", std::nullopt},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", std::nullopt},
      {"surrogate", "\xED\xA0\x80", std::nullopt},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"lead 0xF5", "\xF5\x80\x80\x80", std::nullopt},
      {"lead 0xF8", "\xF8\x88\x80\x80\x80", std::nullopt},
      {"lone continuation byte", "\x80", std::nullopt},
      {"cut short", "\xE2\x82", std::nullopt},
      {"continuation missing", "\xE2\x41\xAC", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<Utf8Character> got = Utf8CharacterAt(c.Text, 0);
    // Stops on a mismatch, so that below either both optionals hold a character or neither does.
    ASSERT_EQ(got.has_value(), c.Expected.has_value());
    if (got) {
      EXPECT_EQ(got->CodePoint, c.Expected->CodePoint);
      EXPECT_EQ(got->Length, c.Expected->Length);
    }
    // The same rule decides the whole text's validity.
    EXPECT_EQ(IsValidUtf8(c.Text.substr(0, got ? got->Length : c.Text.size())), got.has_value());
  }
  EXPECT_FALSE(Utf8CharacterAt("ab", 2).has_value());  // at the end
  EXPECT_EQ(Utf8CharacterAt("a\xC3\xA9", 1)->CodePoint, 0xE9u);
}

TEST(TextCodecTest, CharacterEndsAndPrefixesCountAsLengthDoes) {
  const std::string_view text = "a\u00E9\u20AC\U0001F3A4z";  // 1, 2, 3, 4 and 1 bytes
  // Running totals of the byte lengths: 1, 1 + 2 = 3, 3 + 3 = 6, 6 + 4 = 10, 10 + 1 = 11.
  const std::size_t ends[] = {1, 3, 6, 10, 11};
  std::size_t at = 0;
  for (std::size_t k = 0; k < std::size(ends); ++k) {
    // Each end is the start of the next character, so one wrong step would also upset the later
    // ones.
    at = Utf8CharacterEnd(text, at);
    EXPECT_EQ(at, ends[k]) << k;
    EXPECT_EQ(Utf8PrefixBytes(text, k + 1), ends[k]) << k;
    EXPECT_EQ(Utf8Length(text.substr(0, ends[k])), k + 1);
  }
  EXPECT_EQ(Utf8PrefixBytes(text, 0), 0u);
  // Asking for more characters than the five there are gives the whole text, 11 bytes.
  EXPECT_EQ(Utf8PrefixBytes(text, 99), text.size());
}

TEST(TextCodecTest, DescribesTheCharacterAtAnOffset) {
  // The number is padded to at least four hex digits and grows to five when it needs them.
  EXPECT_EQ(CodePointName(0x41), "U+0041");
  EXPECT_EQ(CodePointName(0x1F3A4), "U+1F3A4");
  // The offset counts bytes; the three ASCII letters before the snowman put it at 3.
  EXPECT_EQ(DescribeCharacterAt("sno\u2603w", 3), "\"\u2603\" (U+2603)");
  EXPECT_EQ(DescribeCharacterAt("ok\xFF", 2), "a byte that is not UTF-8");
  EXPECT_EQ(DescribeCharacterAt("\xED\xA0\x80", 0), "a byte that is not UTF-8");
}

}  // namespace cantorelle
