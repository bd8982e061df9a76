#include "bench/lyrics/sung_songs.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace cantorelle::bench {
namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  int Below(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<uint32_t>(n));
  }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint32_t state_;
};

constexpr std::array<const char*, 16> kSyllables = {"la",  "mor", "de",  "ven", "ti", "so",
                                                    "can", "ri",  "sol", "na",  "te", "mi",
                                                    "ro",  "za",  "lu",  "ne"};

struct Writer {
  Random& random;
  int32_t division;
  int32_t unit;
  int64_t tick = 0;
  int pitch = 67;
  std::vector<NoteEvent> melody;
  std::vector<std::pair<int64_t, std::string>> lyrics;

  void Note(int64_t length) {
    pitch = std::clamp(pitch + random.Below(7) - 3, 58, 79);
    melody.push_back({static_cast<int32_t>(tick), 0x90, static_cast<uint8_t>(pitch),
                      static_cast<int32_t>(length * 9 / 10)});
    tick += length;
  }
  void Syllable(std::string text, bool wordEnd, bool lineEnd) {
    lyrics.emplace_back(tick, std::move(text));
    if (random.Chance(15) && !lineEnd) {  // a melisma: short notes moving by step
      const int notes = 2 + random.Below(2);
      for (int n = 0; n < notes; ++n) {
        pitch = std::clamp(pitch + (random.Chance(50) ? 1 : -2), 58, 79);
        melody.push_back({static_cast<int32_t>(tick), 0x90, static_cast<uint8_t>(pitch),
                          static_cast<int32_t>(unit / 2 - 1)});
        tick += unit / 2;
      }
      return;
    }
    Note(lineEnd ? unit * (3 + random.Below(2)) : wordEnd && random.Chance(40) ? unit * 2 : unit);
  }
  void Fill() {
    tick += unit;
    for (int n = 0; n < 3 + random.Below(3); ++n) {
      pitch = std::clamp(pitch + random.Below(11) - 5, 58, 79);
      melody.push_back({static_cast<int32_t>(tick), 0x90, static_cast<uint8_t>(pitch + 12),
                        static_cast<int32_t>(unit / 2 - 1)});
      tick += unit / 2;
    }
  }
};

void SingParagraph(Writer& w, bool first, bool fills) {
  for (int line = 0; line < 4; ++line) {
    const int words = 3 + w.random.Below(4);
    for (int word = 0; word < words; ++word) {
      const int syllables = 1 + w.random.Below(3);
      for (int s = 0; s < syllables; ++s) {
        std::string text = kSyllables[static_cast<std::size_t>(w.random.Below(16))];
        if (s == 0 && word == 0) {
          text = (line > 0 ? "/" : first ? "" : "\\") + text;
        } else if (s == 0) {
          text = " " + text;
        }
        w.Syllable(text, s + 1 == syllables, word + 1 == words && s + 1 == syllables);
      }
    }
    w.tick += w.unit * (1 + w.random.Below(2));  // a breath
    if (fills && w.random.Chance(40)) {
      w.Fill();
      w.tick += w.unit;
    }
  }
  w.tick += w.unit * (4 + w.random.Below(5));
}

TrackNotes TrackOf(std::vector<NoteEvent> notes, std::string name) {
  TrackNotes track;
  std::stable_sort(notes.begin(), notes.end(), [](const NoteEvent& a, const NoteEvent& b) {
    return a.StartTick < b.StartTick;
  });
  track.Notes = std::move(notes);
  track.NoteCount = static_cast<int32_t>(track.Notes.size());
  track.Name = std::move(name);
  return track;
}

// The accompaniment over the song's length: chords each beat, a bass, drums, an arpeggio.
std::vector<NoteEvent> Chords(int64_t end, int32_t division, Random& random) {
  std::vector<NoteEvent> notes;
  for (int64_t t = 0; t < end; t += division) {
    const int root = 52 + random.Below(8);
    for (const int offset : {0, 4, 7}) {
      notes.push_back(
          {static_cast<int32_t>(t), 0x91, static_cast<uint8_t>(root + offset), division - 1});
    }
  }
  return notes;
}

std::vector<NoteEvent> Line(int64_t end, int32_t every, uint8_t status, int low, int span,
                            Random& random) {
  std::vector<NoteEvent> notes;
  for (int64_t t = 0; t < end; t += every) {
    notes.push_back({static_cast<int32_t>(t), status,
                     static_cast<uint8_t>(low + random.Below(span)), every - 1});
  }
  return notes;
}

SungSong MakeSong(int index) {
  Random random(static_cast<uint32_t>(index) + 7);
  constexpr std::array<int32_t, 4> kDivisions = {96, 120, 192, 480};
  const int32_t division = kDivisions[static_cast<std::size_t>(index % 4)];
  Writer w{random, division, index % 3 == 0 ? division / 2 : division, 0, 67, {}, {}};
  w.tick = division * 4;
  const bool fills = index % 2 == 1;
  for (int paragraph = 0; paragraph < 3; ++paragraph) {
    SingParagraph(w, paragraph == 0, fills);
  }
  const int64_t end = w.tick;
  const int naming = index % 4;  // 0 generic, 1 all the same, 2 none, 3 the voice named
  const auto name = [&](const char* own, int number) -> std::string {
    switch (naming) {
      case 0:
        return "Track " + std::to_string(number);
      case 1:
        return "Sequenced";
      case 2:
        return "";
      default:
        return own;
    }
  };
  std::vector<TrackNotes> tracks;
  tracks.push_back(TrackOf(Chords(end, division, random), name("Piano", 1)));
  tracks.push_back(TrackOf(Line(end, division, 0x93, 33, 12, random), name("Bass", 2)));
  tracks.push_back(TrackOf(Line(end, division / 2, 0x99, 35, 12, random), name("Drums", 3)));
  if (index % 3 != 2) {
    tracks.push_back(TrackOf(Line(end, division / 4, 0x92, 60, 24, random), name("Arpeggio", 4)));
  }
  const std::size_t at =
      static_cast<std::size_t>(random.Below(static_cast<int>(tracks.size()) + 1));
  tracks.insert(tracks.begin() + static_cast<std::ptrdiff_t>(at),
                TrackOf(std::move(w.melody), name("Vocal", 5)));
  SungSong out{"made song " + std::to_string(index + 1), {}};
  Song& song = out.Song;
  song.Division = division;
  song.TrackCount = static_cast<int32_t>(tracks.size());
  song.Tracks = std::move(tracks);
  song.Length = static_cast<int32_t>(end * 4 / division) + 1;
  song.Lyrics.Text.resize(static_cast<std::size_t>(song.Length) + 1);
  for (const auto& [tick, text] : w.lyrics) {
    song.Lyrics.Text[static_cast<std::size_t>(tick * 4 / division)] = text;
  }
  return out;
}

// Songs written to a metre, as most songs are: 3/4 or 4/4, every syllable on an eighth note of
// the bars, each text line two bars long. A verse and a refrain each have two line rhythms that
// their lines take in turn (verses repeat their rhythm with other words). Inside a line the
// notes are eighths and quarters (a quarter only on a beat), now and then an eighth turned into
// two sixteenths on one syllable. A line ends in one of the cadences songs use: the
// second-to-last syllable on a beat with a passing note after it into the last syllable's long
// note; the second-to-last on a dotted eighth with a sixteenth anticipating the last note's
// pitch (sung on the syllable before, tied into the last note); or plainly on an eighth before
// the last. After the long note a rest of a beat; but the first line of a pair may also run
// into the next without a pause, its last syllable on the last eighth of its two bars.
constexpr int kFreeStep = 99;  // a Motion: a step of up to a whole tone, or the same pitch

struct MetredNote {
  int32_t Sixteenths = 2;  // the note's length
  bool Syllable = true;    // the note starts a syllable (else the one before holds it)
  int Motion = kFreeStep;  // the pitch from the note before
  bool Tied = false;       // sounds on into the next note, of the same pitch
};

struct LineRhythm {
  std::vector<MetredNote> Notes;
  int32_t Rest = 0;  // sixteenths of rest after the line
  int Syllables = 0;
};

LineRhythm MakeLineRhythm(Random& random, int beats, bool open) {
  const int32_t span = 2 * beats * 4;  // two bars, in sixteenths
  LineRhythm line;
  // The cadence: the last note (long, from a beat, with a beat of rest after it) and the note
  // or two before it; an open line ends on its span's last eighth instead.
  std::vector<MetredNote> cadence;
  int32_t cadenceLength = 0;
  if (open) {
    cadence = {{2, true, kFreeStep}, {2, true, kFreeStep}};
    cadenceLength = 4;
  } else {
    const int32_t last = 4 * (2 + random.Below(2));  // the cadence: two or three beats
    const int kind = random.Below(3);
    if (kind == 0) {  // a passing note into the last one
      const int down = random.Chance(70) ? -1 : 1;
      cadence = {{2, true, kFreeStep}, {2, false, 2 * down}, {last - 4, true, 2 * down}};
    } else if (kind == 1) {  // an anticipation of the last note
      cadence = {{3, true, kFreeStep}, {1, false, -2, true}, {last - 4, true, 0}};
    } else {
      cadence = {{4, true, kFreeStep}, {last - 4, true, -2}};
    }
    for (const MetredNote& note : cadence) {
      cadenceLength += note.Sixteenths;
    }
    line.Rest = 4;
    cadenceLength += line.Rest;
  }
  // The body: eighths and quarters up to the cadence, a quarter only on a beat.
  int32_t at = 0;
  const int32_t body = span - cadenceLength;
  bool turned = false;
  while (at < body) {
    const bool onBeat = at % 4 == 0;
    if (onBeat && body - at >= 4 && random.Chance(35)) {
      line.Notes.push_back({4, true, kFreeStep});
      at += 4;
      turned = false;
    } else if (!turned && at > 0 && random.Chance(8)) {  // a turn: two sixteenths, one syllable
      line.Notes.push_back({1, true, kFreeStep});
      line.Notes.push_back({1, false, random.Chance(50) ? 1 : -1});
      at += 2;
      turned = true;
    } else {
      line.Notes.push_back({2, true, kFreeStep});
      at += 2;
      turned = false;
    }
  }
  line.Notes.insert(line.Notes.end(), cadence.begin(), cadence.end());
  for (const MetredNote& note : line.Notes) {
    line.Syllables += note.Syllable;
  }
  return line;
}

SungSong MakeMetredSong(int index) {
  Random random(static_cast<uint32_t>(index) + 101);
  constexpr std::array<int32_t, 4> kDivisions = {96, 120, 192, 480};
  const int32_t division = kDivisions[static_cast<std::size_t>(index % 4)];
  const int beats = index % 2 == 0 ? 3 : 4;
  const int32_t sixteenth = division / 4;
  // Verse and refrain: two line rhythms each, the first of a pair open now and then.
  std::array<LineRhythm, 4> rhythms = {
      MakeLineRhythm(random, beats, random.Chance(50)), MakeLineRhythm(random, beats, false),
      MakeLineRhythm(random, beats, random.Chance(50)), MakeLineRhythm(random, beats, false)};
  std::vector<NoteEvent> melody;
  std::vector<std::pair<int64_t, std::string>> lyrics;
  int64_t tick = 2 * beats * division;
  int pitch = 67;
  for (int paragraph = 0; paragraph < 4; ++paragraph) {
    const std::size_t first = paragraph % 2 == 0 ? 0 : 2;
    for (int line = 0; line < 4; ++line) {
      const LineRhythm& rhythm = rhythms[first + static_cast<std::size_t>(line % 2)];
      // The line's words: one to three syllables, the last word ending the line.
      std::vector<bool> wordStarts(static_cast<std::size_t>(rhythm.Syllables), false);
      for (std::size_t s = 0; s < wordStarts.size(); s += 1 + random.Below(3)) {
        wordStarts[s] = true;
      }
      int syllable = 0;
      for (const MetredNote& note : rhythm.Notes) {
        pitch += note.Motion == kFreeStep ? random.Below(5) - 2 : note.Motion;
        pitch = std::clamp(pitch, 57, 76);
        const int32_t length = note.Sixteenths * sixteenth;
        melody.push_back({static_cast<int32_t>(tick), 0x90, static_cast<uint8_t>(pitch),
                          note.Tied ? length : length - sixteenth / 4});
        if (note.Syllable) {
          std::string text = kSyllables[static_cast<std::size_t>(random.Below(16))];
          if (syllable == 0) {
            text = (line > 0 ? "/" : paragraph == 0 ? "" : "\\") + text;
          } else if (wordStarts[static_cast<std::size_t>(syllable)]) {
            text = " " + text;
          }
          lyrics.emplace_back(tick, std::move(text));
          ++syllable;
        }
        tick += length;
      }
      tick += rhythm.Rest * sixteenth;
    }
    tick += 2 * beats * division;  // between verse and refrain, a bar or two of the band
  }
  const int64_t end = tick;
  std::vector<TrackNotes> tracks;
  tracks.push_back(TrackOf(Chords(end, division, random), "Piano"));
  tracks.push_back(TrackOf(Line(end, division, 0x93, 33, 12, random), "Bass"));
  tracks.push_back(TrackOf(Line(end, division / 2, 0x99, 35, 12, random), "Drums"));
  tracks.insert(tracks.begin() + index % 4, TrackOf(std::move(melody), "Melody"));
  SungSong out{"metred song " + std::to_string(index + 1), {}};
  Song& song = out.Song;
  song.Division = division;
  song.TrackCount = static_cast<int32_t>(tracks.size());
  song.Tracks = std::move(tracks);
  song.Length = static_cast<int32_t>(end * 4 / division) + 1;
  song.Lyrics.Text.resize(static_cast<std::size_t>(song.Length) + 1);
  for (const auto& [at, text] : lyrics) {
    song.Lyrics.Text[static_cast<std::size_t>(at * 4 / division)] = text;
  }
  return out;
}

}  // namespace

std::vector<SungSong> MakeSungSongs() {
  std::vector<SungSong> songs;
  for (int index = 0; index < 12; ++index) {
    songs.push_back(MakeSong(index));
  }
  for (int index = 0; index < 6; ++index) {
    songs.push_back(MakeMetredSong(index));
  }
  return songs;
}

}  // namespace cantorelle::bench
