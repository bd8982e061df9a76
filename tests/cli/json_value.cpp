/*
 * Turns JSON text into a tree of JsonValue for the tests, and is strict so that a fault in the
 * tool's output fails a test instead of being read over. It is a recursive descent parser over one
 * shared position: each parse method starts at that position, moves it behind what it has read and
 * returns false at the first fault. A false goes straight up to the top, where the half-filled
 * value is dropped, so no method has to restore the position or clean up its output.
 */
#include "tests/cli/json_value.h"

#include <cmath>
#include <cstdlib>

namespace cantorelle::testing {
namespace {

// Serves for one document: the position only moves forward and is never reset.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Accepts exactly one value with optional white space around it; anything else behind it, such
  // as a second object, makes the whole text invalid.
  std::optional<JsonValue> ParseDocument() {
    JsonValue value;
    if (!ParseValue(value, 0)) {
      return std::nullopt;
    }
    SkipSpace();
    if (pos_ != text_.size()) {
      return std::nullopt;
    }
    return value;
  }

 private:
  // Limits the recursion, so that deeply nested input fails instead of exhausting the stack. The
  // outermost value has depth 0, so 65 arrays inside each other still parse and a 66th does not.
  static constexpr int kMaxDepth = 64;

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // Moves on only when the whole word matches. At the end of the text substr gives an empty view,
  // which equals none of the words asked for, so callers need no length check.
  bool Consume(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) {
      return false;
    }
    pos_ += word.size();
    return true;
  }

  // The first character decides the kind. Whatever is no other kind goes to ParseNumber, which
  // refuses it for want of digits; a stray "]" or "," ends up there too.
  bool ParseValue(JsonValue& out, int depth) {
    if (depth > kMaxDepth) {
      return false;
    }
    SkipSpace();
    if (pos_ >= text_.size()) {
      return false;
    }
    const char c = text_[pos_];
    if (c == '{') {
      return ParseObject(out, depth);
    }
    if (c == '[') {
      return ParseArray(out, depth);
    }
    if (c == '"') {
      out.Type = JsonValue::Kind::String;
      return ParseString(out.String);
    }
    if (Consume("true") || Consume("false")) {
      out.Type = JsonValue::Kind::Bool;
      // The position is already behind the word, so the fourth character from the end tells the
      // two apart: "t" in "true", but "a" in "false".
      out.Bool = text_[pos_ - 1] == 'e' && text_[pos_ - 4] == 't';
      return true;
    }
    if (Consume("null")) {
      out.Type = JsonValue::Kind::Null;
      return true;
    }
    return ParseNumber(out);
  }

  bool ParseObject(JsonValue& out, int depth) {
    out.Type = JsonValue::Kind::Object;
    ++pos_;
    SkipSpace();
    if (Consume("}")) {
      return true;
    }
    for (;;) {
      SkipSpace();
      std::string key;
      // A key is required here on each round, so a comma directly before the closing brace is
      // refused.
      if (pos_ >= text_.size() || text_[pos_] != '"' || !ParseString(key)) {
        return false;
      }
      SkipSpace();
      if (!Consume(":")) {
        return false;
      }
      JsonValue value;
      if (!ParseValue(value, depth + 1) || out.Object.count(key) != 0) {
        return false;  // duplicate keys are a fault of the writer
      }
      // Keys keeps the order of the text, next to Object, which serves the lookup by name.
      out.Keys.push_back(key);
      out.Object.emplace(key, std::move(value));
      SkipSpace();
      if (Consume("}")) {
        return true;
      }
      if (!Consume(",")) {
        return false;
      }
    }
  }

  bool ParseArray(JsonValue& out, int depth) {
    out.Type = JsonValue::Kind::Array;
    ++pos_;
    SkipSpace();
    if (Consume("]")) {
      return true;
    }
    for (;;) {
      JsonValue value;
      // After a comma another value must follow: in "[1,]" this call meets the "]" and fails.
      if (!ParseValue(value, depth + 1)) {
        return false;
      }
      out.Array.push_back(std::move(value));
      SkipSpace();
      if (Consume("]")) {
        return true;
      }
      if (!Consume(",")) {
        return false;
      }
    }
  }

  bool ParseNumber(JsonValue& out) {
    const std::size_t start = pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        ++pos_;
      }
      return pos_ - from;
    };
    Consume("-");
    const std::size_t intStart = pos_;
    const std::size_t intDigits = digits();
    // At least one digit, and no leading zero: "0" and "-0.5" pass, "01" and "-" do not.
    if (intDigits == 0 || (intDigits > 1 && text_[intStart] == '0')) {
      return false;
    }
    if (Consume(".") && digits() == 0) {
      return false;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (!Consume("+")) {
        Consume("-");
      }
      if (digits() == 0) {
        return false;
      }
    }
    out.Type = JsonValue::Kind::Number;
    // strtod needs a terminated string, which a view does not promise. Handing over only the
    // checked characters also keeps out forms that strtod would take but JSON does not have, such
    // as hexadecimal numbers or "inf".
    out.Number = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
    // A number too large for a double, such as 1e999, becomes infinity and is refused.
    return std::isfinite(out.Number);
  }

  // Writes a code point in one to four bytes. U+041F takes the second branch: 0xC0 | 0x10 gives
  // 0xD0 and 0x80 | 0x1F gives 0x9F. The caller has already ruled out surrogates.
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Needs exactly four digits, in either case; each one shifts the value by four bits, so "041F"
  // gives 0x41F.
  bool ParseHex4(uint32_t& value) {
    if (pos_ + 4 > text_.size()) {
      return false;
    }
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // Called with the position behind the backslash. The simple escapes return from the switch, and
  // only "u" goes on below it.
  bool ParseEscape(std::string& out) {
    if (pos_ >= text_.size()) {
      return false;
    }
    const char c = text_[pos_++];
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    uint32_t cp = 0;
    if (!ParseHex4(cp)) {
      return false;
    }
    // A code point above U+FFFF is written as two escapes, high half first, each carrying ten
    // bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high half without its
    // low half is refused, and so is a low half on its own.
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      uint32_t low = 0;
      if (!Consume("\\u") || !ParseHex4(low) || low < 0xDC00 || low > 0xDFFF) {
        return false;
      }
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return false;
    }
    AppendUtf8(out, cp);
    return true;
  }

  // Copies one UTF-8 sequence starting at pos_, checking it.
  bool CopyUtf8(std::string& out) {
    const auto lead = static_cast<uint8_t>(text_[pos_]);
    // The lead byte gives the length. 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could
    // only start overlong ones, and from 0xF5 on the result would exceed U+10FFFF.
    std::size_t n = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (n == 0 || pos_ + n > text_.size()) {
      return false;
    }
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three
    // and 0x07 for four.
    uint32_t cp = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
      const auto b = static_cast<uint8_t>(text_[pos_ + i]);
      if ((b & 0xC0) != 0x80) {
        return false;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point that needs each length, indexed by that length. It catches overlong
    // forms that the lead byte does not show: E0 80 80 decodes to 0, below 0x800.
    static constexpr uint32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLowest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    out.append(text_.substr(pos_, n));
    pos_ += n;
    return true;
  }

  // Appends to the string, so callers pass an empty one. Comparing single bytes with the quote and
  // the backslash works because CopyUtf8 always steps over a whole sequence.
  bool ParseString(std::string& out) {
    ++pos_;  // the opening quote
    while (pos_ < text_.size()) {
      const auto c = static_cast<uint8_t>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Control characters must be escaped in JSON, so a raw line break or tab inside a string is
      // a fault.
      if (c < 0x20) {
        return false;
      }
      if (c == '\\') {
        ++pos_;
        if (!ParseEscape(out)) {
          return false;
        }
      } else if (!CopyUtf8(out)) {
        return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  // Only a view, so the text has to outlive the parser.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// The strings in the result are copies, so the text may be a temporary, such as the output of a
// run that is gone after the call.
std::optional<JsonValue> ParseJson(std::string_view text) {
  return Parser(text).ParseDocument();
}

}  // namespace cantorelle::testing
