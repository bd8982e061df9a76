#include "lyrics/hyphenation.h"

#include <gtest/gtest.h>
#include <hyphen.h>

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
  std::vector<char> hyphens(word.size() + 5);
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  hnj_hyphen_hyphenate2(dict, word.data(), static_cast<int>(word.size()), hyphens.data(), nullptr,
                        &rep, &pos, &cut);
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    out += word[i];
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
  EXPECT_EQ(hyphenator->HyphenateWord("\xE2\x80\x9CTwinkle\xE2\x80\xA6\xE2\x80\x9D"),
            "\xE2\x80\x9CTwin-kle\xE2\x80\xA6\xE2\x80\x9D");
  EXPECT_EQ(hyphenator->HyphenateWord("wonderful's"), "won-der-ful's");
  EXPECT_EQ(hyphenator->HyphenateText("Twinkle, twinkle  lit-tle star\n\n_ Wonderful\r\n"),
            "Twin-kle, twin-kle  lit-tle star\n\n_ Won-der-ful\r\n");
  EXPECT_EQ(hyphenator->HyphenateText("beau-tiful well--known"), "beau-tiful well--known");
  const std::string longWord(150, 'a');
  EXPECT_EQ(hyphenator->HyphenateWord(longWord), longWord);
}

TEST(Hyphenation, ListsTheInstalledLanguagesAndRefusesOthers) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("cantorelle-hyphen-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (const char* name : {"hyph_de_DE.dic", "hyph_en_GB.dic", "README", "hyph_.dic"}) {
    std::ofstream(folder / name) << "UTF-8\n";
  }
  EXPECT_EQ(HyphenationLanguages(folder.string()), (std::vector<std::string>{"de_DE", "en_GB"}));
  for (const char* language : {"fr_FR", "../de_DE", ""}) {
    const auto loaded = Hyphenator::Load(language, folder.string());
    ASSERT_FALSE(loaded.Ok()) << language;
    EXPECT_EQ(loaded.Message(), "No hyphenation dictionary is installed for the language \"" +
                                    std::string(language) + "\" (installed: de_DE, en_GB).");
  }
  EXPECT_TRUE(HyphenationLanguages((folder / "missing").string()).empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace cantorelle
