#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// Where Debian's hyphenation packages (hyphen-en-us, hyphen-de, ...) install their dictionaries.
inline constexpr std::string_view kHyphenationFolder = "/usr/share/hyphen";

// The languages whose dictionaries lie in `folder`: "en_US" for hyph_en_US.dic, sorted.
std::vector<std::string> HyphenationLanguages(std::string_view folder = kHyphenationFolder);

// A user's own splits of words in one language: each word in lower case, without hyphens, to
// its syllables in lower case joined with "-" ("götterfunken" to "göt-ter-fun-ken").
using UserSplits = std::map<std::string, std::string>;

// The splits file: one split word a line, UTF-8 ("göt-ter-fun-ken"). Lines that are not a split
// word (empty, no "-", not UTF-8) are passed over.
UserSplits ParseUserSplits(std::string_view text);
std::string UserSplitsText(const UserSplits& splits);

// Lower case of the letters of Latin, Greek and Cyrillic scripts, character for character.
std::string LowerCaseLetters(std::string_view utf8);

// Splits words into syllables with the hyphenation patterns of one language (libhyphen), at
// the breaks that the patterns allow within the dictionary's LEFTHYPHENMIN and RIGHTHYPHENMIN,
// or as the user split them before. Break positions are counted in characters: accented and
// non-Latin letters move none.
class Hyphenator {
 public:
  // The dictionary is read in the encoding its first line names (UTF-8, ISO8859-1,
  // ISO8859-2, KOI8-R, microsoft-cp1251, ...). An unknown language, a dictionary that cannot
  // be read or one in an encoding this program does not know is a failure with its message.
  static Result<Hyphenator> Load(std::string_view language,
                                 std::string_view folder = kHyphenationFolder);

  Hyphenator(Hyphenator&&) noexcept;
  Hyphenator& operator=(Hyphenator&&) noexcept;
  ~Hyphenator();

  // One word: its letters split with "-" where the patterns allow, its case and the punctuation
  // around it kept ("Beautiful," gives "Beau-ti-ful,"). Letters are the characters other than
  // ASCII punctuation, digits and the common quotes and dashes; a run of letters is split on
  // its own ("rock'n'roll" splits "rock" and "roll" apart).
  std::string HyphenateWord(std::string_view word) const;

  // A lyrics text: every word that holds no "-" yet is hyphenated; the spaces, line breaks,
  // "_" and the words already split stay as they are.
  std::string HyphenateText(std::string_view text) const;

  // The user's own splits, used before the dictionary's.
  void UseSplits(UserSplits splits) { splits_ = std::move(splits); }
  const UserSplits& Splits() const { return splits_; }

  // The words of a lyrics text that hold single hyphens and that the dictionary splits
  // otherwise: the splits a user made by hand, to be remembered.
  UserSplits SplitsByHand(std::string_view text) const;

 private:
  struct Dictionary;
  explicit Hyphenator(std::unique_ptr<Dictionary> dictionary);
  std::string HyphenateLetters(std::string_view letters) const;
  std::string DictionaryHyphenation(std::string_view letters) const;

  std::unique_ptr<Dictionary> dictionary_;
  UserSplits splits_;
};

}  // namespace cantorelle
