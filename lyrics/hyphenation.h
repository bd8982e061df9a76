#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// Where Debian's hyphenation packages (hyphen-en-us, hyphen-de, ...) install their dictionaries.
inline constexpr std::string_view kHyphenationFolder = "/usr/share/hyphen";

// The languages whose dictionaries lie in `folder`: "en_US" for hyph_en_US.dic, sorted.
std::vector<std::string> HyphenationLanguages(std::string_view folder = kHyphenationFolder);

// Splits words into syllables with the hyphenation patterns of one language (libhyphen), at
// the breaks that the patterns allow within the dictionary's LEFTHYPHENMIN and RIGHTHYPHENMIN.
class Hyphenator {
 public:
  // An unknown language, or a dictionary that cannot be read, is a failure with its message.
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

 private:
  struct Dictionary;
  explicit Hyphenator(std::unique_ptr<Dictionary> dictionary);
  std::string HyphenateLetters(std::string_view letters) const;

  std::unique_ptr<Dictionary> dictionary_;
};

}  // namespace cantorelle
