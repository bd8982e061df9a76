/*
 * Tests how words are split into syllables, from two sides. Where the system's dictionaries are
 * installed, splits are compared with fixed answers and, for English, with libhyphen called
 * directly; elsewhere a test writes tiny dictionaries into a temporary folder, where a single
 * pattern makes the split easy to work out by hand. A test loads a Hyphenator by language name and
 * asserts Ok() before dereferencing the result. One test also follows a user's own splits from an
 * edited text through their file form and back into the hyphenator.
 */
#include "lyrics/hyphenation.h"

#include <gtest/gtest.h>
#include <hyphen.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cantorelle {
namespace {

const std::string kEnglish = "en_US";

bool EnglishInstalled() {
  const auto languages = HyphenationLanguages();
  return std::find(languages.begin(), languages.end(), kEnglish) != languages.end();
}

// What libhyphen itself gives for a lower-case word, called directly: "-" after every byte
// with an odd digit.
std::string LibraryHyphenation(const std::string& word) {
  const std::string path = std::string(kHyphenationFolder) + "/hyph_" + kEnglish + ".dic";
  HyphenDict* dict = hnj_hyphen_load(path.c_str());
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
  // returning a string cannot do. Hence the separate null check before the dictionary is used.
  EXPECT_NE(dict, nullptr);
  if (dict == nullptr) {
    return {};
  }
  // libhyphen needs this buffer to be five bytes longer than the word.
  std::vector<char> hyphens(word.size() + 5);
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  hnj_hyphen_hyphenate2(dict, word.data(), static_cast<int>(word.size()), hyphens.data(), nullptr,
                        &rep, &pos, &cut);
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    out += word[i];
    // An odd value allows a break after byte i: in "little" it stands at i = 2, giving "lit-tle".
    // The last byte is left out, so no hyphen is added at the word's end.
    if ((hyphens[i] & 1) != 0 && i + 1 < word.size()) {
      out += '-';
    }
  }
  hnj_hyphen_free(dict);
  return out;
}

TEST(Hyphenation, SplitsEnglishWordsAsLibhyphenDoes) {
  if (!EnglishInstalled()) {
    GTEST_SKIP() << "hyphen-en-us is not installed";
  }
  const auto hyphenator = Hyphenator::Load(kEnglish);
  ASSERT_TRUE(hyphenator.Ok()) << hyphenator.Message();
  // Checked by hand against libhyphen 2.8.8 with hyph_en_US.dic (LEFTHYPHENMIN 2,
  // RIGHTHYPHENMIN 3): "away", "about" and "ago" keep their one-letter first syllable whole.
  const std::vector<std::pair<std::string, std::string>> words = {
      {"beautiful", "beau-ti-ful"},
      {"twinkle", "twin-kle"},
      {"little", "lit-tle"},
      {"star", "star"},
      {"away", "away"},
      {"about", "about"},
      {"amazing", "amaz-ing"},
      {"wonderful", "won-der-ful"},
      {"together", "to-gether"},
      {"everybody", "ev-ery-body"},
      {"remember", "re-mem-ber"},
      {"happiness", "hap-pi-ness"},
      {"unknown", "un-known"},
      {"melody", "melody"},
  };
  for (const auto& [word, split] : words) {
    EXPECT_EQ(hyphenator->HyphenateWord(word), split);
    // When this check fails too, the cause lies in the installed library or dictionary and not in
    // what HyphenateWord adds around them.
    EXPECT_EQ(LibraryHyphenation(word), split) << "the library itself";
  }
}

TEST(Hyphenation, KeepsCasePunctuationAndTheWordsAlreadySplit) {
  if (!EnglishInstalled()) {
    GTEST_SKIP() << "hyphen-en-us is not installed";
  }
  const auto hyphenator = Hyphenator::Load(kEnglish);
  ASSERT_TRUE(hyphenator.Ok()) << hyphenator.Message();
  EXPECT_EQ(hyphenator->HyphenateWord("Beautiful,"), "Beau-ti-ful,");
  EXPECT_EQ(hyphenator->HyphenateWord("\"REMEMBER!\""), "\"RE-MEM-BER!\"");
  // Curly quotes and an ellipsis, three bytes each in UTF-8: the word starts at byte 3, and the
  // split must still fall between "n" and "k".
  EXPECT_EQ(hyphenator->HyphenateWord("\xE2\x80\x9CTwinkle\xE2\x80\xA6\xE2\x80\x9D"),
            "\xE2\x80\x9CTwin-kle\xE2\x80\xA6\xE2\x80\x9D");
  EXPECT_EQ(hyphenator->HyphenateWord("wonderful's"), "won-der-ful's");
  EXPECT_EQ(hyphenator->HyphenateText("Twinkle, twinkle  lit-tle star\n\n_ Wonderful\r\n"),
            "Twin-kle, twin-kle  lit-tle star\n\n_ Won-der-ful\r\n");
  // One hyphen marks the word as split already, so "beau-tiful" is not completed to "beau-ti-ful".
  EXPECT_EQ(hyphenator->HyphenateText("beau-tiful well--known"), "beau-tiful well--known");
  const std::string longWord(150, 'a');
  EXPECT_EQ(hyphenator->HyphenateWord(longWord), longWord);
}

// A folder of dictionaries written by the test, removed at the end.
class DictionaryFolder {
 public:
  // The process id keeps test processes running side by side out of each other's folder. Two
  // objects alive in one process would share it, and the first destroyed would delete the other's
  // files.
  DictionaryFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("cantorelle-dic-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~DictionaryFolder() { std::filesystem::remove_all(path_); }
  void Write(const std::string& language, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // Load reads it.
    std::ofstream(path_ / ("hyph_" + language + ".dic")) << content;
  }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(Hyphenation, ListsTheInstalledLanguagesAndRefusesOthers) {
  DictionaryFolder folder;
  folder.Write("de_DE", "UTF-8\n");
  folder.Write("en_GB", "UTF-8\n");
  folder.Write("", "UTF-8\n");  // hyph_.dic names no language
  std::ofstream(folder.Path() + "/README") << "not a dictionary\n";
  EXPECT_EQ(HyphenationLanguages(folder.Path()), (std::vector<std::string>{"de_DE", "en_GB"}));
  // A name holding a path gets the same refusal as a language that is merely absent, with the
  // installed ones listed.
  for (const char* language : {"fr_FR", "../de_DE", ""}) {
    const auto loaded = Hyphenator::Load(language, folder.Path());
    ASSERT_FALSE(loaded.Ok()) << language;
    EXPECT_EQ(loaded.Message(), "No hyphenation dictionary is installed for the language \"" +
                                    std::string(language) + "\" (installed: de_DE, en_GB).");
  }
  EXPECT_TRUE(HyphenationLanguages(folder.Path() + "/missing").empty());
}

TEST(Hyphenation, TheDictionarysEdgeMinimumsDecideOneLetterSyllables) {
  DictionaryFolder folder;
  // One pattern: a break is allowed before every "w".
  folder.Write("one", "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1w\n");
  folder.Write("two", "UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 2\n1w\n");
  const auto one = Hyphenator::Load("one", folder.Path());
  const auto two = Hyphenator::Load("two", folder.Path());
  ASSERT_TRUE(one.Ok()) << one.Message();
  ASSERT_TRUE(two.Ok()) << two.Message();
  EXPECT_EQ(one->HyphenateWord("Away"), "A-way");
  EXPECT_EQ(two->HyphenateWord("Away"), "Away");
  // Both "w"s match the pattern. A break before the first would leave "S", one letter where two
  // are required; before the second it leaves "Swa" and "way", which both pass.
  EXPECT_EQ(two->HyphenateWord("Swaway"), "Swa-way");
}

TEST(Hyphenation, ReadsEachDictionaryInTheEncodingItsFirstLineNames) {
  DictionaryFolder folder;
  // One pattern each: a break allowed before the accented letter, written in the dictionary's
  // own encoding ("\xE9" is é in ISO 8859-1, "\xEA" ę in ISO 8859-2, "\xC4" д in KOI8-R and
  // "\xE4" д in windows-1251).
  folder.Write("latin1", "ISO8859-1\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1\xE9\n");
  folder.Write("latin2", "ISO8859-2\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1\xEA\n");
  folder.Write("koi8", "KOI8-R\r\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1\xC4\n");
  folder.Write("cp1251", "microsoft-cp1251\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1\xE4\n");
  folder.Write("utf8", "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1\xC3\xA9\n");
  folder.Write("klingon", "KLINGON-1\n1w\n");
  // The words go in and come out as UTF-8 whatever the dictionary's encoding. The windows-1251
  // word is in capitals while its pattern is lower case, so the match needs lower-casing beyond
  // ASCII. In "été" the pattern also fits the first letter, but no break can stand before a word's
  // start.
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> cases = {
      {"latin1", {"Caf\xC3\xA9s", "Caf-\xC3\xA9s"}},
      {"latin2", {"r\xC4\x99ka", "r-\xC4\x99ka"}},
      {"koi8", {"\xD0\xB2\xD0\xB0\xD0\xB4\xD0\xB0", "\xD0\xB2\xD0\xB0-\xD0\xB4\xD0\xB0"}},
      {"cp1251", {"\xD0\x92\xD0\x90\xD0\x94\xD0\x90", "\xD0\x92\xD0\x90-\xD0\x94\xD0\x90"}},
      {"utf8", {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t-\xC3\xA9"}},
  };
  for (const auto& [language, word] : cases) {
    const auto loaded = Hyphenator::Load(language, folder.Path());
    ASSERT_TRUE(loaded.Ok()) << language << ": " << loaded.Message();
    EXPECT_EQ(loaded->HyphenateWord(word.first), word.second) << language;
  }
  const auto unknown = Hyphenator::Load("klingon", folder.Path());
  ASSERT_FALSE(unknown.Ok());
  EXPECT_EQ(unknown.Message(), "The hyphenation dictionary " + folder.Path() +
                                   "/hyph_klingon.dic is in \"KLINGON-1\" text, which this "
                                   "program cannot read.");
}

// Debian's dictionaries (scripts/install-deps.sh installs them): the split points stay where the
// letters are, whatever accented letters come before them.
TEST(Hyphenation, SplitsAccentedWordsOfDebiansDictionariesAtTheirCharacters) {
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
      cases = {
          {"de_DE", {{"Götterfunken", "Göt-ter-fun-ken"}, {"Töchter", "Töch-ter"}}},
          {"fr", {{"éléphant", "élé-phant"}, {"Général", "Gé-né-ral"}}},
          {"pl_PL", {{"zażółcić", "za-żół-cić"}, {"Wróciłem", "Wró-ci-łem"}}},
      };
  const std::vector<std::string> installed = HyphenationLanguages();
  for (const auto& [language, words] : cases) {
    if (std::find(installed.begin(), installed.end(), language) == installed.end()) {
      // Unlike the English tests, a missing dictionary fails here; the loop goes on so the other
      // languages are still checked.
      ADD_FAILURE() << "the dictionary " << language << " is not installed";
      continue;
    }
    const auto loaded = Hyphenator::Load(language);
    ASSERT_TRUE(loaded.Ok()) << language << ": " << loaded.Message();
    for (const auto& [word, split] : words) {
      // Characters and bytes differ here: the break in "Göt-ter" comes after three characters but
      // four bytes, as "ö" takes two.
      EXPECT_EQ(loaded->HyphenateWord(word), split) << language;
    }
  }
}

TEST(Hyphenation, AUsersOwnSplitsComeFirstAndAreFoundInAnEditedText) {
  DictionaryFolder folder;
  folder.Write("xx", "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\n1b\n");
  auto hyphenator = Hyphenator::Load("xx", folder.Path());
  ASSERT_TRUE(hyphenator.Ok()) << hyphenator.Message();
  EXPECT_EQ(hyphenator->HyphenateWord("Abba"), "A-b-ba");
  // The text as the user left it: "Ab-ba" and "Äb-bä" split otherwise than the dictionary,
  // "a-b-ba" as it, "well--known" with a kept hyphen and "x-" no split word.
  const UserSplits byHand = hyphenator->SplitsByHand("Ab-ba Äb-bä a-b-ba\nwell--known x- -y");
  // An entry maps the lower-case word without hyphens to its split form. The later "a-b-ba", which
  // agrees with the dictionary, does not remove the entry made by "Ab-ba".
  EXPECT_EQ(byHand, (UserSplits{{"abba", "ab-ba"}, {"äbbä", "äb-bä"}}));
  // Through the file's text and back (lines that are no split word passed over), then used
  // before the dictionary, in the word's own case.
  const UserSplits reread =
      ParseUserSplits(UserSplitsText(byHand) + "\nnot split\n-\n\xC3(-x\nnosplit\n");
  EXPECT_EQ(reread, byHand);
  hyphenator->UseSplits(reread);
  // "ebba" has no split of the user's, so the pattern 1b still breaks it before both "b"s; the
  // others no longer follow it.
  EXPECT_EQ(hyphenator->HyphenateText("ABBA, abba! ÄBBÄ ebba"), "AB-BA, ab-ba! ÄB-BÄ e-b-ba");
}

TEST(Hyphenation, LowerCaseOfLatinGreekAndCyrillicLetters) {
  EXPECT_EQ(LowerCaseLetters("ÖŁŻПЁΣAb1 ß"), "öłżпёσab1 ß");
}

}  // namespace
}  // namespace cantorelle
