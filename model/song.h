#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/text_codec.h"

namespace cantorelle {

// One step is one sixteenth note: the unit of the score columns, the lyric grid, the scroll bar
// and the sequencer's song-pointer time. A tick t lies in step t * 4 / Division.

// One note of a track.
struct NoteEvent {
  int32_t StartTick = 0;  // absolute tick of the note-on
  uint8_t Status = 0;     // the note-on status byte 0x90..0x9F (running status included)
  uint8_t Pitch = 0;      // MIDI note number
  int32_t Duration = 0;   // ticks to the paired note-off; 0 when none was paired

  bool operator==(const NoteEvent&) const = default;
};

// One note track. Notes are in the order of their note-on events, so StartTick never decreases.
struct TrackNotes {
  int32_t NoteCount = 0;         // == Notes.size()
  std::vector<NoteEvent> Notes;  // note i (one-based) is Notes[i - 1]
  // The text of the track's first track-name meta event (type 0x03), as UTF-8; empty when the
  // track has none.
  std::string Name;
  // The track's bytes in the loaded file as the MIDI reader walked them: its "MTrk" tag at
  // ChunkOffset, its end-of-track event ending just before ChunkEnd (the chunk's stated length
  // may say otherwise). Both 0 for a track that no reader gave.
  uint64_t ChunkOffset = 0;
  uint64_t ChunkEnd = 0;
  // The track's end-of-track event lacks its length byte: its chunk (or the file) ends right
  // behind "FF 2F", where ChunkEnd is. A save writes the event complete.
  bool EndOfTrackCut = false;
};

// The longest song the editor holds: its lyric grid has one entry per step, so a file whose last
// event lies absurdly late (a hostile delta time) must not make it allocate gigabytes. At 120
// beats a minute this is more than 145 hours of music.
inline constexpr int32_t kMaxSongLengthSteps = 1 << 22;

// The first tick of step s: the smallest tick t with t * 4 / Division == s. A lyric written there
// is read back on its own step whatever the division; Division * s / 4 truncated would put step 1
// of a division of 98 at tick 24, which lies in step 0.
inline int64_t StepStartTick(int32_t division, int64_t step) {
  return (int64_t{division} * step + 3) / 4;
}

// One syllable of a lyric at its own tick, as a file held it (UTF-8, its karaoke marker first).
struct TimedSyllable {
  int32_t Tick = 0;
  std::string Text;

  bool operator==(const TimedSyllable&) const = default;
};

// The steps whose lyrics are syllables at their own ticks, each step's in tick order.
using TimedSteps = std::map<int32_t, std::vector<TimedSyllable>>;

// The lyric of every step 0..L (UTF-8; empty = no lyric) and the edit cursor. A lyric is
// written at its step's first tick, unless the step is one of Timed: its lyric is the syllables
// that a file held on that step, each written at its own tick, and Text[step] is their texts
// joined, as the lyric box shows and edits it. An edit of such a step's lyric replaces its
// syllables with the one text typed, at the step's first tick.
struct LyricGrid {
  std::vector<std::string> Text;
  TimedSteps Timed;
  int32_t Current = 0;
};

// One singer of a duet (model/singers.h): the name the file and the window show, the colour of
// their syllables (0xRRGGBB) and the note track (1-based) their syllables go onto; 0 picks one.
struct SingerPart {
  std::string Name;
  uint32_t Colour = 0;
  int32_t MelodyTrack = 0;

  bool operator==(const SingerPart&) const = default;
};

// The one open song. Texts (lyrics, information lines) are held as UTF-8; the karaoke reader and
// writer convert them from and to the bytes of the file, in the song's text encoding.
struct Song {
  int32_t TrackCount = 0;
  int32_t Division = 0;
  int32_t OctaveShift = 0;
  std::vector<TrackNotes> Tracks;  // track t (one-based) is Tracks[t - 1]
  LyricGrid Lyrics;  // the first singer's lane: the song's one lane when it has one singer
  // The singers (model/singers.h): empty for a song of one default singer; otherwise one to
  // four, and MoreLanes holds the lanes of the second singer on (Singers.size() - 1 of them,
  // each with a text for every step of Lyrics).
  std::vector<SingerPart> Singers;
  std::vector<LyricGrid> MoreLanes;
  int32_t Length = 0;  // song length in steps; the grid holds steps 0..Length
  std::string SourcePath;
  bool SourceIsKar = false;
  std::string SavePath;
  std::array<std::string, 2> FileInfoLines;
  std::array<std::string, 3> SongInfoLines;
  // The bytes of the loaded file, kept since the load: the writer copies the tracks from them.
  std::vector<uint8_t> SourceBytes;
  // The encoding the file's texts are written in (a listed name of TextEncodings in
  // model/text_codec.h): windows-1252 for the songs the Load commands load, the imported file's
  // for an imported song, or the one the last Save As chose.
  std::string TextEncoding = "windows-1252";
  // The file's own bytes of its texts that held bytes the encoding does not define: a save in
  // that encoding writes them back.
  KeptBytes KeptTexts;
  // Saves add a track "Lyrics" of lyric events beside the karaoke tracks (the last Save As
  // chose so).
  bool WritesLyricEvents = false;
};

}  // namespace cantorelle
