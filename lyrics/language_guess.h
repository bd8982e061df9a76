#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/result.h"

namespace cantorelle {

// Where Debian's libexttextcat-data installs the language models and their list.
inline constexpr std::string_view kLanguageModelsFolder = "/usr/share/libexttextcat/";
inline constexpr std::string_view kLanguageModelsList = "/usr/share/libexttextcat/fpdb.conf";

// The language of a text, guessed by libexttextcat from its letter sequences.
class LanguageGuesser {
 public:
  // The models list (fpdb.conf) and the folder of its models; a failure when they cannot be
  // read.
  static Result<LanguageGuesser> Load(std::string_view list = kLanguageModelsList,
                                      std::string_view folder = kLanguageModelsFolder);

  LanguageGuesser(LanguageGuesser&&) noexcept;
  LanguageGuesser& operator=(LanguageGuesser&&) noexcept;
  ~LanguageGuesser();

  // The languages the text may be in, the likeliest first, as ISO 639 codes ("de", "es",
  // "ru"); empty when the text is too short or unlike every model.
  std::vector<std::string> Candidates(std::string_view utf8) const;

 private:
  struct Handle;
  explicit LanguageGuesser(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// Of the installed hyphenation languages ("de_DE", "en_US", ...), the one for the first of the
// candidates that has one: the language itself ("fr"), else its own country ("de_DE"), else
// the first of its countries. Empty when no candidate has a dictionary.
std::string HyphenationLanguageFor(const std::vector<std::string>& candidates,
                                   const std::vector<std::string>& installed);

}  // namespace cantorelle
