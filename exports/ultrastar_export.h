#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exports/timed_lines.h"
#include "model/result.h"
#include "model/song.h"
#include "model/tempo_map.h"

namespace cantorelle::exports {

// An UltraStar song text (UTF-8 without a byte-order mark):
//   #VERSION:1.0.0   first
//   #TITLE, #ARTIST  the first two song information lines; where empty, the title is the song
//                    file's name (without folder and extension) and the artist "Unknown"
//   #MP3, #AUDIO     the audio file of the song, named by the caller (older players read #MP3,
//                    version 1.0.0 #AUDIO)
//   #BPM, #GAP       the clock of the notes: note positions count beats of 15 / BPM seconds (the
//                    file's BPM is a quarter of the beats a minute, so with #BPM set to the tempo
//                    in quarter notes a minute one beat is one sixteenth note, one step);
//                    beat 0 lies #GAP milliseconds into the audio
//   ": START LENGTH PITCH TEXT" one note a syllable ("F" in place of ":" where no melody note
//                    sounds); PITCH is the MIDI pitch of the melody note minus 60; LENGTH runs
//                    to the end of the note or the next syllable, whichever is first, and at
//                    least 1 (a syllable without a note lasts a quarter note at most); TEXT
//                    ends with a space where its word ends (the space that begins a word in the
//                    lyrics moves to the end of the word before it)
//   "- BEAT"         a line break before each line after the first, at the end of the last
//                    note before it (never inside a sung note)
//   "E"              the end.
// With one tempo, #BPM is that tempo and a beat is a step. With tempo changes #BPM is the
// fastest tempo of the song (doubled while two syllables would share a beat) and every note
// lies at the beat nearest its real time, so that none is off by more than half a beat.
// melodies are the singers' melody tracks, one-based track numbers of the song, 0 for none
// (every note then "F"). Fails with a message when the song has no lyrics or no such track.
//
// A song of two or more singers with lyrics is written as a duet file: after #GAP, "#P1:NAME",
// "#P2:NAME", ... name the singers, and each singer's part follows its line "P1", "P2", ...: a
// complete part of its own, its notes from the singer's lane with the pitches of the singer's
// melody track and its own line breaks. A line that singers sing together is in each of their
// parts. One clock (#BPM, #GAP) serves every part; a singer without lyrics has no part, and a
// song in which only one singer has lyrics is written as that singer's plain file. With singer
// (zero-based, in range) the file is that singer's part alone, as a plain file.
Result<std::string> ExportUltraStar(const Song& song, const TempoMap& tempo,
                                    const SingerMelodies& melodies, std::string_view audioFileName,
                                    std::optional<int32_t> singer = std::nullopt);

}  // namespace cantorelle::exports
