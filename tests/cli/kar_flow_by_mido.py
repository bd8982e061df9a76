#!/usr/bin/python3
"""Reads a .KAR file that "cantorelle-kar write --flow" writes with an independent reader, mido.

Builds a format-1 source file byte by byte: a melody track named "Lead" (its notes at the first
tick of their steps, a chord among them) behind a drum track on MIDI channel 10 with more notes,
at a division that is not a multiple of 4. Flows a lyrics text onto it with the tool, picking the melody as
the editor does, and checks with mido that the "Words" track carries every syllable, with its
marks, at the tick of the note start it was flowed onto, in order, and that a held note ("_")
gets none.

Usage: kar_flow_by_mido.py PATH_TO_CANTORELLE_KAR
Exits 0 on success, 1 on a failed check, 77 (skip) when mido cannot be imported.
"""

import os
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the shared module leaves no cache beside the sources
from mido_reading import absolute, mido, vlq  # noqa: E402 - exits 77 without mido

DIVISION = 98


def track(events):
    """events: (absolute tick, bytes) pairs in order; the end-of-track event is added."""
    data = b""
    now = 0
    for tick, body in events:
        data += vlq(tick - now) + body
        now = tick
    data += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def step_tick(step):
    return (DIVISION * step + 3) // 4


# The melody's note starts, in steps, and the pitches sounding there (a chord on step 6).
MELODY = [(0, [60]), (2, [62]), (4, [64]), (6, [65, 69]), (9, [67]), (12, [64]), (13, [62]),
          (16, [60])]
TEXT = "Twin-kle _ twin-kle\n\nlit--tle star"
# What each note start gets, in order; None for the held note.
EXPECTED = ["Twin", "kle", None, " twin", "kle", "\\lit-", "tle", " star"]


def source_file():
    conductor = track([(0, b"\xff\x51\x03\x07\xa1\x20")])
    melody_events = [(0, b"\xff\x03\x04Lead")]  # the name picks it as the melody
    for step, pitches in MELODY:
        start = step_tick(step)
        for pitch in pitches:
            melody_events.append((start, bytes([0x90, pitch, 100])))
        for pitch in pitches:
            melody_events.append((start + 20, bytes([0x80, pitch, 0])))
    melody = track(melody_events)
    drum_events = []
    for step in range(0, 18):  # more notes than the melody, on channel 10
        drum_events.append((step_tick(step), b"\x99\x24\x64"))
        drum_events.append((step_tick(step) + 10, b"\x89\x24\x00"))
    drums = track(drum_events)
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 3, DIVISION)
    return header + conductor + drums + melody


def main():
    tool = sys.argv[1]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source.mid")
        target = os.path.join(folder, "target.kar")
        text = os.path.join(folder, "lyrics.txt")
        with open(source, "wb") as f:
            f.write(source_file())
        with open(text, "w", encoding="utf-8", newline="") as f:
            f.write(TEXT)
        run = subprocess.run([tool, "write", source, target, "--flow", text],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(f"write --flow failed ({run.returncode}): {run.stderr}")
            return 1

        written = mido.MidiFile(target)
        words = written.tracks[2]
        # mido decodes meta texts as latin-1: encoding them back gives the file's bytes.
        lyrics = [(tick, m.text.encode("latin-1").decode("cp1252"))
                  for tick, m in absolute(words)
                  if m.type == "text" and not m.text.startswith("@")]
        melody = [track for track in written.tracks
                  if any(m.type == "note_on" and m.channel == 0 for m in track)]
        check(len(melody) == 1, f"{len(melody)} melody tracks")
        note_starts = sorted({tick for tick, m in absolute(melody[0])
                              if m.type == "note_on" and m.velocity > 0})
        check(note_starts == [step_tick(step) for step, _ in MELODY],
              f"melody note starts {note_starts}")
        expected = [(tick, syllable) for tick, syllable in zip(note_starts, EXPECTED)
                    if syllable is not None]
        check(lyrics == expected, f"lyrics {lyrics}, expected {expected}")

    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("every flowed syllable reads back with mido at its note's tick")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
