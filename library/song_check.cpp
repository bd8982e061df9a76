#include "library/song_check.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "lyrics/melody_track.h"
#include "model/text_codec.h"
#include "platform/file_store.h"
#include "songimport/song_import.h"

namespace cantorelle::library {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The characters of a decoded text that stand for bytes its encoding leaves undefined: U+FFFD,
// and the C1 controls by which windows-1252 keeps its five undefined bytes.
int64_t UndefinedCharacters(std::string_view utf8) {
  int64_t count = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto c = Utf8CharacterAt(utf8, at);
    if (!c) {
      ++count;
      ++at;
      continue;
    }
    if (c->CodePoint == 0xFFFD || (c->CodePoint >= 0x80 && c->CodePoint <= 0x9F)) {
      ++count;
    }
    at += c->Length;
  }
  return count;
}

int64_t Occurrences(std::string_view text, std::string_view what) {
  int64_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

// The bytes of the song's texts that its encoding does not define. The raw texts are decoded
// again here, whatever the import keeps in their place.
int64_t UndefinedBytes(const songimport::ImportedSong& song) {
  TextDecoder decoder(song.Encoding);
  const bool utf8 = song.Encoding == "UTF-8";
  int64_t count = 0;
  const auto add = [&](const std::string& raw) {
    const int64_t undefined = UndefinedCharacters(decoder.Decode(raw));
    // A UTF-8 text may hold U+FFFD itself.
    count += std::max<int64_t>(0, undefined - (utf8 ? Occurrences(raw, kReplacement) : 0));
  };
  for (const songimport::RawStep& step : song.Texts.Steps) {
    for (const songimport::RawSyllable& syllable : step.Syllables) {
      add(syllable.Bytes);
    }
  }
  for (const std::string& line : song.Texts.SongInfo) {
    add(line);
  }
  for (const std::string& line : song.Texts.FileInfo) {
    add(line);
  }
  return count;
}

int64_t EmptySyllables(const songimport::ImportedTexts& texts) {
  int64_t count = 0;
  for (const songimport::RawStep& step : texts.Steps) {
    for (const songimport::RawSyllable& syllable : step.Syllables) {
      if (syllable.Bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
        ++count;
      }
    }
  }
  return count;
}

// The notes alone, of every track that has any, with the division they are timed in.
uint64_t NotesHashOf(const Song& song) {
  std::vector<uint8_t> bytes;
  const auto put = [&bytes](uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
      bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
  };
  put(static_cast<uint32_t>(song.Division), 4);
  for (const TrackNotes& track : song.Tracks) {
    if (track.Notes.empty()) {
      continue;
    }
    put(track.Notes.size(), 4);
    for (const NoteEvent& note : track.Notes) {
      put(static_cast<uint32_t>(note.StartTick), 4);
      put(static_cast<uint32_t>(note.Duration), 4);
      put(note.Pitch, 1);
      put(note.Status & 0x0F, 1);
    }
  }
  return ContentHashOf(bytes);
}

struct LyricsShape {
  int64_t Syllables = 0;
  int64_t OnNotes = 0;
  int64_t LongParagraphs = 0;
  int LongestParagraph = 0;
};

// The syllables on note starts of the melody the lyrics follow: the track whose note starts
// hold the most of them. The track the editor picks when a song opens goes by names and ranges,
// and an arrangement's "Solo" or "Lead Guitar" carries the tune as often as a track named so;
// a library check asks whether the lyrics sit on a tune at all.
int64_t SyllablesOnMelody(const Song& song, const std::vector<int32_t>& syllableSteps) {
  int64_t best = 0;
  for (int32_t track = 1; track <= song.TrackCount; ++track) {
    const std::vector<int32_t> starts = MelodySteps(song, track);
    int64_t on = 0;
    for (const int32_t step : syllableSteps) {
      on += std::binary_search(starts.begin(), starts.end(), step) ? 1 : 0;
    }
    best = std::max(best, on);
  }
  return best;
}

// Counts the syllables of the grid, those on the melody's note starts, and the paragraphs
// (begun by "\") longer than a screen, whose lines begin with "/".
LyricsShape ShapeOf(const Song& song) {
  LyricsShape shape;
  std::vector<int32_t> syllableSteps;
  int lines = 0;
  const auto endParagraph = [&] {
    if (lines > kParagraphLinesShown) {
      ++shape.LongParagraphs;
      shape.LongestParagraph = std::max(shape.LongestParagraph, lines);
    }
  };
  for (std::size_t step = 0; step < song.Lyrics.Text.size(); ++step) {
    const std::string& text = song.Lyrics.Text[step];
    if (text.empty()) {
      continue;
    }
    ++shape.Syllables;
    syllableSteps.push_back(static_cast<int32_t>(step));
    if (text.front() == '\\') {
      endParagraph();
      lines = 1;
    } else if (text.front() == '/' || lines == 0) {
      ++lines;
    }
  }
  endParagraph();
  shape.OnNotes = SyllablesOnMelody(song, syllableSteps);
  return shape;
}

std::string Count(int64_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void CheckLyrics(const songimport::ImportedSong& imported, SongCheck& check) {
  const Song& song = imported.Loaded;
  const LyricsShape shape = ShapeOf(song);
  check.Lyrics = shape.Syllables;
  if (shape.Syllables == 0) {
    const bool info = std::any_of(song.SongInfoLines.begin(), song.SongInfoLines.end(),
                                  [](const std::string& s) { return !s.empty(); }) ||
                      std::any_of(song.FileInfoLines.begin(), song.FileInfoLines.end(),
                                  [](const std::string& s) { return !s.empty(); });
    check.Problems.push_back(info ? Problem{kInfoOnly, "the texts hold information lines only"}
                                  : Problem{kNoLyrics, "the song has no lyrics"});
    return;
  }
  check.OnNotesShare = static_cast<double>(shape.OnNotes) / static_cast<double>(shape.Syllables);
  if (check.OnNotesShare < kOnNotesShareWanted) {
    check.Problems.push_back(
        {kOffNotes, std::to_string(shape.Syllables - shape.OnNotes) + " of " +
                        Count(shape.Syllables, "syllable", "syllables") +
                        " lie off the note starts of the melody (the track they follow "
                        "best)"});
  }
  if (shape.LongParagraphs > 0) {
    check.Problems.push_back(
        {kLongParagraph, Count(shape.LongParagraphs, "paragraph has", "paragraphs have") +
                             " more than four lines (the longest " +
                             std::to_string(shape.LongestParagraph) + ")"});
  }
}

}  // namespace

SongCheck CheckSong(const SongFile& file, std::span<const uint8_t> bytes) {
  SongCheck check;
  check.Path = file.Path;
  check.Size = file.Size;
  check.ModifiedNs = file.ModifiedNs;
  check.ContentHash = ContentHashOf(bytes);
  auto imported = songimport::ImportSong(bytes, file.Path);
  if (!imported) {
    check.Problems.push_back({kUnreadable, imported.Message().empty()
                                               ? std::string("the file cannot be read as a song")
                                               : imported.Message()});
    return check;
  }
  const Song& song = imported->Loaded;
  check.Readable = true;
  check.Encoding = imported->Encoding;
  check.Title = song.SongInfoLines[0];
  check.Artist = song.SongInfoLines[1];
  check.Tracks = song.TrackCount;
  for (const TrackNotes& track : song.Tracks) {
    check.Notes += static_cast<int64_t>(track.Notes.size());
  }
  check.NotesHash = NotesHashOf(song);
  for (const std::string& repair : imported->Repairs) {
    check.Problems.push_back({kRepaired, repair});
  }
  if (const int64_t undefined = UndefinedBytes(imported.Value()); undefined > 0) {
    check.Problems.push_back(
        {kUndefinedBytes,
         Count(undefined, "byte", "bytes") + " of the texts are not defined in " + check.Encoding});
  }
  CheckLyrics(imported.Value(), check);
  if (const int64_t empty = EmptySyllables(imported->Texts); empty > 0) {
    check.Problems.push_back(
        {kEmptySyllables, Count(empty, "lyric event holds", "lyric events hold") + " no text"});
  }
  return check;
}

bool HasProblem(const SongCheck& check, const std::string& code) {
  return std::any_of(check.Problems.begin(), check.Problems.end(),
                     [&code](const Problem& p) { return p.Code == code; });
}

void MarkDuplicates(std::vector<SongCheck>& checks) {
  std::unordered_map<uint64_t, std::size_t> firstByContent;
  std::unordered_map<uint64_t, std::size_t> firstByNotes;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    SongCheck& check = checks[i];
    std::erase_if(check.Problems,
                  [](const Problem& p) { return p.Code == kDuplicate || p.Code == kSameSong; });
    const auto [content, newContent] = firstByContent.try_emplace(check.ContentHash, i);
    if (!newContent && checks[content->second].Size == check.Size) {
      check.Problems.push_back({kDuplicate, "the same bytes as " + checks[content->second].Path});
      continue;
    }
    if (!check.Readable || check.Notes == 0) {
      continue;
    }
    const auto [notes, newNotes] = firstByNotes.try_emplace(check.NotesHash, i);
    if (!newNotes) {
      check.Problems.push_back({kSameSong, "the same notes as " + checks[notes->second].Path});
    }
  }
}

}  // namespace cantorelle::library
