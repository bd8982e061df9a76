/*
 * Splits lyrics into syllables by putting hyphens where libhyphen's patterns allow them. Load
 * picks a dictionary from the folder's listing and hands it to the Hyphenator, which owns it from
 * then on. HyphenateText cuts a text into words at white space, HyphenateWord cuts a word into
 * runs of letters and of other characters, and HyphenateLetters asks the library about one run of
 * letters. Everything but the added hyphens comes out as it went in.
 */
#include "lyrics/hyphenation.h"

#include <hyphen.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "model/text_codec.h"

namespace cantorelle {

// Owns the library's handle, so that Load's early returns free it too.
struct Hyphenator::Dictionary {
  HyphenDict* dict = nullptr;
  ~Dictionary() {
    if (dict != nullptr) {
      hnj_hyphen_free(dict);
    }
  }
};

namespace {

constexpr std::string_view kPrefix = "hyph_";
constexpr std::string_view kSuffix = ".dic";
// libhyphen's patterns work on words of up to this many bytes; longer ones stay whole.
constexpr std::size_t kLongestWord = 100;

bool IsContinuation(char c) {
  return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

// The characters that are not letters: ASCII other than A-Z and a-z, and the quotes, dashes and
// marks that stand around words.
bool IsLetter(std::string_view character) {
  static constexpr std::array<std::string_view, 16> kMarks = {
      "\u2018", "\u2019", "\u201A", "\u201B", "\u201C", "\u201D", "\u201E", "\u201F",
      "\u2026", "\u00AB", "\u00BB", "\u00BF", "\u00A1", "\u2013", "\u2014", "\u00B7"};
  if (character.size() == 1) {
    const char c = character[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<uint8_t>(c) >= 0x80;
  }
  return std::find(kMarks.begin(), kMarks.end(), character) == kMarks.end();
}

std::size_t CharacterLength(std::string_view text, std::size_t at) {
  return Utf8CharacterEnd(text, at) - at;
}

bool ValidLanguageName(std::string_view language) {
  return !language.empty() && std::all_of(language.begin(), language.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    out += (out.empty() ? "" : ", ") + name;
  }
  return out.empty() ? "none" : out;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::vector<std::string> HyphenationLanguages(std::string_view folder) {
  std::vector<std::string> languages;
  std::error_code error;
  // With the error code passed in, a folder that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The name must be longer than both ends together, so "hyph_.dic" is passed over.
    // "hyph_en_US.dic" has 14 characters and keeps 14 - 5 - 4 = 5 of them, "en_US".
    if (name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
        name.ends_with(kSuffix)) {
      languages.push_back(
          name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()));
    }
  }
  std::sort(languages.begin(), languages.end());
  return languages;
}

Result<Hyphenator> Hyphenator::Load(std::string_view language, std::string_view folder) {
  using R = Result<Hyphenator>;
  const std::vector<std::string> installed = HyphenationLanguages(folder);
  // The name becomes part of a path, so it must consist of plain name characters and match an
  // installed dictionary exactly, case included.
  if (!ValidLanguageName(language) ||
      std::find(installed.begin(), installed.end(), language) == installed.end()) {
    return R::Failure("No hyphenation dictionary is installed for the language \"" +
                      std::string(language) + "\" (installed: " + Joined(installed) + ").");
  }
  const std::string path = (std::filesystem::path(folder) /
                            (std::string(kPrefix) + std::string(language) + std::string(kSuffix)))
                               .string();
  auto dictionary = std::make_unique<Dictionary>();
  dictionary->dict = hnj_hyphen_load(path.c_str());
  if (dictionary->dict == nullptr) {
    return R::Failure("The hyphenation dictionary " + path + " cannot be read.");
  }
  // The words are passed on as UTF-8 bytes, which the patterns of a dictionary in another
  // character set would not match.
  if (dictionary->dict->utf8 == 0) {
    return R::Failure("The hyphenation dictionary " + path + " is in " +
                      std::string(dictionary->dict->cset) +
                      " text; only UTF-8 dictionaries are supported.");
  }
  return Hyphenator(std::move(dictionary));
}

Hyphenator::Hyphenator(std::unique_ptr<Dictionary> dictionary)
    : dictionary_(std::move(dictionary)) {}
// The move operations and the destructor are defined here because the header only declares
// Dictionary, and unique_ptr needs the complete type to delete it.
Hyphenator::Hyphenator(Hyphenator&&) noexcept = default;
Hyphenator& Hyphenator::operator=(Hyphenator&&) noexcept = default;
Hyphenator::~Hyphenator() = default;

std::string Hyphenator::HyphenateLetters(std::string_view letters) const {
  if (letters.size() > kLongestWord || letters.empty()) {
    return std::string(letters);
  }
  // The patterns are written in lower case; the lower-case letters keep the byte positions.
  const std::string lower = LowerCaseLatin(letters);
  std::vector<char> hyphens(lower.size() + 5, '0');
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  const int failed =
      hnj_hyphen_hyphenate2(dictionary_->dict, lower.data(), static_cast<int>(lower.size()),
                            hyphens.data(), nullptr, &rep, &pos, &cut);
  std::string out;
  out.reserve(letters.size() * 2);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    out += letters[i];
    // An odd digit allows a break after byte i. Breaks that change the spelling (rep) are for
    // languages with non-standard hyphenation; a syllable must keep the word's letters, so
    // those breaks are left out.
    const bool allowed =
        failed == 0 && (hyphens[i] & 1) != 0 && (rep == nullptr || rep[i] == nullptr);
    // No hyphen goes after the last letter or into the middle of a multi-byte character.
    if (allowed && i + 1 < letters.size() && !IsContinuation(letters[i + 1])) {
      out += '-';
    }
  }
  // The library allocates these arrays for the caller to free, and only when a break changes the
  // spelling. The loop above still reads rep, so they are freed last; free accepts null, but
  // reading rep's entries needs the check.
  if (rep != nullptr) {
    for (std::size_t i = 0; i < lower.size(); ++i) {
      std::free(rep[i]);
    }
    std::free(rep);
  }
  std::free(pos);
  std::free(cut);
  return out;
}

std::string Hyphenator::HyphenateWord(std::string_view word) const {
  std::string out;
  std::size_t i = 0;
  while (i < word.size()) {
    const std::size_t begin = i;
    const bool letters = IsLetter(word.substr(i, CharacterLength(word, i)));
    // The first character has the kind just tested, so each run holds at least that character and
    // the outer loop moves on. "rock'n'roll" falls into five runs: rock, ', n, ', roll.
    while (i < word.size() && IsLetter(word.substr(i, CharacterLength(word, i))) == letters) {
      i += CharacterLength(word, i);
    }
    const std::string_view run = word.substr(begin, i - begin);
    out += letters ? HyphenateLetters(run) : std::string(run);
  }
  return out;
}

std::string Hyphenator::HyphenateText(std::string_view text) const {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSpace(text[i])) {
      out += text[i++];
      continue;
    }
    const std::size_t begin = i;
    while (i < text.size() && !IsSpace(text[i])) {
      ++i;
    }
    const std::string_view word = text.substr(begin, i - begin);
    // One "-" anywhere keeps the whole word as it is, so words split by an earlier pass gain no
    // second set of hyphens.
    if (word.find('-') != std::string_view::npos) {
      out += word;
    } else {
      out += HyphenateWord(word);
    }
  }
  return out;
}

}  // namespace cantorelle
