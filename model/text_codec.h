#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cantorelle {

// Texts in song files are 8-bit: windows-1252, with its five undefined bytes (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) kept as the C1 controls of the same value, so that every byte reads and writes back
// unchanged. Inside the program texts are UTF-8.
std::string Cp1252ToUtf8(std::span<const uint8_t> bytes);

// nullopt when the text is not valid UTF-8 or holds a character that windows-1252 cannot hold.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// A file path in upper case, as the readers' messages show it: the letters a-z and the Latin-1
// letters U+00E0..U+00FE (but U+00F7) of a UTF-8 path; every other byte as it is.
std::string UpperCasePath(std::string_view path);

// The same text with the letters A-Z and the Latin-1 capitals U+00C0..U+00DE (but U+00D7) of a
// UTF-8 text in lower case; every other byte as it is, so that the length stays the same.
std::string LowerCaseLatin(std::string_view text);

// Counting the characters of a text already known to be UTF-8 (a dialog's, a lyric's): each
// character is its first byte and the continuation bytes (10xxxxxx) behind it.
// Appends the code point (at most U+10FFFF) to a UTF-8 text.
void AppendUtf8(std::string& out, char32_t c);

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);
// The offset behind the character that begins at text[at] (at < size).
std::size_t Utf8CharacterEnd(std::string_view text, std::size_t at);
// The byte length of the first n characters (all of the text when it has fewer).
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t n);

// The text encodings a song's texts may be read and written in, by their usual names: the
// windows code pages, the ISO 8859 sets, KOI8-R, the East Asian multi-byte sets, TIS-620 and
// UTF-8 (windows-1258, Vietnamese, too). windows-1252 reads and writes as Cp1252ToUtf8 and
// Utf8ToCp1252 do; the others go through iconv.
std::span<const std::string_view> TextEncodings();

// The listed name of an encoding, matched ignoring case, "-" and "_" ("cp1251" and "CP-1251"
// are windows-1251, "sjis" Shift_JIS, "latin1" ISO-8859-1); nullopt for an encoding not listed.
std::optional<std::string_view> ListedEncoding(std::string_view name);

// The one UTF-8 rule of the program: a character is well-formed UTF-8 when it is in its
// shortest form, no surrogate (U+D800..U+DFFF) and at most U+10FFFF. Every reader, writer,
// dialog, JSON output and the lyric box decide by it; a lead byte 0xC0, 0xC1 or 0xF5..0xFF
// begins no character.
struct Utf8Character {
  char32_t CodePoint = 0;
  std::size_t Length = 0;  // its bytes, 1 to 4
};

// The well-formed character that begins at text[at]; nullopt when none begins there (also at
// or past the end of the text).
std::optional<Utf8Character> Utf8CharacterAt(std::string_view text, std::size_t at);

// True when the bytes are well-formed UTF-8, character by character.
bool IsValidUtf8(std::string_view bytes);

// "U+20AC": the usual name of a code point, at least four hexadecimal digits.
std::string CodePointName(char32_t c);

// "\"☃\" (U+2603)" for the character that begins at text[at]; "a byte that is not UTF-8"
// where none begins.
std::string DescribeCharacterAt(std::string_view text, std::size_t at);

// Reads the texts of one encoding (a listed name) into UTF-8. Total: a byte sequence that the
// encoding does not define becomes U+FFFD, one for each byte skipped. Shift_JIS is read as
// Windows reads it (code page 932), where 0x5C is "\" and 0x7E is "~": glibc's SHIFT_JIS would
// read them as a yen sign and an overline, and the files come from Windows tools. Reusing one
// decoder for many texts saves setting up the conversion for each.
// The bytes of the texts read from a file that held bytes their encoding does not define (each
// read as U+FFFD), by the text as read: a save in the same encoding writes such a text's own
// bytes back, so that the replacement characters the user never typed cost nothing.
struct KeptBytes {
  std::string Encoding;  // the listed encoding the bytes are in
  std::map<std::string, std::string, std::less<>> Texts;

  // The bytes kept for the text, when it is to be written in the kept encoding.
  const std::string* Find(std::string_view utf8, std::string_view encoding) const;
};

class TextDecoder {
 public:
  explicit TextDecoder(std::string_view encoding);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // keep, when given, receives the bytes of a text that held undefined bytes.
  std::string Decode(std::span<const uint8_t> bytes, KeptBytes* keep = nullptr);
  std::string Decode(std::string_view bytes, KeptBytes* keep = nullptr);

  // The bytes replaced by U+FFFD in every text decoded so far.
  std::size_t Undefined() const { return undefined_; }

 private:
  std::string DecodeBytes(std::span<const uint8_t> bytes);

  enum class Kind : uint8_t { Cp1252, Utf8, Iconv };
  Kind kind_ = Kind::Cp1252;
  void* iconv_ = nullptr;  // iconv_t to UTF-8
  std::size_t undefined_ = 0;
};

std::string DecodeText(std::span<const uint8_t> bytes, std::string_view encoding);

// A UTF-8 text in one encoding's bytes, or, when the encoding cannot hold it, a description of
// its first character that it cannot hold, as "☃" (U+2603) (or "a byte that is not UTF-8").
// A text is held only when the encoding's own decoder reads its bytes back as the same text: a
// character that the conversion maps one way only (Shift_JIS writes "〜" U+301C as the bytes it
// reads as "～" U+FF5E) is described with what it would read back as. A text that kept (when
// given) holds for the encoding is its kept bytes, but in UTF-8, which holds U+FFFD itself.
struct EncodedBytes {
  std::optional<std::string> Bytes;
  std::string Unstorable;
};
EncodedBytes EncodeText(std::string_view utf8, std::string_view encoding,
                        const KeptBytes* kept = nullptr);

}  // namespace cantorelle
