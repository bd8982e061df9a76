#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kar/singer_tracks.h"
#include "model/result.h"
#include "model/song.h"

namespace cantorelle {

// What the karaoke writer needs of the open song.
struct KarSaveInput {
  std::span<const uint8_t> SourceBytes;  // the loaded file's bytes, kept since the load
  bool SourceIsKar = false;
  int32_t Division = 0;
  const std::vector<std::string>* Lyrics = nullptr;  // steps 0..length, UTF-8
  std::array<std::string, 2> FileInfoLines;          // UTF-8
  std::array<std::string, 3> SongInfoLines;          // UTF-8
  // The song's note tracks as the MIDI reader gave them, with their chunks' extents in
  // SourceBytes, and its length in steps. When Tracks is empty (or lacks the extents) the writer
  // reads both from SourceBytes itself.
  std::span<const TrackNotes> Tracks;
  int32_t Length = -1;
  // The encoding the texts are written in: a name that ListedEncoding of model/text_codec.h
  // knows.
  std::string TextEncoding = "windows-1252";
  // Adds a track "Lyrics" of lyric events (kar/lyric_event_track.h) at the ticks of the lyrics,
  // for players that read only lyric events.
  bool LyricEvents = false;
  // The steps of Lyrics whose syllables keep their own ticks (LyricGrid::Timed); none when null.
  const TimedSteps* Timed = nullptr;
  // The loaded file's bytes of its texts that held bytes their encoding does not define; none
  // when null.
  const KeptBytes* Kept = nullptr;
  // The singers of a song of two or more, in order (none for a song of one): each is written as
  // a singer track (kar/singer_tracks.h) behind the note tracks, and Lyrics and Timed are then
  // their merge (MergedLyrics of model/singers.h), which Merged holds.
  std::vector<KarSinger> Singers = {};
  std::shared_ptr<const LyricGrid> Merged = nullptr;
};

// The writer's input for the open song: its kept bytes, lyrics and information lines.
KarSaveInput SaveInputOf(const Song& song);

struct KarSaveOutput {
  std::vector<uint8_t> Bytes;
  // How many source chunks were not "MTrk": the window shows "Uh oh." once for each.
  int UhOhCount = 0;
};

// Builds the .KAR file: the source's track 0, the "Soft Karaoke" and "Words" tracks, then the
// source's remaining tracks byte for byte, each note track as far as the MIDI reader read it,
// then for a duet one singer track a singer, and, with LyricEvents, the "Lyrics" track last. The
// bytes are then read back with the readers: bytes that would not load as the same song (notes,
// division, length, lyrics, information lines) are not returned. Fails with a clear message (and no
// bytes) when a text cannot be written in the text encoding, the source is not a file that can be
// copied, or the file would not load back as the song.
//
// The "Lyrics" track goes behind the note tracks: the .KAR reader takes the two chunks behind
// the conductor as the karaoke tracks and every later chunk as a note track, so anywhere before
// the note tracks it would shift their numbers. Behind them it loads as one more track without
// notes, named "Lyrics". A karaoke source that ends in such a track (an earlier save's) has it
// replaced: its words would no longer be the song's. So are the singer tracks of a karaoke
// source (FindSingerTracks of kar/singer_tracks.h): they are the writer's own tracks, written
// again from the song's singers, or left out when the song has one singer.
Result<KarSaveOutput> SaveKarFile(const KarSaveInput& input);

// Whether the bytes of a karaoke file, with the note tracks the MIDI reader read from them, end
// in the "Lyrics" track that a save with LyricEvents writes: a track of that name holding only
// lyric events, the last chunk of the file, behind at least one other note track. A load of
// such a file keeps writing lyric events (Song::WritesLyricEvents).
bool EndsInLyricEventTrack(std::span<const uint8_t> bytes, std::span<const TrackNotes> tracks);

}  // namespace cantorelle
