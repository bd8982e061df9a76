/*
 * Checks the splitting of words and texts into syllables with hyphens, and the listing and loading
 * of the dictionaries behind it. The English tests use the dictionary installed on the machine and
 * are skipped where it is missing. Their plain words are also given to libhyphen directly, so a
 * failure shows whether the library's answer or the Hyphenator's differs from the expected split.
 * The other tests write tiny dictionaries into a temporary folder and pass its path, so they do
 * not depend on what is installed.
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
  EXPECT_NE(dict, nullptr);
  if (dict == nullptr) {
    return {};
  }
  // libhyphen requires a buffer of the word's length plus 5 bytes; a shorter one would be written
  // past its end.
  std::vector<char> hyphens(word.size() + 5);
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  hnj_hyphen_hyphenate2(dict, word.data(), static_cast<int>(word.size()), hyphens.data(), nullptr,
                        &rep, &pos, &cut);
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    out += word[i];
    // The marks are ASCII digits, and '0' is 48, so the low bit of the character is also that of
    // the digit: '1' and '3' allow a break, '2' does not. A break after the last byte is left out,
    // so no word ends in a hyphen.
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
    // The library gets the word as it is, without any folding of case, so the words of this list
    // must stay in lower case.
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
  // The curly quotes and the ellipsis take three bytes each in UTF-8; they must come through whole
  // and not count as letters of the word.
  EXPECT_EQ(hyphenator->HyphenateWord("\xE2\x80\x9CTwinkle\xE2\x80\xA6\xE2\x80\x9D"),
            "\xE2\x80\x9CTwin-kle\xE2\x80\xA6\xE2\x80\x9D");
  EXPECT_EQ(hyphenator->HyphenateWord("wonderful's"), "won-der-ful's");
  // The text between the words is kept byte for byte: the double space, the blank line, the lone
  // "_" and the CR LF at the end.
  EXPECT_EQ(hyphenator->HyphenateText("Twinkle, twinkle  lit-tle star\n\n_ Wonderful\r\n"),
            "Twin-kle, twin-kle  lit-tle star\n\n_ Won-der-ful\r\n");
  // A hyphen already in a word means that its split is settled: "beau-tiful" does not become
  // "beau-ti-ful".
  EXPECT_EQ(hyphenator->HyphenateText("beau-tiful well--known"), "beau-tiful well--known");
  const std::string longWord(150, 'a');
  EXPECT_EQ(hyphenator->HyphenateWord(longWord), longWord);
}

// A folder of dictionaries written by the test, removed at the end.
class DictionaryFolder {
 public:
  // The process id keeps test runs side by side apart. Two objects in one process would share the
  // folder, and the first one destroyed would remove it for both, so a test holds one at a time.
  DictionaryFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("cantorelle-dic-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~DictionaryFolder() { std::filesystem::remove_all(path_); }
  void Write(const std::string& language, const std::string& content) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a test loads it.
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
  // The comparison depends on the order, and a folder is iterated in no specified order, so the
  // list has to come back sorted.
  EXPECT_EQ(HyphenationLanguages(folder.Path()), (std::vector<std::string>{"de_DE", "en_GB"}));
  // A language must be one of those listed, and is not just pasted into a path: "../de_DE" is
  // refused as not installed, and so is the empty name, although hyph_.dic exists.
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
  // The break before "w" leaves "A" alone on the left, which a minimum of 1 allows and a minimum
  // of 2 forbids. In "Swaway" the first "w" would leave only "S", so just the second one breaks,
  // after "Swa".
  EXPECT_EQ(one->HyphenateWord("Away"), "A-way");
  EXPECT_EQ(two->HyphenateWord("Away"), "Away");
  EXPECT_EQ(two->HyphenateWord("Swaway"), "Swa-way");
}

TEST(Hyphenation, ADictionaryNotInUtf8IsRefused) {
  DictionaryFolder folder;
  // The first line of a libhyphen dictionary names its character set. Load has to refuse by that
  // line, even though the pattern here is plain ASCII.
  folder.Write("old", "ISO8859-1\n1w\n");
  const auto loaded = Hyphenator::Load("old", folder.Path());
  ASSERT_FALSE(loaded.Ok());
  EXPECT_EQ(loaded.Message(), "The hyphenation dictionary " + folder.Path() +
                                  "/hyph_old.dic is in ISO8859-1 text; only UTF-8 dictionaries "
                                  "are supported.");
}

}  // namespace
}  // namespace cantorelle
