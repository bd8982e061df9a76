#include "model/text_codec.h"

#include <array>

namespace cantorelle {

namespace {

// The characters of the bytes 0x80 to 0x9F; the five bytes that windows-1252 leaves undefined
// stand for the C1 control of the same value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char32_t CharacterOf(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::optional<uint8_t> ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    return static_cast<uint8_t>(c);
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == c) {
      return static_cast<uint8_t>(0x80 + i);
    }
  }
  return std::nullopt;
}

// Decodes one character of well-formed UTF-8 at text[i] (shortest form, no surrogates, at most
// U+10FFFF) and moves i behind it; nullopt for anything else.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int extra = 0;
  char32_t c = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - i <= static_cast<std::size_t>(extra)) {
    return std::nullopt;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      return std::nullopt;
    }
    c = (c << 6) | (b & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return std::nullopt;
  }
  i += extra + 1;
  return c;
}

}  // namespace

std::string Cp1252ToUtf8(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const uint8_t byte : bytes) {
    AppendUtf8(out, CharacterOf(byte));
  }
  return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto c = DecodeUtf8(utf8, i);
    if (!c) {
      return std::nullopt;
    }
    const auto byte = ByteOf(*c);
    if (!byte) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!DecodeUtf8(text, i)) {
      return false;
    }
  }
  return true;
}

std::string LowerCaseLatin(std::string_view text) {
  std::string lower(text);
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const auto ch = static_cast<unsigned char>(lower[i]);
    if (ch >= 'A' && ch <= 'Z') {
      lower[i] = static_cast<char>(ch - 'A' + 'a');
    } else if (ch == 0xC3 && i + 1 < lower.size()) {
      // U+00C0..U+00DE are 0xC3 0x80..0x9E; their small letters lie 0x20 higher (U+00D7 is ×).
      const auto next = static_cast<unsigned char>(lower[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) {
        lower[i + 1] = static_cast<char>(next + 0x20);
      }
      ++i;
    }
  }
  return lower;
}

std::size_t Utf8Length(std::string_view utf8) {
  std::size_t count = 0;
  for (const char ch : utf8) {
    count += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
  }
  return count;
}

std::string UpperCasePath(std::string_view path) {
  std::string upper(path);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const auto ch = static_cast<unsigned char>(upper[i]);
    if (ch >= 'a' && ch <= 'z') {
      upper[i] = static_cast<char>(ch - 'a' + 'A');
    } else if (ch == 0xC3 && i + 1 < upper.size()) {
      // U+00E0..U+00FE are 0xC3 0xA0..0xBE; their capitals lie 0x20 lower (U+00F7 is the sign ÷).
      const auto next = static_cast<unsigned char>(upper[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) {
        upper[i + 1] = static_cast<char>(next - 0x20);
      }
      ++i;
    }
  }
  return upper;
}

}  // namespace cantorelle
