// The check a save makes of its own bytes before they are returned: the file is read with the
// same readers as a load, and must give the song back. Only the texts' places in the file are
// not compared: the file keeps the non-empty information lines in order, without their numbers.
// A duet's singer tracks must give back each singer's name, colour, melody track and lane.

#include "kar/kar_read_back.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "kar/kar_reader.h"
#include "kar/lyric_event_track.h"
#include "kar/singer_tracks.h"
#include "model/byte_reader.h"
#include "model/lyric_events.h"
#include "model/midi_reader.h"

namespace cantorelle {
namespace {

// The name the readers' own messages give the file being checked.
constexpr std::string_view kCheckedName = "the new file";
// The MIDI reader reads the first 16 chunks of a file, three of them in a karaoke file not note
// tracks.
constexpr std::size_t kChunksRead = 16;

std::string Step(std::size_t step) {
  return std::to_string(step);
}

template <std::size_t N>
std::vector<std::string> NonEmpty(const std::array<std::string, N>* lines) {
  std::vector<std::string> kept;
  if (lines != nullptr) {
    std::copy_if(lines->begin(), lines->end(), std::back_inserter(kept),
                 [](const std::string& line) { return !line.empty(); });
  }
  return kept;
}

template <std::size_t N>
std::optional<std::string> InfoDifference(const std::array<std::string, N>* want,
                                          const std::array<std::string, N>& got,
                                          std::string_view dialog) {
  const std::vector<std::string> wanted = NonEmpty(want);
  const std::vector<std::string> read = NonEmpty(&got);
  for (std::size_t k = 0; k < std::max(wanted.size(), read.size()); ++k) {
    if (k >= wanted.size() || k >= read.size() || wanted[k] != read[k]) {
      return "its " + std::string(dialog) + " lines would not load back as they are";
    }
  }
  return std::nullopt;
}

std::optional<std::string> LyricDifference(const std::vector<std::string>* want,
                                           const std::vector<std::string>& got) {
  const std::size_t wantSize = want == nullptr ? 0 : want->size();
  static const std::string kNone;
  for (std::size_t step = 0; step < std::max(wantSize, got.size()); ++step) {
    const std::string& wanted = step < wantSize ? (*want)[step] : kNone;
    const std::string& read = step < got.size() ? got[step] : kNone;
    if (wanted == read) {
      continue;
    }
    if (wanted.empty()) {
      return "step " + Step(step) + " would get a lyric it does not have";
    }
    return "the lyric at step " + Step(step) + " would not load back as it is";
  }
  return std::nullopt;
}

// The syllables of each step at their ticks, compared as the file holds them.
std::optional<std::string> TimedDifference(const ExpectedSong& song,
                                           const std::vector<std::string>& gotText,
                                           const TimedSteps& gotTimed) {
  if (song.Lyrics == nullptr) {
    return std::nullopt;
  }
  const std::vector<LyricEvent> want = LyricEventsOf(*song.Lyrics, song.Timed, song.Division);
  const std::vector<LyricEvent> got = LyricEventsOf(gotText, &gotTimed, song.Division);
  for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
    if (want[i].Tick != got[i].Tick || want[i].Text != got[i].Text) {
      return "the syllables of step " + Step(static_cast<std::size_t>(want[i].Step)) +
             " would not load back at their ticks";
    }
  }
  if (want.size() != got.size()) {
    return "its lyrics would load back as " + std::to_string(got.size()) + " texts, not " +
           std::to_string(want.size());
  }
  return std::nullopt;
}

// Whether the reader gave the "Lyrics" track of lyric events as a last track behind those
// wanted.
bool HasLyricEventTrack(std::span<const TrackNotes> want, std::span<const TrackNotes> got) {
  return got.size() == want.size() + 1 && got.back().Notes.empty() &&
         got.back().Name == kar::kLyricEventTrackName;
}

std::optional<std::string> TrackDifference(std::span<const TrackNotes> want,
                                           std::span<const TrackNotes> got,
                                           std::span<const uint8_t> bytes, bool lyricEventTrack) {
  if (want.empty()) {
    return std::nullopt;
  }
  if (lyricEventTrack && HasLyricEventTrack(want, got)) {
    return TrackDifference(want, got.first(got.size() - 1), bytes, false);
  }
  // With more than 16 chunks the karaoke tracks push the last note tracks past what the reader
  // reads; they are still in the file, byte for byte.
  const auto chunks = smf::ReadU16(bytes, 10).value_or(0);
  const bool cut = chunks > kChunksRead && got.size() < want.size();
  if (got.size() != want.size() && !cut) {
    return "it would hold " + std::to_string(got.size()) + " note tracks, not " +
           std::to_string(want.size());
  }
  for (std::size_t t = 0; t < got.size(); ++t) {
    if (got[t].Notes != want[t].Notes) {
      return "the notes of track " + std::to_string(t + 1) + " would not load back as they are";
    }
  }
  return std::nullopt;
}

std::optional<std::string> SingerDifference(const ExpectedSong& song, const KarLayer& got) {
  if (song.Singers.empty()) {
    if (got.SingerTracksAt != 0) {
      return std::string("it would hold singer tracks the song does not have");
    }
    return std::nullopt;
  }
  if (got.Singers.size() != song.Singers.size()) {
    return "it would hold " + std::to_string(got.Singers.size()) + " singer tracks, not " +
           std::to_string(song.Singers.size());
  }
  static const LyricGrid kNoLane;
  for (std::size_t i = 0; i < song.Singers.size(); ++i) {
    const KarSinger& want = song.Singers[i];
    SingerPart part = want.Part;
    part.Colour &= 0xFFFFFFu;
    if (got.Singers[i] != part || !SameLyricEvents(want.Lane == nullptr ? kNoLane : *want.Lane,
                                                   got.SingerLanes[i], song.Division)) {
      return "singer " + std::to_string(i + 1) + " would not load back as they are";
    }
  }
  return std::nullopt;
}

std::string ReaderStop(const std::string& message) {
  return message.empty() ? std::string("the readers would refuse it")
                         : "the readers would stop with \"" + message + "\"";
}

}  // namespace

std::optional<std::string> ReadBackDifference(std::span<const uint8_t> bytes,
                                              const ExpectedSong& song) {
  Result<MidiLayer> midi = LoadMidiFile(bytes, kCheckedName, true);
  if (!midi) {
    return ReaderStop(midi.Message());
  }
  if (midi->Division != song.Division) {
    return "its division would be " + std::to_string(midi->Division) + ", not " +
           std::to_string(song.Division);
  }
  if (song.Length >= 0 && midi->Length != song.Length && !song.LengthMayChange) {
    return "it would be " + std::to_string(midi->Length) + " steps long, not " +
           std::to_string(song.Length);
  }
  // The singer tracks, and a lyric-event track behind them, are no note tracks of the song.
  const std::optional<kar::SingerTracks> singers = kar::FindSingerTracks(bytes);
  bool lyricEventTrack = song.LyricEventTrack;
  if (singers) {
    if (singers->LyricEventTrackBehind != song.LyricEventTrack) {
      return std::string("its lyric-event track would not load back as it is");
    }
    std::erase_if(midi->Tracks,
                  [&](const TrackNotes& track) { return track.ChunkOffset >= singers->Offset; });
    lyricEventTrack = false;
  }
  if (auto tracks = TrackDifference(song.Tracks, midi->Tracks, bytes, lyricEventTrack)) {
    return tracks;
  }
  Result<KarLayer> kar = LoadKarLyrics(bytes, kCheckedName, midi->Division, midi->Length);
  if (!kar) {
    return ReaderStop(kar.Message());
  }
  if (kar->TextEncoding != song.TextEncoding) {
    return "its texts would be read in " + kar->TextEncoding + ", not " +
           std::string(song.TextEncoding);
  }
  if (auto lyrics = LyricDifference(song.Lyrics, kar->Lyrics)) {
    return lyrics;
  }
  if (auto timed = TimedDifference(song, kar->Lyrics, kar->Timed)) {
    return timed;
  }
  if (auto info = InfoDifference(song.FileInfoLines, kar->FileInfoLines, "File Info")) {
    return info;
  }
  if (auto singerDifference = SingerDifference(song, kar.Value())) {
    return singerDifference;
  }
  return InfoDifference(song.SongInfoLines, kar->SongInfoLines, "Song Info");
}

}  // namespace cantorelle
