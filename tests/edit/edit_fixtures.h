#pragma once

// Small songs for the document tests, built byte by byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "edit/song_document.h"
#include "edit/song_load.h"
#include "edit/song_save.h"
#include "kar/kar_writer.h"
#include "tests/support/smf_builder.h"

namespace cantorelle::testing {

// A format-1 .MID file: the conductor and two note tracks, the longer note lasting `quarters`
// quarter notes at division 96, so the song has 4 x quarters steps.
inline Bytes MidFile(uint32_t quarters = 10) {
  const Bytes melody = TrackChunk(Track()
                                      .NoteOn(0, 0, 60)
                                      .NoteOff(96, 0, 60)
                                      .NoteOn(0, 0, 64)
                                      .NoteOff(96 * (quarters - 1), 0, 64)
                                      .End());
  const Bytes bass = TrackChunk(Track().NoteOn(0, 1, 40).NoteOff(192, 1, 40).End());
  return MidiFile({Conductor(), melody, bass}, 96);
}

// The song of MidFile, loaded as Load MID File loads it.
inline Song MidSong(uint32_t quarters = 10) {
  auto song = ReadSong(MidFile(quarters), LoadRequest{"tune.mid", false, 0});
  EXPECT_TRUE(song.Ok());
  return std::move(song.Value());
}

// A .KAR file made by the writer from MidFile, with lyrics on steps 0, 1 and 4 and some
// information lines.
inline Bytes KarFile() {
  Song song = MidSong();
  song.Lyrics.Text[0] = "\\Twin";
  song.Lyrics.Text[1] = "kle";
  song.Lyrics.Text[4] = " twin";
  song.FileInfoLines = {"Entered by hand", ""};
  song.SongInfoLines = {"Twinkle", "Traditional", ""};
  auto saved = SaveKarFile(SaveInputOf(song));
  EXPECT_TRUE(saved.Ok()) << saved.Message();
  return saved->Bytes;
}

// The bytes that Save writes for the document's song now.
inline Bytes SavedBytes(const SongDocument& document) {
  auto saved = SaveBytes(document);
  EXPECT_TRUE(saved.Ok()) << saved.Message();
  return saved.Ok() ? saved->Bytes : Bytes();
}

}  // namespace cantorelle::testing
