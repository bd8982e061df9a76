/*
 * Picks the encoding in which an imported song's texts are to be decoded. GuessEncoding settles on
 * UTF-8 without the detector if it can; otherwise uchardet judges the joined bytes, and
 * ListedForDetected turns its answer into a name the program lists.
 */
#include "songimport/encoding_guess.h"

#include <uchardet.h>

#include <array>
#include <string>
#include <utility>

#include "model/text_codec.h"

namespace cantorelle::songimport {
namespace {

// uchardet's names of code pages outside the list, with the listed code page of their script.
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> kSameScript = {{
    {"MAC-CYRILLIC", "windows-1251"},
    {"IBM855", "windows-1251"},
    {"IBM866", "windows-1251"},
    {"CP866", "windows-1251"},
    {"KOI8-U", "KOI8-R"},
    {"ISO-8859-3", "windows-1254"},
    {"ISO-8859-4", "windows-1257"},
    {"ISO-8859-10", "windows-1257"},
    {"ISO-8859-13", "windows-1257"},
    {"ISO-8859-16", "windows-1250"},
    {"MAC-CENTRALEUROPE", "windows-1250"},
    {"IBM852", "windows-1250"},
    {"MAC-ROMAN", "windows-1252"},
    {"IBM850", "windows-1252"},
    {"IBM437", "windows-1252"},
    {"ASCII", "windows-1252"},
    {"WINDOWS-1258", "windows-1252"},
    {"VISCII", "windows-1252"},
    {"IBM857", "windows-1254"},
    {"MAC-TURKISH", "windows-1254"},
    {"IBM737", "windows-1253"},
    {"MAC-GREEK", "windows-1253"},
    {"EUC-JP", "Shift_JIS"},
    {"ISO-2022-JP", "Shift_JIS"},
    {"CP932", "Shift_JIS"},
    {"UHC", "EUC-KR"},
    {"CP949", "EUC-KR"},
    {"ISO-2022-KR", "EUC-KR"},
    {"JOHAB", "EUC-KR"},
    {"GB18030", "GBK"},
    {"GB2312", "GBK"},
    {"HZ-GB-2312", "GBK"},
    {"EUC-TW", "Big5"},
}};

}  // namespace

std::string_view ListedForDetected(std::string_view detected) {
  if (const auto listed = ListedEncoding(detected)) {
    return *listed;
  }
  // The table's names are in capitals and compared exactly, so the detected name is raised first,
  // ASCII letters only: "mac-cyrillic" finds "MAC-CYRILLIC".
  std::string upper(detected);
  for (char& ch : upper) {
    ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  for (const auto& [name, listed] : kSameScript) {
    if (name == upper) {
      return listed;
    }
  }
  if (upper == "ISO-8859-11" || upper == "WINDOWS-874" || upper == "CP874") {
    return "TIS-620";
  }
  return "windows-1252";
}

std::string_view GuessEncoding(const ImportedTexts& texts) {
  std::string joined;
  bool utf8 = true;
  const auto add = [&](std::string_view text, char separator) {
    // Validity is tested text by text, and one invalid text decides against UTF-8. The bytes are
    // still appended after that, because the detector needs all of them.
    utf8 = utf8 && IsValidUtf8(text);
    joined.append(text);
    if (separator != 0) {
      joined.push_back(separator);
    }
  };
  for (const RawStep& step : texts.Steps) {
    for (const RawSyllable& syllable : step.Syllables) {
      // Syllables are joined without a separator, so the detector sees whole words; the
      // information lines below each end in a line feed.
      add(syllable.Bytes, 0);
    }
  }
  for (const std::string& line : texts.SongInfo) {
    add(line, '\n');
  }
  for (const std::string& line : texts.FileInfo) {
    add(line, '\n');
  }
  // Also taken when there are no texts at all, as nothing has cleared the flag.
  if (utf8) {
    return "UTF-8";
  }
  uchardet_t detector = uchardet_new();
  std::string detected;
  if (detector != nullptr) {
    // A result of 0 means the data was accepted; uchardet_data_end must then run before the
    // charset is asked for.
    if (uchardet_handle_data(detector, joined.data(), joined.size()) == 0) {
      uchardet_data_end(detector);
      if (const char* charset = uchardet_get_charset(detector); charset != nullptr) {
        // Copied because the name belongs to the detector, which is deleted below.
        detected = charset;
      }
    }
    uchardet_delete(detector);
  }
  return ListedForDetected(detected);
}

}  // namespace cantorelle::songimport
