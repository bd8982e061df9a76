// Any bytes, read both as a MIDI file and as a lyrics text: the melody pick names a track of the
// song or none; the text parses or fails with a message; what it gives is UTF-8 that a karaoke
// file holds and reads back as lyrics; the flow and the reflow commands stay inside the grid and
// lose no syllable; hyphenation only adds hyphens.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "lyrics/hyphenation.h"
#include "lyrics/lyrics_flow.h"
#include "lyrics/melody_track.h"
#include "model/midi_reader.h"
#include "model/text_codec.h"

namespace {

using namespace cantorelle;

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

Song SongOf(std::span<const uint8_t> bytes) {
  Song song;
  auto layer = LoadMidiFile(bytes, "fuzz.mid", false);
  if (layer) {
    song.TrackCount = layer->TrackCount;
    song.Division = layer->Division;
    song.Tracks = std::move(layer->Tracks);
    song.Length = layer->Length;
  } else {
    // A song of its own: one track with notes on every third step.
    song.TrackCount = 1;
    song.Division = 96;
    song.Length = 64;
    song.Tracks.resize(1);
    for (int32_t step = 0; step <= 64; step += 3) {
      song.Tracks[0].Notes.push_back({step * 24, 0x90, 60, 24});
    }
  }
  song.Lyrics.Text.resize(static_cast<std::size_t>(std::min(song.Length, 1 << 16)) + 1);
  return song;
}

void CheckChanges(const Song& song, const LyricChangeSet& set) {
  int32_t previous = -1;
  for (const LyricChange& change : set.Changes) {
    Require(change.Step > previous);
    Require(change.Step < static_cast<int32_t>(song.Lyrics.Text.size()));
    previous = change.Step;
  }
}

std::string WithoutHyphens(std::string_view text) {
  std::string out(text);
  out.erase(std::remove(out.begin(), out.end(), '-'), out.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const Song song = SongOf(bytes);
  const int32_t melody = PickMelodyTrack(song);
  Require(melody >= 0 && melody <= static_cast<int32_t>(song.Tracks.size()));
  Require(MelodyTrackChoices(song).size() == song.Tracks.size());
  const std::vector<int32_t> steps = MelodySteps(song, std::max(melody, 1));
  Require(std::is_sorted(steps.begin(), steps.end()));
  Require(std::adjacent_find(steps.begin(), steps.end()) == steps.end());

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = ParseLyricsText(text, Windows1252Text());
  if (!parsed) {
    Require(!parsed.Message().empty());
  } else {
    for (const std::string& item : parsed->Items) {
      Require(Utf8ToCp1252(item).has_value());
      Require(item.find("@T") == std::string::npos && item.find("@L") == std::string::npos &&
              item.find("@W") == std::string::npos);
    }
    const int32_t start = size > 0 ? data[0] : 0;
    const LyricsFlow flow = FlowLyrics(song.Lyrics, steps, start, parsed.Value());
    CheckChanges(song, flow.Changes);
    int64_t placed = 0;
    for (const LyricChange& change : flow.Changes.Changes) {
      placed += !change.Text.empty();
    }
    Require(placed + static_cast<int64_t>(flow.Waiting.size()) == parsed->SyllableCount);
    // Aligned to the phrases: the same syllables, in order, each on a note start of its own.
    const std::vector<MelodyNote> notes = MelodyNotes(song, std::max(melody, 1));
    const LyricsFlow aligned =
        FlowLyrics(song.Lyrics, notes, song.Division, start, parsed.Value(), FlowRule::Aligned);
    CheckChanges(song, aligned.Changes);
    int64_t alignedPlaced = 0;
    for (const LyricChange& change : aligned.Changes.Changes) {
      alignedPlaced += !change.Text.empty();
      Require(change.Text.empty() ||
              std::any_of(notes.begin(), notes.end(),
                          [&](const MelodyNote& note) { return note.Step == change.Step; }));
    }
    Require(alignedPlaced + static_cast<int64_t>(aligned.Waiting.size()) == parsed->SyllableCount);
    Require(aligned.Waiting.size() == flow.Waiting.size());
    Song flowed = song;
    for (const LyricChange& change : flow.Changes.Changes) {
      flowed.Lyrics.Text[static_cast<std::size_t>(change.Step)] = change.Text;
    }
    const int32_t cursor = size > 1 ? data[1] : 0;
    const LyricsReflow inserted = InsertSyllable(flowed.Lyrics, steps, cursor, "x");
    CheckChanges(flowed, inserted.Changes);
    CheckChanges(flowed, DeleteSyllable(flowed.Lyrics, steps, cursor).Changes);
    // Insert keeps every lyric: on the grid, or pushed out to wait.
    if (cursor < static_cast<int32_t>(flowed.Lyrics.Text.size())) {
      Song after = flowed;
      for (const LyricChange& change : inserted.Changes.Changes) {
        after.Lyrics.Text[static_cast<std::size_t>(change.Step)] = change.Text;
      }
      const auto count = [](const Song& s) {
        return std::count_if(s.Lyrics.Text.begin(), s.Lyrics.Text.end(),
                             [](const std::string& t) { return !t.empty(); });
      };
      Require(count(after) + (inserted.PushedOut ? 1 : 0) == count(flowed) + 1);
    }
  }

  // The English dictionary, then with the words split by hand in the text as the user's own
  // splits.
  static auto english = Hyphenator::Load("en_US");
  if (IsValidUtf8(text) && english) {
    Require(WithoutHyphens(english->HyphenateText(text)) == WithoutHyphens(text));
    {
      const UserSplits splits = english->SplitsByHand(text);
      Require(ParseUserSplits(UserSplitsText(splits)) == splits);
      english->UseSplits(splits);
      Require(WithoutHyphens(english->HyphenateText(text)) == WithoutHyphens(text));
      english->UseSplits({});
    }
  }
  return 0;
}
