#pragma once

#include <cstdint>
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

// Whether the text is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsUtf8(std::string_view text);

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);

}  // namespace cantorelle
