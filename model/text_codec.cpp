#include "model/text_codec.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdio>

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

// Outside 0x80 to 0x9F the byte's value is its code point, so 0xE9 is U+00E9; inside, the table
// decides, so 0x80 is U+20AC.
char32_t CharacterOf(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

// The inverse of CharacterOf. U+0080 to U+009F are not passed straight through but looked up:
// U+0081 is in the table and gives 0x81, while U+0080 is not and gives nullopt.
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

// Decodes the character at text[i] and moves i behind it; nullopt where none begins.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i) {
  // On failure i stays where it is, so a caller that wants to go on must move it itself, as
  // TextDecoder::Decode does.
  const std::optional<Utf8Character> c = Utf8CharacterAt(text, i);
  if (!c) {
    return std::nullopt;
  }
  i += c->Length;
  return c->CodePoint;
}

// The encodings and the names iconv knows them by. Shift_JIS is read and written as code page
// 932, the form Windows tools write (see TextDecoder).
struct Encoding {
  std::string_view Name;
  // Must be a name the platform's iconv accepts. For one it refuses, TextDecoder ends up in the
  // same state as for windows-1252, and EncodeText reports the text as unstorable.
  const char* IconvName;
};
constexpr std::array<Encoding, 19> kEncodings = {{
    {"windows-1252", "WINDOWS-1252"},
    {"windows-1250", "WINDOWS-1250"},
    {"windows-1251", "WINDOWS-1251"},
    {"windows-1253", "WINDOWS-1253"},
    {"windows-1254", "WINDOWS-1254"},
    {"windows-1257", "WINDOWS-1257"},
    {"windows-1258", "WINDOWS-1258"},
    {"ISO-8859-1", "ISO-8859-1"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-9", "ISO-8859-9"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"KOI8-R", "KOI8-R"},
    {"Shift_JIS", "CP932"},
    {"EUC-KR", "EUC-KR"},
    {"GBK", "GBK"},
    {"Big5", "BIG5"},
    {"TIS-620", "TIS-620"},
}};
constexpr std::string_view kUtf8 = "UTF-8";

// Built at compile time from the table above, so the lists cannot drift apart. UTF-8 comes last
// and has no row in kEncodings.
constexpr auto kNames = [] {
  std::array<std::string_view, kEncodings.size() + 1> names{};
  for (std::size_t i = 0; i < kEncodings.size(); ++i) {
    names[i] = kEncodings[i].Name;
  }
  names[kEncodings.size()] = kUtf8;
  return names;
}();

// Other names users type for the listed encodings.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kAliases = {{
    {"cp1252", "windows-1252"},
    {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"latin1", "ISO-8859-1"},
    {"latin2", "ISO-8859-2"},
    {"latin9", "ISO-8859-15"},
    {"sjis", "Shift_JIS"},
    {"cp932", "Shift_JIS"},
    {"koi8", "KOI8-R"},
    {"utf8", "UTF-8"},
    {"tis620", "TIS-620"},
}};

// The name folded for matching: lower case, without "-" and "_".
std::string Folded(std::string_view name) {
  std::string folded;
  for (const char ch : name) {
    if (ch == '-' || ch == '_') {
      continue;
    }
    // Folds ASCII letters only and by hand, so the result does not depend on the locale.
    folded.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
  }
  return folded;
}

// Compares exactly, so it needs a name as ListedEncoding returns it. UTF-8 gives nullptr;
// TextDecoder and EncodeText both deal with it before they call this.
const char* IconvNameOf(std::string_view listed) {
  for (const Encoding& encoding : kEncodings) {
    if (encoding.Name == listed) {
      return encoding.IconvName;
    }
  }
  return nullptr;
}

const auto kNoConversion = reinterpret_cast<iconv_t>(-1);  // iconv_open's failure

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Cannot fail, since every byte value has a character. The reserved size is exact for ASCII; other
// bytes grow to two or three.
std::string Cp1252ToUtf8(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const uint8_t byte : bytes) {
    AppendUtf8(out, CharacterOf(byte));
  }
  return out;
}

// One character without a windows-1252 byte, or one malformed sequence, fails the whole text; no
// partial result is returned.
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

std::optional<Utf8Character> Utf8CharacterAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) {
    return std::nullopt;
  }
  const auto lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) {
    return Utf8Character{lead, 1};
  }
  std::size_t extra = 0;
  char32_t c = 0;
  char32_t least = 0;
  // The accepted lead bytes leave out 0x80 to 0xC1, which are continuation bytes or could only
  // begin overlong forms, and those above 0xF4, which would pass U+10FFFF. `least` is the smallest
  // code point that needs this length.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // Needs the lead byte and `extra` more: E2 82 at the end of the text leaves 2 bytes where extra
  // is 2, so it is refused before the loop reads past the end.
  if (text.size() - at <= extra) {
    return std::nullopt;
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto b = static_cast<uint8_t>(text[at + k]);
    if ((b & 0xC0) != 0x80) {
      return std::nullopt;
    }
    // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9.
    c = (c << 6) | (b & 0x3F);
  }
  // Refuses what the lead byte alone cannot rule out: E0 80 AF is an overlong 0x2F, ED A0 80 the
  // surrogate U+D800, and F4 90 80 80 would be U+110000.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return std::nullopt;
  }
  return Utf8Character{c, extra + 1};
}

std::string CodePointName(char32_t c) {
  char name[16];
  // Pads to four digits and grows when needed: U+00E9, U+1F600. Even eight digits fit in the 16
  // bytes with the prefix and the closing zero.
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// For the euro sign this gives "€" (U+20AC), quotes included. A position at or past the end gets
// the same answer as a malformed byte.
std::string DescribeCharacterAt(std::string_view text, std::size_t at) {
  const std::optional<Utf8Character> c = Utf8CharacterAt(text, at);
  if (!c) {
    return "a byte that is not UTF-8";
  }
  // Built by appending: GCC 12 at -O3 misreads a chained operator+ as an overlapping copy.
  std::string described;
  described.append(1, '"')
      .append(text.substr(at, c->Length))
      .append("\" (")
      .append(CodePointName(c->CodePoint))
      .append(1, ')');
  return described;
}

// Changes ASCII and the Latin-1 capitals, leaving other characters as they are. Only single bytes
// are rewritten in place, so the length and all byte offsets stay the same: C3 89 (É) becomes C3
// A9 (é).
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
      // Steps over the second byte too, as it has been dealt with together with its lead.
      ++i;
    }
  }
  return lower;
}

namespace {

bool IsContinuation(char ch) {
  return (static_cast<uint8_t>(ch) & 0xC0) == 0x80;
}

}  // namespace

// Finds the end by skipping continuation bytes, without checking validity. The result is at least
// at + 1, so loops over malformed text still move on; `at` itself should lie inside the text.
std::size_t Utf8CharacterEnd(std::string_view text, std::size_t at) {
  std::size_t next = at + 1;
  while (next < text.size() && IsContinuation(text[next])) {
    ++next;
  }
  return next;
}

// Gives the byte offset behind the first n characters, or the text's size when it has fewer: for
// "né!" and n = 2 it is 3.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < n && at < text.size(); ++k) {
    at = Utf8CharacterEnd(text, at);
  }
  return at;
}

std::size_t Utf8Length(std::string_view utf8) {
  std::size_t count = 0;
  for (const char ch : utf8) {
    // Counts the bytes that begin a character, so "né" with its three bytes has length 2.
    count += !IsContinuation(ch);
  }
  return count;
}

// The counterpart of LowerCaseLatin, again keeping the byte length. ÿ (C3 BF) stays small because
// its capital, U+0178, has a different lead byte.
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

std::span<const std::string_view> TextEncodings() {
  return kNames;
}

// The view returned points to the static tables, not into `name`, so it stays valid after the
// argument is gone.
std::optional<std::string_view> ListedEncoding(std::string_view name) {
  const std::string folded = Folded(name);
  for (const std::string_view listed : kNames) {
    // Both sides are folded, so "ISO_8859-1" and "iso88591" both find ISO-8859-1.
    if (Folded(listed) == folded) {
      return listed;
    }
  }
  for (const auto& [alias, listed] : kAliases) {
    // Only the asked name is folded here, so an alias must be entered in lower case without "-" or
    // "_" or it can never match.
    if (alias == folded) {
      return listed;
    }
  }
  return std::nullopt;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (!DecodeUtf8(bytes, i)) {
      return false;
    }
  }
  return true;
}

TextDecoder::TextDecoder(std::string_view encoding) {
  // An unknown name is treated as windows-1252, as EncodeText does too, so reading and writing
  // agree.
  const auto listed = ListedEncoding(encoding).value_or("windows-1252");
  if (listed == kUtf8) {
    kind_ = Kind::Utf8;
  } else if (listed != "windows-1252") {
    const iconv_t cd = iconv_open("UTF-8", IconvNameOf(listed));
    if (cd != kNoConversion) {
      // The kind is changed only once iconv_open has succeeded, so Decode does not take the iconv
      // path without a descriptor.
      kind_ = Kind::Iconv;
      iconv_ = cd;
    }
  }
}

TextDecoder::~TextDecoder() {
  if (iconv_ != nullptr) {
    iconv_close(static_cast<iconv_t>(iconv_));
  }
}

const std::string* KeptBytes::Find(std::string_view utf8, std::string_view encoding) const {
  if (encoding != Encoding) {
    return nullptr;
  }
  const auto found = Texts.find(utf8);
  return found == Texts.end() ? nullptr : &found->second;
}

std::string TextDecoder::Decode(std::string_view bytes, KeptBytes* keep) {
  return Decode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), keep);
}

std::string TextDecoder::Decode(std::span<const uint8_t> bytes, KeptBytes* keep) {
  const std::size_t before = undefined_;
  std::string text = DecodeBytes(bytes);
  if (keep != nullptr && undefined_ > before) {
    keep->Texts[text].assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return text;
}

std::string TextDecoder::DecodeBytes(std::span<const uint8_t> bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  if (kind_ == Kind::Cp1252) {
    return Cp1252ToUtf8(bytes);
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string out;
  if (kind_ == Kind::Utf8) {
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t start = i;
      if (DecodeUtf8(text, i)) {
        out.append(text.substr(start, i - start));
      } else {
        out.append(kReplacement);
        ++undefined_;
        i = start + 1;
      }
    }
    return out;
  }
  const auto cd = static_cast<iconv_t>(iconv_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  // Every input byte gives at most four bytes of UTF-8 (U+FFFD takes three).
  std::string buffer(text.size() * 4 + 4, '\0');
  char* outAt = buffer.data();
  std::size_t outLeft = buffer.size();
  // A converter may hold a character back until it knows that no combining mark follows
  // (windows-1258 composes a letter and its tone mark): flushing writes it out.
  const auto flush = [&] { iconv(cd, nullptr, nullptr, &outAt, &outLeft); };
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1)) {
      break;
    }
    if (errno == E2BIG) {
      break;  // cannot happen with the room given; stop rather than loop
    }
    flush();
    if (outLeft < kReplacement.size()) {
      break;
    }
    // An undefined or cut-short sequence: one byte is replaced and the reading goes on.
    for (const char ch : kReplacement) {
      *outAt++ = ch;
    }
    outLeft -= kReplacement.size();
    ++undefined_;
    ++in;
    --inLeft;
  }
  flush();
  buffer.resize(buffer.size() - outLeft);
  return buffer;
}

std::string DecodeText(std::span<const uint8_t> bytes, std::string_view encoding) {
  return TextDecoder(encoding).Decode(bytes);
}

namespace {

// Where the text read back from its bytes first differs from the text: the character of the
// text there and what was read in its place.
std::string DescribeChange(std::string_view utf8, std::string_view back, std::string_view listed) {
  std::size_t at = 0;
  while (at < utf8.size() && at < back.size()) {
    const std::size_t end = Utf8CharacterEnd(utf8, at);
    if (utf8.substr(at, end - at) != back.substr(at, end - at)) {
      break;
    }
    at = end;
  }
  if (at >= utf8.size()) {
    // The text read back holds more than the text: its last character took something with it.
    at = utf8.empty() ? 0 : Utf8PrefixBytes(utf8, Utf8Length(utf8) - 1);
    return DescribeCharacterAt(utf8, at) + ", which " + std::string(listed) +
           " does not read back as it is";
  }
  std::string described = DescribeCharacterAt(utf8, at);
  described.append(", which ").append(listed);
  if (at < back.size()) {
    described.append(" reads back as ").append(DescribeCharacterAt(back, at));
  } else {
    described.append(" does not read back");
  }
  return described;
}

}  // namespace

EncodedBytes EncodeText(std::string_view utf8, std::string_view encoding, const KeptBytes* kept) {
  EncodedBytes encoded;
  for (std::size_t i = 0; i < utf8.size();) {
    if (!DecodeUtf8(utf8, i)) {
      encoded.Unstorable = "a byte that is not UTF-8";
      return encoded;
    }
  }
  const auto listed = ListedEncoding(encoding).value_or("windows-1252");
  // UTF-8 holds U+FFFD itself, and a UTF-8 file's texts stay well-formed.
  if (kept != nullptr && listed != kUtf8) {
    if (const std::string* bytes = kept->Find(utf8, listed)) {
      encoded.Bytes = *bytes;
      return encoded;
    }
  }
  if (listed == kUtf8) {
    encoded.Bytes = std::string(utf8);
    return encoded;
  }
  if (listed == "windows-1252") {
    encoded.Bytes = Utf8ToCp1252(utf8);
    for (std::size_t i = 0; !encoded.Bytes && i < utf8.size();) {
      const std::size_t start = i;
      DecodeUtf8(utf8, i);
      if (!Utf8ToCp1252(utf8.substr(start, i - start))) {
        encoded.Unstorable = DescribeCharacterAt(utf8, start);
        break;
      }
    }
    return encoded;
  }
  const iconv_t cd = iconv_open(IconvNameOf(listed), "UTF-8");
  if (cd == kNoConversion) {
    encoded.Unstorable = DescribeCharacterAt(utf8, 0);
    return encoded;
  }
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  // No listed encoding takes more than four bytes for a character, nor more than UTF-8 does for
  // it but for the three-byte sequences of the East Asian sets (two bytes) and ASCII (one).
  std::string buffer(utf8.size() * 2 + 8, '\0');
  char* outAt = buffer.data();
  std::size_t outLeft = buffer.size();
  const bool done = iconv(cd, &in, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &outAt, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (done && inLeft == 0) {
    buffer.resize(buffer.size() - outLeft);
    // What passes is what the encoding's own decoder reads back as the same text.
    const std::string back = TextDecoder(listed).Decode(std::string_view(buffer));
    if (back == utf8) {
      encoded.Bytes = std::move(buffer);
    } else {
      encoded.Unstorable = DescribeChange(utf8, back, listed);
    }
  } else {
    encoded.Unstorable = DescribeCharacterAt(utf8, static_cast<std::size_t>(in - utf8.data()));
  }
  return encoded;
}

}  // namespace cantorelle
