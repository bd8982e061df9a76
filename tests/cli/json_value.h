#pragma once

// A small strict JSON reader for checking the tool's output: it rejects anything that is not a
// single valid JSON value (trailing bytes, raw control characters in strings, bad escapes,
// invalid UTF-8).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cantorelle::testing {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind Type = Kind::Null;
  bool Bool = false;
  double Number = 0;
  std::string String;
  std::vector<JsonValue> Array;
  std::map<std::string, JsonValue> Object;
  std::vector<std::string> Keys;  // object keys in their order of appearance

  bool Has(const std::string& key) const { return Object.count(key) != 0; }
  const JsonValue& operator[](const std::string& key) const { return Object.at(key); }
  const JsonValue& operator[](std::size_t i) const { return Array.at(i); }
  int64_t Int() const { return static_cast<int64_t>(Number); }
};

// The value of text, or nullopt when text is not exactly one valid JSON value.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace cantorelle::testing
