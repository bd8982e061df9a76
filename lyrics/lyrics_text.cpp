/*
 * Pasted lyrics become a list of items by being cut into lines, words and syllables, and the first
 * fault ends the parse with a message. Lines and words are views into the caller's text; the
 * syllables are the first copies. A word other than "_" is checked whole against the file's
 * encoding, then each of its syllables is checked bare and again with its mark. The break still
 * pending carries over from line to line and decides the mark of the next line's first syllable.
 */
#include "lyrics/lyrics_text.h"

#include <array>
#include <optional>

#include "model/text_codec.h"

namespace cantorelle {
namespace {

bool HoldsInCp1252(std::string_view character) {
  return Utf8ToCp1252(character).has_value();
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

// The lines of the text: "\n", "\r\n" and "\r" each end one.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(begin, i - begin));
      // "\r\n" has to count as one end: taken as two, it would put a blank line after each line
      // and turn line breaks into paragraphs.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      begin = i + 1;
    }
  }
  // The rest after the last break is a line too, even when empty, so an empty text gives one empty
  // line.
  lines.push_back(text.substr(begin));
  return lines;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) {
      ++i;
    }
    const std::size_t begin = i;
    while (i < line.size() && !IsSpace(line[i])) {
      ++i;
    }
    // Trailing spaces leave begin at the end of the line, where there is no word to add.
    if (i > begin) {
      words.push_back(line.substr(begin, i - begin));
    }
  }
  return words;
}

// The syllables of one word: "-" separates and goes, "--" leaves a "-" on the syllable before,
// "~" joins two words into one syllable with a space between them (a "~" with no letters on
// one side joins nothing and goes). Empty syllables (a word that begins or ends with "-", or
// "---") are left out.
std::vector<std::string> Syllables(std::string_view word) {
  std::vector<std::string> syllables;
  std::string current;
  const auto finish = [&] {
    if (!current.empty()) {
      syllables.push_back(std::move(current));
    }
    // A moved-from string has no guaranteed content, so it is cleared before the next syllable is
    // gathered.
    current.clear();
  };
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '~') {
      // In "a~~b" the first "~" sees another after it and goes, the second joins, giving "a b". A
      // "~" before "-" goes too, so no syllable ends in a space.
      const bool joins = !current.empty() && current.back() != ' ' && i + 1 < word.size() &&
                         word[i + 1] != '-' && word[i + 1] != '~';
      if (joins) {
        current += ' ';
      }
    } else if (word[i] != '-') {
      current += word[i];
    } else if (i + 1 < word.size() && word[i + 1] == '-') {
      // The hyphen is added before the syllable is finished, and the second "-" is skipped: "a--b"
      // gives "a-" and "b".
      current += '-';
      ++i;
      finish();
    } else {
      finish();
    }
  }
  finish();
  return syllables;
}

std::string Where(std::size_t line, std::string_view word) {
  return "Line " + std::to_string(line) + ", word \"" + std::string(word) + "\"";
}

// The first character of word that encoding cannot hold, as its UTF-8 bytes; empty when none.
std::string_view UnstorableCharacter(std::string_view word, const FileTextEncoding& encoding) {
  std::size_t i = 0;
  while (i < word.size()) {
    // Stepping by whole characters relies on the line having passed IsValidUtf8 first.
    const std::size_t next = Utf8CharacterEnd(word, i);
    const std::string_view character = word.substr(i, next - i);
    if (!encoding.CanHold(character)) {
      return character;
    }
    i = next;
  }
  return {};
}

std::optional<std::string> CheckWord(std::size_t line, std::string_view word,
                                     const FileTextEncoding& encoding) {
  const std::string_view bad = UnstorableCharacter(word, encoding);
  if (!bad.empty()) {
    return Where(line, word) + ": the character \"" + std::string(bad) +
           "\" cannot be stored in the file's " + std::string(encoding.Name) + " text.";
  }
  return std::nullopt;
}

// A syllable as the user wrote it, before the marks are added.
std::optional<std::string> CheckWritten(std::size_t line, std::string_view word,
                                        std::string_view syllable) {
  // This looks at the bare syllable because the parser itself puts "/" or "\" in front of a line's
  // first one. A mark or space in front would also hide a leading "@" from the next check.
  if (syllable.starts_with('/') || syllable.starts_with('\\')) {
    return Where(line, word) + ": a syllable beginning with \"" +
           std::string(syllable.substr(0, 1)) +
           "\" is read by karaoke players as a line or paragraph mark; the text's own line " +
           "breaks and blank lines make those.";
  }
  if (const std::string reason = UnstorableLyricReason(syllable); !reason.empty()) {
    return Where(line, word) + ": " + reason;
  }
  return std::nullopt;
}

// A syllable as it is stored, its marks added.
std::optional<std::string> CheckSyllable(std::size_t line, std::string_view word,
                                         std::string_view syllable) {
  static constexpr std::array<std::string_view, 3> kTags = {"@T", "@L", "@W"};
  for (const std::string_view tag : kTags) {
    if (syllable.find(tag) != std::string_view::npos) {
      return Where(line, word) + ": a syllable holding \"" + std::string(tag) +
             "\" is read back as a karaoke tag, not as a lyric.";
    }
  }
  return std::nullopt;
}

}  // namespace

std::string UnstorableLyricReason(std::string_view lyric) {
  if (lyric.starts_with('@')) {
    return "a syllable beginning with \"@\" is read by karaoke players as information, not "
           "as a lyric.";
  }
  return {};
}

FileTextEncoding Windows1252Text() {
  // The name is a string literal, so the view to it stays valid for as long as the program runs.
  return FileTextEncoding{"windows-1252", &HoldsInCp1252};
}

Result<LyricsText> ParseLyricsText(std::string_view text, const FileTextEncoding& encoding) {
  using R = Result<LyricsText>;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Left in, the three bytes would become part of the first word.
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  }
  LyricsText parsed;
  enum class Break { None, Line, Paragraph };
  Break pending = Break::None;  // the break before the next stored syllable
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::size_t lineNumber = index + 1;
    if (!IsValidUtf8(lines[index])) {
      return R::Failure("Line " + std::to_string(lineNumber) + " is not valid UTF-8 text.");
    }
    const std::vector<std::string_view> words = Words(lines[index]);
    if (words.empty()) {
      // Only a break after stored text grows into a paragraph: blank lines at the top leave
      // pending at None, and further blank lines change nothing.
      if (pending == Break::Line) {
        pending = Break::Paragraph;
      }
      continue;
    }
    bool lineStarted = false;  // a syllable of this line is stored
    for (const std::string_view word : words) {
      // A hold leaves lineStarted alone, so in "_ la" the syllable "la" still starts the line and
      // takes its mark.
      if (word == "_") {
        parsed.Items.emplace_back();
        parsed.Roles.push_back(ItemRole{.Hold = true});
        continue;
      }
      if (auto message = CheckWord(lineNumber, word, encoding)) {
        return R::Failure(std::move(*message));
      }
      bool firstOfWord = true;
      std::vector<std::string> syllables = Syllables(word);
      for (std::string& syllable : syllables) {
        if (auto message = CheckWritten(lineNumber, word, syllable)) {
          return R::Failure(std::move(*message));
        }
        ItemRole role;
        role.LineStart = !lineStarted;
        role.ParagraphStart = !lineStarted && pending == Break::Paragraph;
        std::string stored;
        // The second line "beau-ti day" is stored as "/beau", "ti" and " day": the break's mark
        // stands in for the space, and later syllables of a word get neither.
        if (!lineStarted) {
          stored = pending == Break::Paragraph ? "\\" : pending == Break::Line ? "/" : "";
        } else if (firstOfWord) {
          stored = " ";
        }
        stored += syllable;
        if (auto message = CheckSyllable(lineNumber, word, stored)) {
          return R::Failure(std::move(*message));
        }
        parsed.Items.push_back(std::move(stored));
        parsed.Roles.push_back(role);
        ++parsed.SyllableCount;
        lineStarted = true;
        firstOfWord = false;
      }
      // A word such as "-" gives no syllables; without this test the flag would land on an earlier
      // item, or on an empty list.
      if (!syllables.empty()) {
        parsed.Roles.back().WordEnd = true;
      }
    }
    if (lineStarted || pending != Break::None) {
      // A line of holds alone keeps a pending paragraph: in "la", a blank line, "_", "lo", the
      // last is stored as "\lo".
      pending = pending == Break::Paragraph && !lineStarted ? Break::Paragraph : Break::Line;
    }
  }
  return parsed;
}

}  // namespace cantorelle
