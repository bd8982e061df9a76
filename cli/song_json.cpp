/*
 * Builds a song's JSON by appending text straight to one string, which each helper takes by
 * reference, so no tree of values is held in between. SongToJson drives the work and fixes the
 * order of the keys by the order of its calls. Helpers write the commas inside their own arrays
 * and objects, while SongToJson writes those between the top-level members, so a new member must
 * bring its own. Names, lyrics and information lines pass through AppendJsonString, which keeps
 * quotes and invalid bytes in them from breaking the output.
 */
#include "cli/song_json.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "edit/song_load.h"
#include "lyrics/melody_track.h"
#include "model/lyric_events.h"
#include "model/singers.h"
#include "model/text_codec.h"

namespace cantorelle {
namespace {

void AppendNumber(std::string& out, int64_t value) {
  // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room and
  // its error code is not looked at. It writes no terminating zero, hence the append up to end.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void AppendEscapedByte(std::string& out, uint8_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

void AppendNoteArray(std::string& out, const TrackNotes& track) {
  out += "{\"name\": ";
  AppendJsonString(out, track.Name);
  out += ", \"notes\": [";
  bool first = true;
  for (const NoteEvent& note : track.Notes) {
    // The separator goes before an element, not after it, so the last note leaves no trailing
    // comma and a track without notes gives an empty array.
    out += first ? "[" : ", [";
    first = false;
    AppendNumber(out, note.StartTick);
    out += ", ";
    AppendNumber(out, note.Status);
    out += ", ";
    AppendNumber(out, note.Pitch);
    out += ", ";
    AppendNumber(out, note.Duration);
    out += ']';
  }
  out += "]}";
}

template <class Lines>
void AppendStringArray(std::string& out, const Lines& lines) {
  out += '[';
  bool first = true;
  for (const std::string& line : lines) {
    if (!first) {
      out += ", ";
    }
    first = false;
    AppendJsonString(out, line);
  }
  out += ']';
}

void AppendTracks(std::string& out, const Song& song, bool summary) {
  out += summary ? "\"noteCounts\": [" : "\"tracks\": [";
  bool first = true;
  for (const TrackNotes& track : song.Tracks) {
    if (!first) {
      out += ", ";
    }
    first = false;
    if (summary) {
      AppendNumber(out, static_cast<int64_t>(track.Notes.size()));
    } else {
      AppendNoteArray(out, track);
    }
  }
  out += ']';
  // The names follow in a second array in the same track order, so entry i of both arrays
  // describes the same track.
  if (summary) {
    out += ", \"trackNames\": [";
    for (std::size_t i = 0; i < song.Tracks.size(); ++i) {
      out += i == 0 ? "" : ", ";
      AppendJsonString(out, song.Tracks[i].Name);
    }
    out += ']';
  }
}

// One entry a lyric event: [step, "text"], and the event's tick behind them when it is not the
// step's first tick (a syllable kept at its own tick).
void AppendLyricEntries(std::string& out, const LyricGrid& lyrics, int32_t division) {
  out += '[';
  bool first = true;
  for (const LyricEvent& lyric : LyricEventsOf(lyrics, division)) {
    out += first ? "[" : ", [";
    first = false;
    AppendNumber(out, lyric.Step);
    out += ", ";
    AppendJsonString(out, lyric.Text);
    if (!lyric.AtStepStart) {
      out += ", ";
      AppendNumber(out, lyric.Tick);
    }
    out += ']';
  }
  out += ']';
}

// "singers": [{"name": ..., "colour": "#rrggbb", "melodyTrack": N, "lyrics": [...]}, ...].
void AppendSingers(std::string& out, const Song& song, int32_t pick) {
  // As a document opening the song gives them (SongDocument::MelodyTrackOf): the first singer's
  // the one the file names, else the editor's pick, already made.
  const int32_t named = FirstSingerMelody(song);
  // A named track of 0 means that the file names none, and only then does the pick stand in. The
  // result is indexed by singer below, so it must hold an entry for each one.
  const std::vector<int32_t> melodies = SingersMelodyTracks(song, named != 0 ? named : pick);
  out += "\"singers\": [";
  for (int32_t i = 0; i < SingerCount(song); ++i) {
    const SingerPart part = SingerOf(song, i);
    out += i == 0 ? "{\"name\": " : ", {\"name\": ";
    AppendJsonString(out, part.Name);
    out += ", \"colour\": ";
    AppendJsonString(out, ColourName(part.Colour));
    out += ", \"melodyTrack\": ";
    AppendNumber(out, melodies[static_cast<std::size_t>(i)]);
    out += ", \"lyrics\": ";
    AppendLyricEntries(out, LaneOf(song, i), song.Division);
    out += '}';
  }
  out += ']';
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain char may be signed; without the cast a byte such as 0xE9 could compare as negative and
    // be escaped as a control character.
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      AppendEscapedByte(out, c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::optional<Utf8Character> character = Utf8CharacterAt(text, i)) {
      out.append(text.substr(i, character->Length));
      i += character->Length;
    } else {
      // Only one byte is passed over, so reading resumes at the very next one: 0xE9 followed by
      // "A" gives U+FFFD and then "A", and the letter is not lost.
      out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
      ++i;
    }
  }
  out += '"';
}

std::string SongToJson(const Song& song, bool summary) {
  std::string out;
  std::size_t notes = 0;
  for (const TrackNotes& track : song.Tracks) {
    notes += track.Notes.size();
  }
  // Only a capacity estimate, about 24 characters a note: 1000 notes reserve 24256 bytes. The
  // string still grows when names or lyrics need more.
  out.reserve(256 + (summary ? 0 : notes * 24));
  out += "{\"trackCount\": ";
  AppendNumber(out, song.TrackCount);
  out += ", \"division\": ";
  AppendNumber(out, song.Division);
  out += ", \"length\": ";
  AppendNumber(out, song.Length);
  // Picked once and used twice: for the melody members here and as the fallback for the first
  // singer in AppendSingers.
  const MelodyPick pick = PickMelody(song);
  out += ", \"melodyTrack\": ";
  AppendNumber(out, pick.Track);
  out += ", \"melodyScore\": [";
  for (std::size_t i = 0; i < pick.Scores.size(); ++i) {
    // Room for the separator, nine digits, the point, three decimals and the terminating zero. A
    // second score of 0.5 is written as ", 0.500".
    char score[16];
    std::snprintf(score, sizeof score, "%s%.3f", i == 0 ? "" : ", ", pick.Scores[i]);
    out += score;
  }
  out += ']';
  out += ", ";
  AppendTracks(out, song, summary);
  out += ", \"fileInfo\": ";
  AppendStringArray(out, song.FileInfoLines);
  out += ", \"songInfo\": ";
  AppendStringArray(out, song.SongInfoLines);
  if (song.SourceIsKar) {
    out += ", \"encoding\": ";
    AppendJsonString(out, song.TextEncoding);
  }
  out += ", \"lyrics\": ";
  if (SingerCount(song) >= 2) {
    AppendLyricEntries(out, MergedLyrics(song), song.Division);
  } else {
    AppendLyricEntries(out, song.Lyrics, song.Division);
  }
  out += ", ";
  AppendSingers(out, song, pick.Track);
  out += '}';
  return out;
}

}  // namespace cantorelle
