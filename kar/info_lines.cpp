/*
 * Shortens overlong information lines in place and reports which ones were cut, file lines before
 * song lines.
 */
#include "kar/info_lines.h"

#include "model/text_codec.h"

namespace cantorelle {
namespace {

template <std::size_t N>
void CutLines(std::array<std::string, N>& lines, const char* what, std::vector<std::string>& cut) {
  for (std::size_t k = 0; k < N; ++k) {
    if (Utf8Length(lines[k]) <= kInfoLineMaxCharacters)
      continue;
    // The limit counts characters but resize takes bytes: 300 two-byte characters are cut to 253,
    // which is 506 bytes.
    lines[k].resize(Utf8PrefixBytes(lines[k], kInfoLineMaxCharacters));
    cut.push_back(std::string(what) + " line " + std::to_string(k + 1));
  }
}

}  // namespace

std::vector<std::string> CutLongInfoLines(std::array<std::string, 2>& fileInfo,
                                          std::array<std::string, 3>& songInfo) {
  std::vector<std::string> cut;
  CutLines(fileInfo, "File Info", cut);
  CutLines(songInfo, "Song Info", cut);
  return cut;
}

}  // namespace cantorelle
