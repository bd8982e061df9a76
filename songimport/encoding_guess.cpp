/*
 * Picks a listed text encoding for the raw bytes of an imported song and says how sure the pick
 * is. GuessEncoding first tests all texts for valid UTF-8 and only then asks uchardet about them
 * joined. The name it gets goes through ListedForDetected, which maps it to a listed code page,
 * and PreferReadable, which may swap that for a sibling of the same script. UnreadableBytes is the
 * measure behind both the swap and the certainty. Each pass visits the texts through ForEachText
 * and leaves them undecoded.
 */
#include "songimport/encoding_guess.h"

#include <uchardet.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "model/text_codec.h"

namespace cantorelle::songimport {
namespace {

// uchardet's names of code pages outside the list, with the listed code page of their script.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kSameScript = {{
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

// Listed code pages that place a script's letters alike, the most common first: where the
// detected one leaves a byte undefined, another may read it as the character it is. (Cyrillic
// code pages place their letters differently: none stands in for another.)
constexpr std::array<std::array<std::string_view, 3>, 4> kScripts = {{
    {"windows-1250", "ISO-8859-2", ""},
    {"windows-1252", "ISO-8859-15", "ISO-8859-1"},
    {"windows-1253", "ISO-8859-7", ""},
    {"windows-1254", "ISO-8859-9", ""},
}};

// visit(text, line): line tells an information line from a syllable.
template <class Visit>
void ForEachText(const ImportedTexts& texts, Visit visit) {
  for (const RawStep& step : texts.Steps) {
    for (const RawSyllable& syllable : step.Syllables) {
      visit(std::string_view(syllable.Bytes), false);
    }
  }
  // A duet's singers: their names and their syllables (the lyrics chosen may be among them,
  // which then count twice).
  for (const RawSinger& singer : texts.Singers) {
    visit(std::string_view(singer.Name), true);
    for (const RawStep& step : singer.Steps) {
      for (const RawSyllable& syllable : step.Syllables) {
        visit(std::string_view(syllable.Bytes), false);
      }
    }
  }
  for (const std::string& line : texts.SongInfo) {
    visit(std::string_view(line), true);
  }
  for (const std::string& line : texts.FileInfo) {
    visit(std::string_view(line), true);
  }
}

// A match is a whole character, as 0xC2 can only be a lead byte in UTF-8: "\xC2\x85" counts 1.
// Writing the bound as i + 1 < size() keeps an empty text from wrapping around below zero.
int64_t C1Controls(std::string_view utf8) {
  int64_t count = 0;
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    // U+0080..U+009F are 0xC2 0x80..0x9F in UTF-8.
    const auto next = static_cast<unsigned char>(utf8[i + 1]);
    count += static_cast<unsigned char>(utf8[i]) == 0xC2 && next >= 0x80 && next <= 0x9F ? 1 : 0;
  }
  return count;
}

}  // namespace

std::string_view ListedForDetected(std::string_view detected) {
  if (const auto listed = ListedEncoding(detected)) {
    return *listed;
  }
  // The table's names are in capitals, so "mac-cyrillic" must become "MAC-CYRILLIC" to find
  // windows-1251. Only a to z change, whatever the locale.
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

std::string_view CertaintyName(GuessCertainty certainty) {
  switch (certainty) {
    case GuessCertainty::Certain:
      return "certain";
    case GuessCertainty::Likely:
      return "likely";
    // Leaves the switch for the return below it, which also serves a value outside the enum.
    case GuessCertainty::Unsure:
      break;
  }
  return "unsure";
}

int64_t UnreadableBytes(const ImportedTexts& texts, std::string_view encoding) {
  TextDecoder decoder(encoding);
  int64_t controls = 0;
  ForEachText(texts,
              [&](std::string_view text, bool) { controls += C1Controls(decoder.Decode(text)); });
  // One decoder serves all the texts, so its undefined bytes are read only after the last of them
  // is decoded.
  return controls + static_cast<int64_t>(decoder.Undefined());
}

EncodingGuess GuessEncoding(const ImportedTexts& texts) {
  std::string joined;
  bool utf8 = true;
  ForEachText(texts, [&](std::string_view text, bool line) {
    utf8 = utf8 && IsValidUtf8(text);
    joined.append(text);
    if (line) {
      // Syllables run on without a separator, so the detector sees whole words; names and
      // information lines end in a newline to stay apart from what follows.
      joined.push_back('\n');
    }
  });
  // A song without any texts also ends here, since nothing cleared the flag.
  if (utf8) {
    return {"UTF-8", GuessCertainty::Certain};
  }
  uchardet_t detector = uchardet_new();
  std::string detected;
  // When uchardet cannot start or refuses the data, the name stays empty and counts as no answer.
  if (detector != nullptr) {
    if (uchardet_handle_data(detector, joined.data(), joined.size()) == 0) {
      // Closes the input, which uchardet needs before it settles on a charset.
      uchardet_data_end(detector);
      if (const char* charset = uchardet_get_charset(detector); charset != nullptr) {
        // Copied, because the detector owns the string and is deleted below.
        detected = charset;
      }
    }
    uchardet_delete(detector);
  }
  const std::string_view listed = ListedForDetected(detected);
  const std::string_view chosen = PreferReadable(texts, listed);
  const bool named = ListedEncoding(detected).has_value();
  // IBM866 gives windows-1251 but is not itself listed, so the guess stays unsure. The bytes are
  // counted again because PreferReadable also returns the listed page when no sibling reads them
  // all.
  const bool likely = named && chosen == listed && UnreadableBytes(texts, chosen) == 0;
  return {chosen, likely ? GuessCertainty::Likely : GuessCertainty::Unsure};
}

std::string_view PreferReadable(const ImportedTexts& texts, std::string_view encoding) {
  if (UnreadableBytes(texts, encoding) == 0) {
    return encoding;
  }
  for (const auto& script : kScripts) {
    if (std::find(script.begin(), script.end(), encoding) == script.end()) {
      continue;
    }
    for (const std::string_view other : script) {
      // Siblings are tried in row order: for ISO-8859-1, windows-1252 comes first, then
      // ISO-8859-15. Empty names merely pad the shorter rows.
      if (!other.empty() && other != encoding && UnreadableBytes(texts, other) == 0) {
        return other;
      }
    }
  }
  // Reached by code pages in no row, such as windows-1251, and by those whose siblings fail too.
  return encoding;
}

}  // namespace cantorelle::songimport
