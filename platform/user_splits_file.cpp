/*
 * Keeps each language's word splits in a text file of its own under the user's data folder.
 * Reading treats an absent or unreadable file as having no splits; remembering reads the file,
 * lays the new splits over the old ones and writes the whole text back.
 */
#include "platform/user_splits_file.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file_store.h"

namespace cantorelle {
namespace {

// The largest splits file read: many thousands of words.
constexpr uint64_t kSplitsFileLimit = 8 << 20;

// The language becomes part of a file name, so a "/" or ".." in it could lead out of the
// hyphenation folder: "de_DE" passes, "../de" does not.
bool ValidLanguage(std::string_view language) {
  return !language.empty() && language.find('/') == std::string_view::npos &&
         language.find("..") == std::string_view::npos;
}

}  // namespace

std::string UserSplitsPath(std::string_view language) {
  if (!ValidLanguage(language)) {
    return {};
  }
  std::filesystem::path data;
  // Only an absolute XDG_DATA_HOME counts; a relative or empty one falls through to HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return (data / "Cantorelle" / "Cantorelle Creator" / "hyphenation" /
          (std::string(language) + ".txt"))
      .string();
}

UserSplits ReadUserSplits(std::string_view language) {
  const std::string path = UserSplitsPath(language);
  std::error_code error;
  // With an error_code, exists() returns false on a failure instead of throwing.
  if (path.empty() || !std::filesystem::exists(path, error)) {
    return {};
  }
  const auto bytes = ReadFileBytes(path, kSplitsFileLimit);
  if (!bytes) {
    return {};
  }
  return ParseUserSplits(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

Result<Done> RememberUserSplits(std::string_view language, const UserSplits& splits) {
  const std::string path = UserSplitsPath(language);
  if (path.empty()) {
    return Result<Done>::Failure(ErrorKind::Io,
                                 "cannot remember the splits: no home folder is set");
  }
  UserSplits all = ReadUserSplits(language);
  for (const auto& [word, split] : splits) {
    all[word] = split;
  }
  std::error_code error;
  // Folders that already exist set no error.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) {
    return Result<Done>::Failure(ErrorKind::Io, "cannot write " + path + ": " + error.message());
  }
  const std::string text = UserSplitsText(all);
  return WriteFileAtomically(path,
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace cantorelle
