#pragma once

// A small song library built in the tests: sound songs in nested folders, a song without lyrics,
// a file that is no song, a song in windows-1251, an exact copy, the same notes with other texts,
// a MIDI file with another extension and a text file that is not a song.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/text_codec.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {

// A song with one note a quarter note (96 ticks) apart at each pitch, and, on a track of its own,
// the "@T" lines and then one syllable on each note.
inline Bytes LibrarySong(const std::vector<int>& pitches, const std::vector<std::string>& syllables,
                         const std::vector<std::string>& infoLines = {}) {
  Track notes;
  notes.MetaText(0, 0x03, "Melody");
  for (const int pitch : pitches) {
    notes.NoteOn(0, 0, pitch).NoteOff(96, 0, pitch);
  }
  Track lyrics;
  for (const std::string& line : infoLines) {
    lyrics.MetaText(0, 0x05, "@T" + line);
  }
  uint32_t delta = 0;
  for (const std::string& syllable : syllables) {
    lyrics.MetaText(delta, 0x05, syllable);
    delta = 96;
  }
  return MidiFile({Conductor(), TrackChunk(notes.End()), TrackChunk(lyrics.End())});
}

inline std::string Cp1251(const std::string& utf8) {
  return EncodeText(utf8, "windows-1251").Bytes.value_or("");
}

inline void PutFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// What the check must find in each file of the library, by its path below the library's folder.
struct ExpectedCheck {
  bool Readable = true;
  std::set<std::string> Codes;
  std::string Encoding;
  std::string Title;
};

// Builds the library under root and returns what each song file must check as (notes.txt is not
// a song and is not listed).
inline std::map<std::string, ExpectedCheck> BuildLibrary(const std::filesystem::path& root) {
  const std::vector<int> tune{60, 62, 64, 65, 67, 69, 71, 72};
  const std::vector<std::string> words{"Twin", "kle", " twin", "kle", "/lit", "tle", " star", "!"};
  const Bytes sound = LibrarySong(tune, words, {"Little Star", "Folk"});
  PutFile(root / "Sound.KAR", sound);
  PutFile(root / "copies" / "sound copy.kar", sound);
  PutFile(
      root / "copies" / "retexted.mid",
      LibrarySong(tune, {"Row", " row", " row", " your", "/boat", " gent", "ly", "!"}, {"Boat"}));
  PutFile(root / "nested" / "deep" / "other.midi",
          LibrarySong({48, 50, 52, 53}, {"One", " two", " three", " four"}, {"Counting"}));
  PutFile(root / "nested" / "no lyrics.mid", LibrarySong({55, 57, 59}, {}));
  std::vector<std::string> cyrillic;
  for (const char* word :
       {"Мороз ", "и ", "солнце; ", "день ", "чудесный! ", "Еще ", "ты ", "дремлешь, ", "друг ",
        "прелестный ", "пора, ", "красавица, ", "проснись"}) {
    cyrillic.push_back(Cp1251(word));
  }
  const std::vector<int> longTune{60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64};
  PutFile(root / "cyrillic.kar", LibrarySong(longTune, cyrillic, {Cp1251("Зимнее утро")}));
  PutFile(root / "broken.mid", Str("this is no MIDI file"));
  PutFile(root / "nested" / "song.dat", LibrarySong({70, 72}, {"Hel", "lo"}, {"Named otherwise"}));
  PutFile(root / "notes.txt", Str("a text file beside the songs"));
  return {
      {"Sound.KAR", {true, {}, "UTF-8", "Little Star"}},
      {"copies/sound copy.kar", {true, {"duplicate"}, "UTF-8", "Little Star"}},
      {"copies/retexted.mid", {true, {"same-song"}, "UTF-8", "Boat"}},
      {"nested/deep/other.midi", {true, {}, "UTF-8", "Counting"}},
      {"nested/no lyrics.mid", {true, {"no-lyrics"}, "UTF-8", ""}},
      {"cyrillic.kar", {true, {}, "windows-1251", "Зимнее утро"}},
      {"broken.mid", {false, {"unreadable"}, "", ""}},
      {"nested/song.dat", {true, {}, "UTF-8", "Named otherwise"}},
  };
}

}  // namespace cantorelle::testing
