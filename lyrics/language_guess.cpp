/*
 * Guesses the language of a text with libexttextcat and matches the guess to an installed
 * hyphenation language. Load opens the models into a handle that the guesser owns and releases at
 * its end. Candidates passes valid UTF-8 to that handle and turns the bracketed answer into
 * language codes, whose order HyphenationLanguageFor then takes as the order of preference.
 */
#include "lyrics/language_guess.h"

#include <textcat.h>

#include <algorithm>

#include "model/text_codec.h"

namespace cantorelle {

// The null check matters when Load fails: the handle is then destroyed without ever having held a
// library object.
struct LanguageGuesser::Handle {
  void* textcat = nullptr;
  ~Handle() {
    if (textcat != nullptr) {
      textcat_Done(textcat);
    }
  }
};

namespace {

// libexttextcat's answer: "[lb--utf8][de--utf8]", or a word of its own ("SHORT", "UNKNOWN").
std::vector<std::string> ParseCandidates(std::string_view answer) {
  // Gives {"lb", "de"} for "[lb--utf8][de--utf8]". A language named again under another country or
  // encoding keeps its first, likelier place. An answer without brackets gives an empty list.
  std::vector<std::string> languages;
  while (!answer.empty()) {
    const std::size_t open = answer.find('[');
    const std::size_t close = answer.find(']', open);
    if (open == std::string_view::npos || close == std::string_view::npos) {
      break;
    }
    const std::string_view name = answer.substr(open + 1, close - open - 1);
    // language-country-encoding: the language is all before the first "-".
    const std::string language(name.substr(0, name.find('-')));
    if (!language.empty() &&
        std::find(languages.begin(), languages.end(), language) == languages.end()) {
      languages.push_back(language);
    }
    answer.remove_prefix(close + 1);
  }
  return languages;
}

}  // namespace

Result<LanguageGuesser> LanguageGuesser::Load(std::string_view list, std::string_view folder) {
  auto handle = std::make_unique<Handle>();
  // The library takes C strings, and a string_view need not end in a null character, hence the
  // copies, which live until the call returns.
  handle->textcat = special_textcat_Init(std::string(list).c_str(), std::string(folder).c_str());
  if (handle->textcat == nullptr) {
    return Result<LanguageGuesser>::Failure("The language models " + std::string(list) +
                                            " cannot be read.");
  }
  return LanguageGuesser(std::move(handle));
}

LanguageGuesser::LanguageGuesser(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// Moves and destructor are defined here because unique_ptr needs the complete Handle to delete it.
// A guesser that was moved from holds no handle, so Candidates must not be called on it.
LanguageGuesser::LanguageGuesser(LanguageGuesser&&) noexcept = default;
LanguageGuesser& LanguageGuesser::operator=(LanguageGuesser&&) noexcept = default;
LanguageGuesser::~LanguageGuesser() = default;

std::vector<std::string> LanguageGuesser::Candidates(std::string_view utf8) const {
  if (utf8.empty() || !IsValidUtf8(utf8)) {
    return {};
  }
  const char* answer = textcat_Classify(handle_->textcat, utf8.data(), utf8.size());
  return answer == nullptr ? std::vector<std::string>() : ParseCandidates(answer);
}

std::string HyphenationLanguageFor(const std::vector<std::string>& candidates,
                                   const std::vector<std::string>& installed) {
  // All three forms are tried for one candidate before the next, so a likelier language with a
  // foreign country beats a less likely exact match. With "en_GB" and "en_US" installed, "en"
  // finds no "en_EN" and takes "en_GB".
  for (const std::string& language : candidates) {
    if (std::find(installed.begin(), installed.end(), language) != installed.end()) {
      return language;
    }
    std::string country = language;
    std::transform(country.begin(), country.end(), country.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    const std::string own = language + "_" + country;
    if (std::find(installed.begin(), installed.end(), own) != installed.end()) {
      return own;
    }
    const auto any = std::find_if(installed.begin(), installed.end(), [&](const std::string& l) {
      // The "_" keeps a short code from matching a longer one, as "fi" would match "fil_PH".
      return l.starts_with(language + "_");
    });
    if (any != installed.end()) {
      return *any;
    }
  }
  return {};
}

}  // namespace cantorelle
