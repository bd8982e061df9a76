#!/usr/bin/env python3
"""Writes the sample song: the first eight bars of Beethoven's "Ode to Joy" (1824, public
domain) with the words of Schiller's "An die Freude" (1785, public domain).

  sample.mid         format 1, division 96: a conductor track (name, tempo, time signature)
                     and two note tracks, melody and bass, with running status
  sample-lyrics.tsv  one syllable per melody note, "step<TAB>text", for cantorelle-kar write
  sample.kar         with --tool PATH: sample.mid with those lyrics and information lines,
                     written by that cantorelle-kar

Only the standard library is used. Run it from anywhere: the files land next to this script.
"""

import argparse
import os
import struct
import subprocess

DIVISION = 96  # ticks per quarter note; one step (a sixteenth) is 24 ticks
QUARTER = DIVISION
BAR = 4 * QUARTER

C3, D3, E3, G2, B2 = 48, 50, 52, 43, 47
C4, D4, E4, F4, G4 = 60, 62, 64, 65, 67

# The melody: (pitch, length in quarters), eight bars of 4/4.
PHRASE = [(E4, 1), (E4, 1), (F4, 1), (G4, 1), (G4, 1), (F4, 1), (E4, 1), (D4, 1),
          (C4, 1), (C4, 1), (D4, 1), (E4, 1)]
MELODY = (PHRASE + [(E4, 1.5), (D4, 0.5), (D4, 2)] +
          PHRASE + [(D4, 1.5), (C4, 0.5), (C4, 2)])

# The bass: two half notes a bar.
BASS = [C3, E3, G2, B2, C3, E3, G2, G2, C3, E3, G2, B2, C3, E3, G2, C3]

# One syllable per melody note; a leading "/" starts a new line of the karaoke display.
SYLLABLES = ["Freu", "de, ", "sch\u00f6", "ner ", "G\u00f6t", "ter", "fun", "ken, ",
             "Toch", "ter ", "aus ", "E", "ly", "si", "um, ",
             "/Wir ", "be", "tre", "ten ", "feu", "er", "trun", "ken, ",
             "Himm", "li", "sche, ", "dein ", "Hei", "lig", "tum!"]

FILE_INFO = ["Ode to Joy, a sample song", "Music: L. van Beethoven (1824)"]
SONG_INFO = ["An die Freude", "Words: Friedrich Schiller (1785)"]


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def meta(kind, data):
    return bytes([0xFF, kind, len(data)]) + data


def track_chunk(events):
    """events: (absolute tick, event bytes), in time order; end of track at the last tick."""
    data = b""
    now = 0
    for tick, body in events:
        data += vlq(tick - now) + body
        now = tick
    return b"MTrk" + struct.pack(">I", len(data)) + data


def note_events(channel, notes, velocity):
    """notes: (start tick, length in ticks, pitch). Note-ons under running status, each note
    ended by a note-on of velocity 0 a little before the next one starts."""
    on = 0x90 | channel
    events = []
    for start, length, pitch in notes:
        events.append((start, (pitch, velocity)))
        events.append((start + length - 4, (pitch, 0)))
    events.sort(key=lambda e: (e[0], e[1][1]))  # at equal ticks the note-off first
    out = []
    first = True
    for tick, (pitch, vel) in events:
        out.append((tick, (bytes([on]) if first else b"") + bytes([pitch, vel])))
        first = False
    return out


def melody_notes():
    notes, tick = [], 0
    for pitch, quarters in MELODY:
        length = int(quarters * QUARTER)
        notes.append((tick, length, pitch))
        tick += length
    return notes


def sample_midi():
    end = 8 * BAR
    conductor = track_chunk([
        (0, meta(0x03, b"Ode to Joy")),
        (0, meta(0x58, bytes([4, 2, 24, 8]))),  # 4/4
        (0, meta(0x51, (600000).to_bytes(3, "big"))),  # 100 quarter notes a minute
        (end, meta(0x2F, b"")),
    ])
    melody = track_chunk(
        [(0, meta(0x03, b"Melody")), (0, bytes([0xC0, 73]))] +  # flute
        note_events(0, melody_notes(), 96) + [(end, meta(0x2F, b""))])
    bass_notes = [(i * 2 * QUARTER, 2 * QUARTER, pitch) for i, pitch in enumerate(BASS)]
    bass = track_chunk(
        [(0, meta(0x03, b"Bass")), (0, bytes([0xC1, 32]))] +  # acoustic bass
        note_events(1, bass_notes, 80) + [(end, meta(0x2F, b""))])
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 3, DIVISION)
    return header + conductor + melody + bass


def lyrics_tsv():
    steps = [start * 4 // DIVISION for start, _, _ in melody_notes()]
    assert len(steps) == len(SYLLABLES)
    return "".join(f"{step}\t{text}\n" for step, text in zip(steps, SYLLABLES))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", help="cantorelle-kar, to write sample.kar as well")
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    mid = os.path.join(here, "sample.mid")
    tsv = os.path.join(here, "sample-lyrics.tsv")
    with open(mid, "wb") as f:
        f.write(sample_midi())
    with open(tsv, "w", encoding="utf-8", newline="") as f:
        f.write(lyrics_tsv())
    if args.tool:
        command = [args.tool, "write", mid, os.path.join(here, "sample.kar"), "--lyrics", tsv]
        for line in FILE_INFO:
            command += ["--file-info", line]
        for line in SONG_INFO:
            command += ["--song-info", line]
        subprocess.run(command, check=True)


if __name__ == "__main__":
    main()
