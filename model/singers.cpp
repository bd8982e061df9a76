/*
 * Gives access to a song's singers and their lyric lanes, and merges the lanes into one grid. A
 * song with an empty Singers list counts as having one default singer. Lane 0 is song.Lyrics and
 * lane i is MoreLanes[i - 1], so changing the number of singers has to resize both lists together.
 */
#include "model/singers.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace cantorelle {
namespace {

bool IsMarker(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::string DefaultSingerName(int32_t index) {
  return "Singer " + std::to_string(index + 1);
}

SingerPart DefaultSinger(int32_t index) {
  SingerPart part;
  part.Name = DefaultSingerName(index);
  // Indexes beyond the palette take its last colour, while the name keeps counting.
  part.Colour = kSingerPalette[static_cast<std::size_t>(std::clamp(index, 0, kMaxSingers - 1))];
  return part;
}

int32_t SingerCount(const Song& song) {
  return song.Singers.empty() ? 1 : static_cast<int32_t>(song.Singers.size());
}

// Returns a copy, as the default singer is stored nowhere.
SingerPart SingerOf(const Song& song, int32_t index) {
  if (song.Singers.empty()) {
    return DefaultSinger(index);
  }
  return song.Singers[static_cast<std::size_t>(index)];
}

// The index is not checked: it must lie between 0 and the size of MoreLanes.
const LyricGrid& LaneOf(const Song& song, int32_t index) {
  return index == 0 ? song.Lyrics : song.MoreLanes[static_cast<std::size_t>(index - 1)];
}

LyricGrid& LaneOf(Song& song, int32_t index) {
  return index == 0 ? song.Lyrics : song.MoreLanes[static_cast<std::size_t>(index - 1)];
}

int32_t FirstSingerMelody(const Song& song) {
  if (song.Singers.empty()) {
    return 0;
  }
  const int32_t track = song.Singers.front().MelodyTrack;
  // Track numbers start at 1 and 0 means none. With 3 tracks, 3 is kept and 4 gives 0.
  return track >= 1 && track <= static_cast<int32_t>(song.Tracks.size()) ? track : 0;
}

void SetSingerCount(Song& song, int32_t count) {
  count = std::clamp(count, 1, kMaxSingers);
  const int32_t had = SingerCount(song);
  // The implied singer becomes a stored one here. Since had is already 1 for such a song, the loop
  // goes on from index 1.
  if (song.Singers.empty()) {
    song.Singers.push_back(DefaultSinger(0));
  }
  for (int32_t i = had; i < count; ++i) {
    song.Singers.push_back(DefaultSinger(i));
  }
  // Shrinking drops the last singers, and the next line drops their lyrics with them.
  song.Singers.resize(static_cast<std::size_t>(count));
  song.MoreLanes.resize(static_cast<std::size_t>(count - 1));
  for (LyricGrid& lane : song.MoreLanes) {
    lane.Text.resize(song.Lyrics.Text.size());
  }
}

std::string MergedStepText(const std::vector<const std::string*>& texts) {
  std::vector<std::string_view> seen;
  char marker = 0;
  std::string merged;
  for (const std::string* text : texts) {
    if (text == nullptr || text->empty()) {
      continue;
    }
    std::string_view body(*text);
    if (IsMarker(body.front())) {
      // A backslash from any singer wins over a slash, whatever their order.
      if (marker != '\\') {
        marker = body.front();
      }
      body.remove_prefix(1);
    }
    // Texts are compared without their markers: "/la", "\la" and "lu" merge to "\la lu". A marker
    // standing alone adds no text but still counts.
    if (body.empty() || std::find(seen.begin(), seen.end(), body) != seen.end()) {
      continue;
    }
    seen.push_back(body);
    if (!merged.empty()) {
      merged += ' ';
    }
    merged += body;
  }
  // Added last, so that the test for a separating space sees only the texts.
  if (marker != 0) {
    merged.insert(merged.begin(), marker);
  }
  return merged;
}

LyricGrid MergedLyrics(const Song& song) {
  if (song.MoreLanes.empty()) {
    return song.Lyrics;
  }
  LyricGrid merged;
  merged.Current = song.Lyrics.Current;
  merged.Text.resize(song.Lyrics.Text.size());
  // Reused for every step; the loop over the singers rewrites each singer's slot, null where a
  // lane is too short.
  std::vector<const std::string*> texts(song.MoreLanes.size() + 1);
  for (std::size_t step = 0; step < merged.Text.size(); ++step) {
    int32_t singing = 0;
    int32_t only = 0;
    for (int32_t i = 0; i < SingerCount(song); ++i) {
      const LyricGrid& lane = LaneOf(song, i);
      const std::string* text = step < lane.Text.size() ? &lane.Text[step] : nullptr;
      texts[static_cast<std::size_t>(i)] = text;
      if (text != nullptr && !text->empty()) {
        ++singing;
        only = i;
      }
    }
    if (singing == 0) {
      continue;
    }
    // A lone singer's text is copied with its syllable timing. Where several sing, the merged step
    // gets no timed entry and so counts as plain.
    if (singing == 1) {
      const LyricGrid& lane = LaneOf(song, only);
      merged.Text[step] = lane.Text[step];
      const auto timed = lane.Timed.find(static_cast<int32_t>(step));
      if (timed != lane.Timed.end()) {
        merged.Timed.insert(*timed);
      }
      continue;
    }
    merged.Text[step] = MergedStepText(texts);
  }
  return merged;
}

int32_t LyricCountOf(const Song& song, int32_t singer) {
  if (singer < 0 || singer >= SingerCount(song)) {
    return 0;
  }
  const LyricGrid& lane = LaneOf(song, singer);
  return static_cast<int32_t>(std::count_if(lane.Text.begin(), lane.Text.end(),
                                            [](const std::string& t) { return !t.empty(); }));
}

std::vector<SingerPart> SingersUpTo(const Song& song, int32_t count) {
  std::vector<SingerPart> parts;
  for (int32_t i = 0; i < count; ++i) {
    // Missing singers are filled in with defaults, leaving the song unchanged.
    parts.push_back(i < SingerCount(song) ? SingerOf(song, i) : DefaultSinger(i));
  }
  return parts;
}

std::string ColourName(uint32_t colour) {
  // Exactly room for "#", six digits and the closing null; the mask keeps it to six, so 0x01FF8000
  // gives "#ff8000".
  char name[8];
  std::snprintf(name, sizeof name, "#%06x", static_cast<unsigned>(colour & 0xFFFFFFu));
  return name;
}

}  // namespace cantorelle
