#include "cli/lyrics_tsv.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "lyrics/lyrics_text.h"
#include "model/text_codec.h"

namespace cantorelle {
namespace {

// The longest lyric a text event with its one-byte length can hold.

// The step of a field of decimal digits; a number too large for 64 bits reads as the largest.
std::optional<int64_t> ParseStep(std::string_view field) {
  if (field.empty()) {
    return std::nullopt;
  }
  for (const char c : field) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  int64_t step = 0;
  const auto parsed = std::from_chars(field.data(), field.data() + field.size(), step);
  if (parsed.ec == std::errc::result_out_of_range) {
    return INT64_MAX;
  }
  return step;
}

std::string Where(std::size_t lineNumber) {
  return "line " + std::to_string(lineNumber);
}

// The check of one line: the lyric, or the message for its failure.
Result<LyricLine> ParseLine(std::string_view line, std::size_t lineNumber, int32_t length,
                            std::string_view encoding) {
  using R = Result<LyricLine>;
  const auto tab = line.find('\t');
  if (tab == std::string_view::npos) {
    return R::Failure(Where(lineNumber) + ": no tab between the step and the text");
  }
  const std::string_view field = line.substr(0, tab);
  const auto step = ParseStep(field);
  if (!step) {
    return R::Failure(Where(lineNumber) + ": the step \"" + std::string(field) +
                      "\" is not a decimal number");
  }
  const std::string at = Where(lineNumber) + " (step " + std::string(field) + ")";
  if (*step > length) {
    return R::Failure(at + ": the step lies outside the song's steps 0 to " +
                      std::to_string(length));
  }
  LyricLine lyric{static_cast<int32_t>(*step), std::string(line.substr(tab + 1))};
  if (const std::string reason = UnstorableLyricReason(lyric.Text); !reason.empty()) {
    return R::Failure(at + ": " + reason);
  }
  const bool encoded = EncodeText(lyric.Text, encoding).Bytes.has_value();
  if (!encoded) {
    return R::Failure(at + ": the text is not valid UTF-8 or holds a character that " +
                      std::string(encoding) + " cannot hold");
  }
  return lyric;
}

}  // namespace

Result<std::vector<LyricLine>> ParseLyricsTsv(std::string_view content, int32_t length,
                                              std::string_view encoding) {
  using R = Result<std::vector<LyricLine>>;
  // A UTF-8 byte-order mark, as some editors write, opens the file without being part of it.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (content.starts_with(kByteOrderMark)) {
    content.remove_prefix(kByteOrderMark.size());
  }
  std::vector<LyricLine> lyrics;
  // The line that gave each step its lyric: a second line for a step is refused.
  std::unordered_map<int32_t, std::size_t> lineOfStep;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < content.size()) {
    ++lineNumber;
    auto end = content.find('\n', start);
    if (end == std::string_view::npos) {
      end = content.size();
    }
    std::string_view line = content.substr(start, end - start);
    start = end + 1;
    // A line may end in CR LF: the carriage return belongs to the line break, not to the lyric.
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.empty()) {
      continue;
    }
    auto lyric = ParseLine(line, lineNumber, length, encoding);
    if (!lyric) {
      return R::Failure(lyric.Message());
    }
    const auto [earlier, first] = lineOfStep.try_emplace(lyric->Step, lineNumber);
    if (!first) {
      return R::Failure(Where(lineNumber) + " (step " + std::to_string(lyric->Step) +
                        "): the step already has its lyric on " + Where(earlier->second));
    }
    lyrics.push_back(std::move(lyric.Value()));
  }
  return lyrics;
}

}  // namespace cantorelle
