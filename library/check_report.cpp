/*
 * Turns the results of a library check into one string, either a JSON object or a CSV table. Both
 * writers walk run.Checks in the order given and share the helpers for the hash and the share, so
 * a file shows the same values in either form. Texts pass through JsonString or CsvField, while
 * numbers and the hash go in as they are. The JSON ends with the counts of Summarize and the
 * failure messages, which the CSV leaves out.
 */
#include "library/check_report.h"

#include <cstdio>

#include "model/text_codec.h"

namespace cantorelle::library {
namespace {

// A JSON string; bytes that are not UTF-8 (a path on a disk of another code page) become U+FFFD,
// so that the report stays well-formed.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto c = Utf8CharacterAt(text, at);
    if (!c) {
      // Only one byte is passed over, so that decoding starts again at the very next one and a
      // good character after a bad byte is kept.
      out += "\xEF\xBF\xBD";
      ++at;
      continue;
    }
    const char32_t cp = c->CodePoint;
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(cp));
      out += escaped;
    } else {
      out.append(text, at, c->Length);
    }
    at += c->Length;
  }
  return out + "\"";
}

// Rounds to three decimals: 0.7996 is written as 0.800, so a file just below the wanted share can
// show that share and still have the problem.
std::string Share(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", share);
  return text;
}

std::string FileJson(const SongCheck& c) {
  std::string out =
      "{\"path\":" + JsonString(c.Path) + ",\"size\":" + std::to_string(c.Size) + ",\"hash\":\"" +
      HashText(c.ContentHash) + "\",\"readable\":" + (c.Readable ? "true" : "false") +
      ",\"title\":" + JsonString(c.Title) + ",\"artist\":" + JsonString(c.Artist) +
      ",\"tracks\":" + std::to_string(c.Tracks) + ",\"notes\":" + std::to_string(c.Notes) +
      ",\"lyrics\":" + std::to_string(c.Lyrics) + ",\"on_notes\":" + Share(c.OnNotesShare) +
      ",\"encoding\":" + JsonString(c.Encoding) + ",\"problems\":[";
  for (std::size_t i = 0; i < c.Problems.size(); ++i) {
    out += (i ? "," : "") + std::string("{\"code\":") + JsonString(c.Problems[i].Code) +
           ",\"message\":" + JsonString(c.Problems[i].Message) + "}";
  }
  return out + "]}";
}

std::string CsvField(const std::string& text) {
  // A field without a comma, quote or line break goes in bare. Otherwise it is quoted and its own
  // quotes are doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    return text;
  }
  std::string out = "\"";
  for (const char ch : text) {
    out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  }
  return out + "\"";
}

}  // namespace

std::string HashText(uint64_t hash) {
  // Sixteen digits and the closing zero. Leading zeros are kept, so 255 gives 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string CheckReportJson(const CheckRun& run) {
  std::string out = "{\"files\":[";
  for (std::size_t i = 0; i < run.Checks.size(); ++i) {
    out += (i ? ",\n" : "\n") + FileJson(run.Checks[i]);
  }
  const CheckSummary s = Summarize(run);
  out += "\n],\"summary\":{\"songs\":" + std::to_string(s.Songs) +
         ",\"with_lyrics\":" + std::to_string(s.WithLyrics) +
         ",\"unreadable\":" + std::to_string(s.Unreadable) +
         ",\"duplicates\":" + std::to_string(s.Duplicates) +
         ",\"with_problems\":" + std::to_string(s.WithProblems) +
         ",\"from_cache\":" + std::to_string(s.FromCache) + ",\"failures\":[";
  for (std::size_t i = 0; i < run.Found.Failures.size(); ++i) {
    out += (i ? "," : "") + JsonString(run.Found.Failures[i]);
  }
  return out + "]}}\n";
}

std::string CheckReportCsv(const CheckRun& run) {
  std::string out =
      "path,size,hash,readable,title,artist,tracks,notes,lyrics,on_notes,encoding,problems\r\n";
  for (const SongCheck& c : run.Checks) {
    std::string problems;
    for (const Problem& p : c.Problems) {
      // The problems are joined before CsvField sees them, so that a comma in any message puts the
      // one whole field in quotes.
      problems += (problems.empty() ? "" : " | ") + p.Code + ": " + p.Message;
    }
    out += CsvField(c.Path) + "," + std::to_string(c.Size) + "," + HashText(c.ContentHash) + "," +
           (c.Readable ? "yes" : "no") + "," + CsvField(c.Title) + "," + CsvField(c.Artist) + "," +
           std::to_string(c.Tracks) + "," + std::to_string(c.Notes) + "," +
           std::to_string(c.Lyrics) + "," + Share(c.OnNotesShare) + "," + CsvField(c.Encoding) +
           "," + CsvField(problems) + "\r\n";
  }
  return out;
}

}  // namespace cantorelle::library
