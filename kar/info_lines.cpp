#include "kar/info_lines.h"

#include "model/text_codec.h"

namespace cantorelle {
namespace {

// The byte length of the first n characters of a UTF-8 text (continuation bytes 10xxxxxx
// belong to the character before them).
std::size_t PrefixBytes(const std::string& utf8, std::size_t n) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) != 0x80 && characters++ == n)
      return i;
  }
  return utf8.size();
}

template <std::size_t N>
void CutLines(std::array<std::string, N>& lines, const char* what, std::vector<std::string>& cut) {
  for (std::size_t k = 0; k < N; ++k) {
    if (Utf8Length(lines[k]) <= kInfoLineMaxCharacters)
      continue;
    lines[k].resize(PrefixBytes(lines[k], kInfoLineMaxCharacters));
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
