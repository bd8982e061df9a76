/*
 * Splits words into syllables with "-" by the patterns of a libhyphen dictionary, with splits
 * given by the user taking precedence. Load picks an installed dictionary, converts it to UTF-8
 * and hands it to libhyphen. HyphenateText then cuts a text at blanks, HyphenateWord cuts each
 * word into runs of letters and of other characters, and HyphenateLetters looks in splits_ before
 * it turns to DictionaryHyphenation. SplitsByHand goes the other way and gathers from a text the
 * splits that differ from the dictionary's, in the form ParseUserSplits builds: lower case, under
 * the word without its hyphens.
 */
#include "lyrics/hyphenation.h"

#include <hyphen.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "model/text_codec.h"

namespace cantorelle {

// Owns the libhyphen handle. dict stays null when loading fails, and Load then returns before a
// Hyphenator is made from it.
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
// The largest dictionary read: Debian's largest is below 2 MB.
constexpr std::streamsize kLargestDictionary = 32 << 20;

// Maps by fixed ranges, without a locale; other characters come back unchanged. Each mapping keeps
// the length of the character in UTF-8, which AsSplit and DictionaryHyphenation rely on, so a new
// range must keep it too. 0xD7 is the multiplication sign amid the Latin-1 capitals.
char32_t LowerCase(char32_t c) {
  const auto in = [c](char32_t low, char32_t high) { return c >= low && c <= high; };
  if (in('A', 'Z') || (in(0xC0, 0xDE) && c != 0xD7) || in(0x391, 0x3AB) || in(0x410, 0x42F)) {
    return c + 0x20;  // ASCII, Latin-1, Greek, Cyrillic
  }
  if (in(0x400, 0x40F)) {
    return c + 0x50;  // Cyrillic with marks: Ѐ..Џ
  }
  // Latin Extended-A and the Cyrillic supplement pair capitals and small letters.
  if ((in(0x100, 0x137) || in(0x14A, 0x177) || in(0x460, 0x481) || in(0x48A, 0x4BF) ||
       in(0x4D0, 0x52F)) &&
      c % 2 == 0) {
    return c + 1;
  }
  // In these ranges the capitals are the odd code points: 0x179 becomes 0x17A, and 0x17A stays.
  if ((in(0x139, 0x148) || in(0x179, 0x17E) || in(0x4C1, 0x4CE)) && c % 2 == 1) {
    return c + 1;
  }
  return c == 0x178 ? 0xFF : c;
}

// The name that text_codec lists for the encoding a dictionary's first line names.
std::optional<std::string_view> DictionaryEncoding(std::string name) {
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t')) {
    name.pop_back();
  }
  constexpr std::string_view kMicrosoft = "microsoft-";
  if (LowerCaseLatin(name).starts_with(kMicrosoft)) {
    name = "windows-" + name.substr(kMicrosoft.size() + 2);  // microsoft-cp1251
  }
  return ListedEncoding(name);
}

// The dictionary's text in UTF-8, its first line "UTF-8", or the message why there is none.
Result<std::string> DictionaryText(const std::string& path) {
  using R = Result<std::string>;
  std::ifstream file(path, std::ios::binary);
  std::string bytes;
  if (file) {
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // A file that did not open has its fail bit set but not its end bit, and is reported here.
  if (!file.good() && !file.eof()) {
    return R::Failure("The hyphenation dictionary " + path + " cannot be read.");
  }
  if (static_cast<std::streamsize>(bytes.size()) > kLargestDictionary) {
    return R::Failure("The hyphenation dictionary " + path + " is too large to be one.");
  }
  // Without a line break find gives npos, so the whole text counts as the first line and the rest
  // is empty.
  const std::size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
  const std::string named = bytes.substr(0, lineEnd);
  const auto encoding = DictionaryEncoding(named);
  if (!encoding) {
    return R::Failure("The hyphenation dictionary " + path + " is in \"" + named +
                      "\" text, which this program cannot read.");
  }
  // The rest starts with the line break itself, so that "UTF-8" put before it makes a complete
  // first line. libhyphen reads the character set from that line, and so counts in characters
  // whatever encoding the file had.
  const std::string_view rest = std::string_view(bytes).substr(lineEnd);
  if (*encoding == "UTF-8") {
    return "UTF-8" + std::string(rest);
  }
  return "UTF-8" + DecodeText(std::span(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()),
                              *encoding);
}

// The hyphenation of the letters as `split` (lower case, "-" between syllables) gives it, in
// the letters' own case; empty when split does not spell the letters.
std::string AsSplit(std::string_view letters, std::string_view split) {
  std::string out;
  std::size_t at = 0;
  // Bytes are paired by position and only their number is checked: "Hallo" with "hal-lo" gives
  // "Hal-lo", while "Hall" runs out of letters and gives an empty string.
  for (const char c : split) {
    if (c == '-') {
      out += '-';
      continue;
    }
    if (at >= letters.size()) {
      return {};
    }
    out += letters[at++];
  }
  return at == letters.size() ? out : std::string();
}

// The characters that are not letters: ASCII other than A-Z and a-z, and the quotes, dashes and
// marks that stand around words.
bool IsLetter(std::string_view character) {
  static constexpr std::array<std::string_view, 16> kMarks = {
      "\u2018", "\u2019", "\u201A", "\u201B", "\u201C", "\u201D", "\u201E", "\u201F",
      "\u2026", "\u00AB", "\u00BB", "\u00BF", "\u00A1", "\u2013", "\u2014", "\u00B7"};
  if (character.size() == 1) {
    // A lone byte from 0x80 up counts as a letter. It is not valid UTF-8, so DictionaryHyphenation
    // gives its whole run back unsplit.
    const char c = character[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<uint8_t>(c) >= 0x80;
  }
  return std::find(kMarks.begin(), kMarks.end(), character) == kMarks.end();
}

std::size_t CharacterLength(std::string_view text, std::size_t at) {
  return Utf8CharacterEnd(text, at) - at;
}

// The name becomes part of a file name in Load. A slash or a dot is refused, so it cannot point
// outside the folder.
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

std::string LowerCaseLetters(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto character = Utf8CharacterAt(utf8, i);
    if (!character) {
      out += utf8[i++];
      continue;
    }
    AppendUtf8(out, LowerCase(character->CodePoint));
    i += character->Length;
  }
  return out;
}

// Takes one split a line: "Hal-lo" is stored as "hal-lo" under "hallo". Lines that are no split
// are passed over without a message, and a later line replaces an earlier one for the same word.
UserSplits ParseUserSplits(std::string_view text) {
  UserSplits splits;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string line(text.substr(0, end));
    // The last line may have no line break; the minimum keeps the step from passing the end of the
    // text.
    text.remove_prefix(std::min(end + 1, text.size()));
    while (!line.empty() && (line.back() == '\r' || IsSpace(line.back()))) {
      line.pop_back();
    }
    // An empty line has no hyphen and is dropped by the second test, so front and back are not
    // reached for it.
    if (!IsValidUtf8(line) || line.find('-') == std::string::npos ||
        line.find("--") != std::string::npos || line.front() == '-' || line.back() == '-' ||
        std::any_of(line.begin(), line.end(), IsSpace)) {
      continue;
    }
    line = LowerCaseLetters(line);
    std::string word = line;
    word.erase(std::remove(word.begin(), word.end(), '-'), word.end());
    splits[word] = line;
  }
  return splits;
}

// Only the splits are written, since ParseUserSplits regains each word by removing the hyphens.
std::string UserSplitsText(const UserSplits& splits) {
  std::string text;
  for (const auto& [word, split] : splits) {
    text += split + '\n';
  }
  return text;
}

std::vector<std::string> HyphenationLanguages(std::string_view folder) {
  std::vector<std::string> languages;
  std::error_code error;
  // A folder that cannot be opened gives no entries rather than an exception, and Load then names
  // "none" as installed.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The name must be longer than prefix and suffix together: "hyph_de_DE.dic" gives "de_DE", but
    // "hyph_.dic" names no language.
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
  // The language must equal an installed name exactly, case included.
  if (!ValidLanguageName(language) ||
      std::find(installed.begin(), installed.end(), language) == installed.end()) {
    return R::Failure("No hyphenation dictionary is installed for the language \"" +
                      std::string(language) + "\" (installed: " + Joined(installed) + ").");
  }
  const std::string path = (std::filesystem::path(folder) /
                            (std::string(kPrefix) + std::string(language) + std::string(kSuffix)))
                               .string();
  auto text = DictionaryText(path);
  if (!text) {
    return R::Failure(text.Message());
  }
  auto dictionary = std::make_unique<Dictionary>();
  // libhyphen reads from a stream: the dictionary converted to UTF-8 is handed over in memory.
  if (FILE* stream = fmemopen(text->data(), text->size(), "r"); stream != nullptr) {
    dictionary->dict = hnj_hyphen_load_file(stream);
    std::fclose(stream);
  }
  // dict is null both when the stream could not be opened and when libhyphen refused the text.
  if (dictionary->dict == nullptr) {
    return R::Failure("The hyphenation dictionary " + path + " cannot be read.");
  }
  return Hyphenator(std::move(dictionary));
}

Hyphenator::Hyphenator(std::unique_ptr<Dictionary> dictionary)
    : dictionary_(std::move(dictionary)) {}
// The moves and the destructor are defaulted here, where Dictionary is complete, because
// unique_ptr must be able to delete it.
Hyphenator::Hyphenator(Hyphenator&&) noexcept = default;
Hyphenator& Hyphenator::operator=(Hyphenator&&) noexcept = default;
Hyphenator::~Hyphenator() = default;

std::string Hyphenator::HyphenateLetters(std::string_view letters) const {
  if (!splits_.empty()) {
    if (const auto found = splits_.find(LowerCaseLetters(letters)); found != splits_.end()) {
      // A stored split that does not fit the letters comes back empty, and the dictionary decides
      // instead.
      if (std::string split = AsSplit(letters, found->second); !split.empty()) {
        return split;
      }
    }
  }
  return DictionaryHyphenation(letters);
}

std::string Hyphenator::DictionaryHyphenation(std::string_view letters) const {
  if (letters.size() > kLongestWord || letters.empty() || !IsValidUtf8(letters)) {
    return std::string(letters);
  }
  // The patterns are written in lower case. With a UTF-8 dictionary, libhyphen gives one
  // digit a character of the word, not a byte.
  const std::string lower = LowerCaseLetters(letters);
  // libhyphen asks for five bytes more than the word. The fill of '0' is even and so allows no
  // break.
  std::vector<char> hyphens(lower.size() + 5, '0');
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  const int failed =
      hnj_hyphen_hyphenate2(dictionary_->dict, lower.data(), static_cast<int>(lower.size()),
                            hyphens.data(), nullptr, &rep, &pos, &cut);
  std::string out;
  out.reserve(letters.size() * 2);
  std::size_t character = 0;
  // i counts bytes and character counts characters, as the digits do. For "hallo", digits 00100
  // put the hyphen after the third character: "hal-lo". In "Über" the "b" is byte 2 but character
  // 1.
  for (std::size_t i = 0; i < letters.size(); ++character) {
    const std::size_t next = Utf8CharacterEnd(letters, i);
    out.append(letters.substr(i, next - i));
    // An odd digit allows a break after the character. Breaks that change the spelling (rep)
    // are for languages with non-standard hyphenation; a syllable must keep the word's
    // letters, so those breaks are left out.
    const bool allowed = failed == 0 && (hyphens[character] & 1) != 0 &&
                         (rep == nullptr || rep[character] == nullptr);
    // No hyphen follows the last character, whatever its digit.
    if (allowed && next < letters.size()) {
      out += '-';
    }
    i = next;
  }
  // libhyphen allocates these arrays only when it meets a break that changes the spelling, so rep
  // may be null. It has one entry a byte of the word, each to be freed before the array.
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

// Compares with DictionaryHyphenation, not HyphenateLetters, so that a split already in splits_ is
// gathered again and not taken for the dictionary's own.
UserSplits Hyphenator::SplitsByHand(std::string_view text) const {
  UserSplits splits;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) {
      ++i;
    }
    const std::size_t begin = i;
    while (i < text.size() && !IsSpace(text[i])) {
      ++i;
    }
    const std::string_view word = text.substr(begin, i - begin);
    // Blanks at the end of the text leave an empty word, which goes out here before front and back
    // are called on it.
    if (word.find('-') == std::string_view::npos || word.find("--") != std::string_view::npos) {
      continue;
    }
    // The letters of the word: a split word of one run of letters only.
    std::string letters(word);
    letters.erase(std::remove(letters.begin(), letters.end(), '-'), letters.end());
    std::size_t at = 0;
    // Stops at the first character that is no letter, so "Hal-lo," with its comma is passed over.
    while (at < letters.size() && IsLetter(letters.substr(at, CharacterLength(letters, at)))) {
      at += CharacterLength(letters, at);
    }
    if (at != letters.size() || word.front() == '-' || word.back() == '-') {
      continue;
    }
    const std::string split = LowerCaseLetters(word);
    // Both sides are in lower case, so a capital alone does not make a split count as different.
    if (LowerCaseLetters(DictionaryHyphenation(letters)) != split) {
      splits[LowerCaseLetters(letters)] = split;
    }
  }
  return splits;
}

std::string Hyphenator::HyphenateWord(std::string_view word) const {
  std::string out;
  std::size_t i = 0;
  while (i < word.size()) {
    const std::size_t begin = i;
    const bool letters = IsLetter(word.substr(i, CharacterLength(word, i)));
    // The first round repeats the test just made and so always advances; the outer loop cannot
    // stand still. "(Hallo)" gives the runs "(", "Hallo" and ")", and only the middle one is
    // hyphenated.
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
    // Blanks are copied one by one, which keeps line breaks and repeated spaces.
    if (IsSpace(text[i])) {
      out += text[i++];
      continue;
    }
    const std::size_t begin = i;
    while (i < text.size() && !IsSpace(text[i])) {
      ++i;
    }
    const std::string_view word = text.substr(begin, i - begin);
    // A word that already has a hyphen is copied whole. Splits made by hand survive, and
    // hyphenating the result again changes nothing.
    if (word.find('-') != std::string_view::npos) {
      out += word;
    } else {
      out += HyphenateWord(word);
    }
  }
  return out;
}

}  // namespace cantorelle
