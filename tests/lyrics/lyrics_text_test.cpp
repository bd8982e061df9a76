/*
 * Checks how lyrics typed as plain text become the items of a karaoke file: syllables whose first
 * character tells what comes before them, and empty strings for held notes. One table fixes that
 * translation and the syllable count; another fixes the exact refusals, which name the line and,
 * where the text can be read, the word. The encoding is passed in as a name and a test on
 * characters, so the last test can supply its own.
 */
#include "lyrics/lyrics_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cantorelle {
namespace {

using Items = std::vector<std::string>;

struct TextCase {
  const char* name;
  std::string text;
  Items items;  // "" is a held note
};

TEST(LyricsText, SplitsWordsLinesAndParagraphsIntoMarkedSyllables) {
  // A syllable starting a word begins with a space, one starting a line with "/" and one starting
  // a paragraph with "\", the mark taking the space's place. A syllable that continues a word, or
  // opens the text, has no mark.
  const std::vector<TextCase> cases = {
      {"the example of the format",
       "Twin-kle twin-kle\nlit-tle star",
       {"Twin", "kle", " twin", "kle", "/lit", "tle", " star"}},
      {"hyphens go, a double hyphen stays",
       "beau-ti-ful well--known",
       {"beau", "ti", "ful", " well-", "known"}},
      {"a hold takes a note and no text", "Oh _ say _ _ can", {"Oh", "", " say", "", "", " can"}},
      {"a hold leading a line leaves the line mark on the next syllable",
       "one\n_ two",
       {"one", "", "/two"}},
      {"blank lines make one paragraph break",
       "one\n\n\n  \ntwo\nthree",
       {"one", "\\two", "/three"}},
      {"spaces, tabs and line ends of every kind",
       "  a \t b  \r\nc\r\rd\n\n",
       {"a", " b", "/c", "\\d"}},
      {"blank lines before the first line make no mark", "\n\n first", {"first"}},
      {"empty syllables of stray hyphens go; \"--\" alone is a hyphen",
       "-a- b---c --",
       {"a", " b-", "c", " -"}},
      {"a byte order mark is not text", "\xEF\xBB\xBFla", {"la"}},
      {"underscores inside a word are text", "a_b __", {"a_b", " __"}},
      {"an elision joins two words into one syllable with a space",
       "ria~in e~un-o ~a b~ c~~d",
       {"ria in", " e un", "o", " a", " b", " c d"}},
      {"characters of windows-1252 beyond ASCII",
       "caf\xC3\xA9 \xE2\x82\xAC-uro",
       {"caf\xC3\xA9", " \xE2\x82\xAC", "uro"}},
      {"nothing", "", {}},
  };
  for (const TextCase& c : cases) {
    const auto parsed = ParseLyricsText(c.text, Windows1252Text());
    ASSERT_TRUE(parsed.Ok()) << c.name << ": " << parsed.Message();
    EXPECT_EQ(parsed->Items, c.items) << c.name;
    // Held notes are items but not syllables: "Oh _ say _ _ can" gives six items and a count of
    // three.
    int32_t syllables = 0;
    for (const std::string& item : c.items) {
      syllables += !item.empty();
    }
    EXPECT_EQ(parsed->SyllableCount, syllables) << c.name;
  }
}

struct BadCase {
  std::string text;
  std::string message;
};

TEST(LyricsText, RefusesWhatTheFileCannotHoldNamingLineAndWord) {
  const std::vector<BadCase> cases = {
      {"fine\nsome x@Title here",
       "Line 2, word \"x@Title\": a syllable holding \"@T\" is read "
       "back as a karaoke tag, not as a lyric."},
      {"fine\nsome @ti-tle here",
       "Line 2, word \"@ti-tle\": a syllable beginning with \"@\" is read by karaoke players "
       "as information, not as a lyric."},
      {"in-@side",
       "Line 1, word \"in-@side\": a syllable beginning with \"@\" is read by karaoke "
       "players as information, not as a lyric."},
      {"a /slash",
       "Line 1, word \"/slash\": a syllable beginning with \"/\" is read by karaoke players as "
       "a line or paragraph mark; the text's own line breaks and blank lines make those."},
      {"a\n\\back",
       "Line 2, word \"\\back\": a syllable beginning with \"\\\" is read by karaoke players "
       "as a line or paragraph mark; the text's own line breaks and blank lines make those."},
      {"x@L-y",
       "Line 1, word \"x@L-y\": a syllable holding \"@L\" is read back as a karaoke "
       "tag, not as a lyric."},
      {"\n\nab@W",
       "Line 3, word \"ab@W\": a syllable holding \"@W\" is read back as a karaoke "
       "tag, not as a lyric."},
      {"a\nb\nc \xC5\x91-z",
       "Line 3, word \"\xC5\x91-z\": the character \"\xC5\x91\" cannot be "
       "stored in the file's windows-1252 text."},
      {"mic \xF0\x9F\x8E\xA4",
       "Line 1, word \"\xF0\x9F\x8E\xA4\": the character "
       "\"\xF0\x9F\x8E\xA4\" cannot be stored in the file's windows-1252 "
       "text."},
      {"ok\nbad \xC3(", "Line 2 is not valid UTF-8 text."},
  };
  for (const BadCase& c : cases) {
    const auto parsed = ParseLyricsText(c.text, Windows1252Text());
    ASSERT_FALSE(parsed.Ok()) << c.text;
    EXPECT_EQ(parsed.Message(), c.message);
  }
  // Split apart, the tag letters are two harmless syllables.
  const auto split = ParseLyricsText("a@-T a/b", Windows1252Text());
  ASSERT_TRUE(split.Ok()) << split.Message();
  // "a/b" passes because a slash is refused only where it begins a syllable and would be read as a
  // mark.
  EXPECT_EQ(split->Items, (Items{"a@", "T", " a/b"}));
}

TEST(LyricsText, AsksTheGivenEncodingWhichCharactersItHolds) {
  // An encoding of plain ASCII refuses what windows-1252 takes.
  const FileTextEncoding ascii{"ASCII", [](std::string_view c) {
                                 // The argument is one whole character in UTF-8, so "é" arrives as
                                 // two bytes and fails on size. The cast matters where char is
                                 // signed: a byte of 0x80 or more would be negative and pass the
                                 // comparison.
                                 return c.size() == 1 && static_cast<unsigned char>(c[0]) < 0x80;
                               }};
  const auto parsed = ParseLyricsText("ok caf\xC3\xA9", ascii);
  ASSERT_FALSE(parsed.Ok());
  EXPECT_EQ(parsed.Message(),
            "Line 1, word \"caf\xC3\xA9\": the character \"\xC3\xA9\" cannot be "
            "stored in the file's ASCII text.");
}

}  // namespace
}  // namespace cantorelle
