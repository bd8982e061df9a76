// Loads any bytes as a .MID and as a .KAR file and runs a script of edits, undos, redos and
// saves, taken from the same bytes, on the document. Each position of the history must give
// back exactly the song it had when it was reached, and an unmodified document must hold the
// song of its last load or save.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "edit/song_document.h"
#include "edit/song_load.h"

namespace {

using namespace cantorelle;

// A grid this long is far beyond any song; the fuzzer would only spend its memory on it.
constexpr int32_t kLongestSong = 1 << 16;

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// What the edits change: the song's texts.
struct Texts {
  std::vector<std::string> Lyrics;
  std::array<std::string, 2> FileInfo;
  std::array<std::string, 3> SongInfo;
  bool operator==(const Texts&) const = default;
};

Texts TextsOf(const Song& song) {
  return Texts{song.Lyrics.Text, song.FileInfoLines, song.SongInfoLines};
}

std::string Syllable(uint8_t b) {
  return b % 5 == 0 ? std::string() : std::string(1 + b % 3, static_cast<char>('a' + b % 26));
}

Edit EditFrom(std::span<const uint8_t> op, int32_t steps) {
  const auto step = [&](uint8_t b) { return static_cast<int32_t>(b % (steps + 1)) - (b == 255); };
  switch (op[0] % 6) {
    case 0:
      return SetLyric{step(op[1]), Syllable(op[2])};
    case 1:
      return ClearLyric{step(op[1])};
    case 2:
      return SetFileInfo{{Syllable(op[1]), Syllable(op[2])}, op[2] % 3};
    case 3:
      return SetSongInfo{{Syllable(op[1]), "", Syllable(op[2])}, op[1] % 3};
    default: {
      SetLyrics bulk{"Import Lyrics", {}};
      for (int i = 0; i < 1 + op[1] % 8; ++i) {
        bulk.Changes.push_back({step(static_cast<uint8_t>(op[2] + i * 7)), Syllable(op[1] + i)});
      }
      return bulk;
    }
  }
}

void RunScript(SongDocument& document, std::span<const uint8_t> script) {
  const auto steps = static_cast<int32_t>(document.CurrentSong().Lyrics.Text.size()) - 1;
  Texts saved = TextsOf(document.CurrentSong());
  // The texts at each position of the history.
  std::vector<Texts> positions{saved};
  for (std::size_t i = 0; i + 3 <= script.size(); i += 3) {
    const std::span<const uint8_t> op = script.subspan(i, 3);
    switch (op[0] % 10) {
      case 6:
        document.Undo();
        break;
      case 7:
        document.Redo();
        break;
      case 8:
        document.MarkSaved("saved.kar");
        saved = TextsOf(document.CurrentSong());
        break;
      case 9:
        document.BreakMerge();
        break;
      default: {
        const Texts before = TextsOf(document.CurrentSong());
        const auto applied = document.Apply(EditFrom(op, steps));
        if (!applied) {
          Check(applied.Kind() == ErrorKind::Input);
          Check(TextsOf(document.CurrentSong()) == before);
          break;
        }
        positions.resize(document.History().Count() + 1);
        positions[document.History().Index()] = TextsOf(document.CurrentSong());
        break;
      }
    }
    Check(positions.size() == document.History().Count() + 1);
    Check(TextsOf(document.CurrentSong()) == positions[document.History().Index()]);
    Check(document.IsModified() || TextsOf(document.CurrentSong()) == saved);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::span<const uint8_t> script = bytes.last(std::min<std::size_t>(size, 96));
  for (const bool kar : {false, true}) {
    auto song = ReadSong(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                         LoadRequest{kar ? "fuzz.kar" : "fuzz.mid", kar, 0});
    if (!song) {
      Check(!song.Error().Messages.empty());
      Check(song.Error().Messages.back().Kind == ErrorKind::Load);
      continue;
    }
    if (song->Length > kLongestSong) {
      continue;
    }
    SongDocument document;
    document.Open(std::move(song.Value()));
    RunScript(document, script);
  }
  return 0;
}
