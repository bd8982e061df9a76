#pragma once

// Shared checks of the import tests: a file imported, its rebuilt bytes read back by the
// playback reader of the model, and the lyrics as (step, text) pairs.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/midi_reader.h"
#include "model/smf_events.h"
#include "songimport/song_import.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::songimport::testing {

using namespace cantorelle::testing;  // NOLINT(google-build-using-namespace)

using Lyrics = std::vector<std::pair<int32_t, std::string>>;

// Imports bytes that must import; the rebuilt bytes must load as a .MID file does.
inline ImportedSong Import(const Bytes& bytes, std::optional<std::string_view> encoding = {}) {
  auto imported = ImportSong(bytes, "song.mid", encoding);
  EXPECT_TRUE(imported.Ok()) << imported.Message();
  if (!imported.Ok()) {
    return {};
  }
  const auto layer = LoadMidiFile(imported->Loaded.SourceBytes, "song.mid", false);
  EXPECT_TRUE(layer.Ok()) << layer.Message();
  return std::move(imported.Value());
}

inline Lyrics LyricsOf(const ImportedSong& song) {
  Lyrics lyrics;
  const auto& grid = song.Loaded.Lyrics.Text;
  for (std::size_t step = 0; step < grid.size(); ++step) {
    if (!grid[step].empty()) {
      lyrics.emplace_back(static_cast<int32_t>(step), grid[step]);
    }
  }
  return lyrics;
}

// The rebuilt file read by the playback reader.
inline SmfFile Rebuilt(const ImportedSong& song) {
  auto file = ParseSmfEvents(song.Loaded.SourceBytes);
  EXPECT_TRUE(file.Ok()) << file.Message();
  return file.Ok() ? std::move(file.Value()) : SmfFile{};
}

// The meta events of one type in a track, as (tick, text).
inline std::vector<std::pair<int32_t, std::string>> MetaTexts(const SmfTrack& track, int type) {
  std::vector<std::pair<int32_t, std::string>> texts;
  for (const SmfEvent& event : track.Events) {
    if (event.Status == 0xFF && event.MetaType == type) {
      texts.emplace_back(event.Tick, std::string(event.Payload.begin(), event.Payload.end()));
    }
  }
  return texts;
}

// (tick, status, first data byte) of the channel events of a track.
inline std::vector<std::tuple<int32_t, int, int>> ChannelEvents(const SmfTrack& track) {
  std::vector<std::tuple<int32_t, int, int>> events;
  for (const SmfEvent& event : track.Events) {
    if (event.Status < 0xF0) {
      events.emplace_back(event.Tick, event.Status, event.Data1);
    }
  }
  return events;
}

// The imported song's MIDI layer is what the MIDI reader reads from its rebuilt bytes: the
// import of a format-0 file builds it from the split without reading them again.
inline void ExpectTheReadersSong(const ImportedSong& song) {
  const auto read = LoadMidiFile(song.Loaded.SourceBytes, "rebuilt.mid", false);
  ASSERT_TRUE(read.Ok()) << read.Message();
  EXPECT_EQ(song.Loaded.TrackCount, read->TrackCount);
  EXPECT_EQ(song.Loaded.Division, read->Division);
  EXPECT_EQ(song.Loaded.Length, read->Length);
  ASSERT_EQ(song.Loaded.Tracks.size(), read->Tracks.size());
  for (std::size_t t = 0; t < read->Tracks.size(); ++t) {
    SCOPED_TRACE("track " + std::to_string(t + 1));
    const TrackNotes& mine = song.Loaded.Tracks[t];
    const TrackNotes& theirs = read->Tracks[t];
    EXPECT_TRUE(mine.Notes == theirs.Notes);
    EXPECT_EQ(mine.NoteCount, theirs.NoteCount);
    EXPECT_EQ(mine.Name, theirs.Name);
    EXPECT_EQ(mine.ChunkOffset, theirs.ChunkOffset);
    EXPECT_EQ(mine.ChunkEnd, theirs.ChunkEnd);
    EXPECT_EQ(mine.EndOfTrackCut, theirs.EndOfTrackCut);
  }
}

inline bool Mentions(const std::vector<std::string>& messages, std::string_view part) {
  for (const std::string& message : messages) {
    if (message.find(part) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A note track: four notes a quarter apart on the channel, from `from` on.
inline Track Notes(int channel, uint32_t from = 0) {
  Track track;
  track.NoteOn(from, channel, 60).NoteOff(48, channel, 60);
  for (int i = 1; i < 4; ++i) {
    track.NoteOn(48, channel, 60 + i).NoteOff(48, channel, 60 + i);
  }
  return track;
}

}  // namespace cantorelle::songimport::testing
