#include "model/text_codec.h"

#include <gtest/gtest.h>

namespace cantorelle {
namespace {

std::string Cp1252ToUtf8(std::initializer_list<uint8_t> bytes) {
  return cantorelle::Cp1252ToUtf8(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

TEST(TextCodecTest, EveryByteRoundTrips) {
  std::vector<uint8_t> all(256);
  for (int b = 0; b < 256; ++b) {
    all[b] = static_cast<uint8_t>(b);
  }
  const std::string utf8 = cantorelle::Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8Length(utf8), 256u);
  const auto back = Utf8ToCp1252(utf8);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::vector<uint8_t>(back->begin(), back->end()), all);
}

TEST(TextCodecTest, WindowsCharactersAndUndefinedBytes) {
  EXPECT_EQ(Cp1252ToUtf8({'L', 'a', ' '}), "La ");
  EXPECT_EQ(Cp1252ToUtf8({0x80}), "\u20AC");
  EXPECT_EQ(Cp1252ToUtf8({0x92, 0x9F}), "\u2019\u0178");
  EXPECT_EQ(Cp1252ToUtf8({0xE9, 0xFF}), "\u00E9\u00FF");
  EXPECT_EQ(Cp1252ToUtf8({0x81, 0x8D, 0x8F, 0x90, 0x9D}),
            "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
  EXPECT_EQ(Utf8ToCp1252("\u00E9t\u00E9 \u20AC"), std::string("\xE9t\xE9 \x80"));
}

TEST(TextCodecTest, RefusesInvalidUtf8AndCharactersWindows1252CannotHold) {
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

TEST(TextCodecTest, IsUtf8RefusesMalformedSequencesOnly) {
  for (const std::string_view text :
       {std::string_view("\x80"), std::string_view("a\xC3"), std::string_view("\xC0\xA9"),
        std::string_view("\xED\xA0\x80"), std::string_view("\xF4\x90\x80\x80")}) {
    EXPECT_FALSE(IsUtf8(text)) << testing::PrintToString(text);
  }
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8("\u00E9\u0100\u20AD\xF0\x9F\x8E\xA4"));  // beyond windows-1252 too
}

TEST(TextCodecTest, LengthCountsCharacters) {
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
  EXPECT_EQ(Utf8Length("\u00E9t\u00E9\u20AC\xF0\x9F\x8E\xA4"), 5u);
}

}  // namespace
}  // namespace cantorelle

namespace cantorelle {
namespace {

TEST(TextCodecTest, UpperCasePathRaisesAsciiAndLatin1LettersOnly) {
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

}  // namespace
}  // namespace cantorelle
