#!/usr/bin/python3
"""Reads a .KAR file that cantorelle-kar writes with an independent reader, mido.

Builds a format-1 source file byte by byte, writes it as a karaoke file with lyrics and
information lines, and checks with mido that every source track comes through unchanged (the
notes at the same absolute ticks, and every other message) and that the "Words" track carries
each lyric at the first tick of its step, (division * step + 3) // 4.

Usage: kar_read_by_mido.py PATH_TO_CANTORELLE_KAR
Exits 0 on success, 1 on a failed check, 77 (skip) when mido cannot be imported.
"""

import os
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the shared module leaves no cache beside the sources
from mido_reading import absolute, mido, vlq  # noqa: E402 - exits 77 without mido

DIVISION = 98  # not a multiple of 4: step s lies at the first tick t with t * 4 // 98 == s


def chunk(tag, data):
    return tag + struct.pack(">I", len(data)) + data


def track(events):
    """events: (delta, bytes) pairs; the end-of-track event is added."""
    data = b"".join(vlq(delta) + body for delta, body in events)
    return chunk(b"MTrk", data + b"\x00\xff\x2f\x00")


def source_file():
    conductor = track([
        (0, b"\xff\x51\x03\x07\xa1\x20"),  # tempo
        (0, b"\xff\x58\x04\x04\x02\x18\x08"),  # time signature
    ])
    melody = track([
        (0, b"\xff\x03\x06Melody"),
        (0, b"\xc0\x00"),
        (0, b"\x90\x3c\x64"),
        (49, b"\x3c\x00"),  # running status: note-on of velocity 0
        (0, b"\x3e\x64"),
        (49, b"\x80\x3e\x40"),
        (0, b"\x90\x40\x64"),
        (0, b"\xf0\x03\x7e\x09\xf7"),  # system exclusive
        (98, b"\x90\x40\x00"),  # an explicit status: sysex ends running status for mido
        (0, b"\xff\x01\x04text"),
        (0, b"\x90\x41\x50"),
        (196, b"\x80\x41\x00"),
    ])
    bass = track([
        (0, b"\xc1\x20"),
        (0, b"\x91\x30\x50"),
        (0, b"\xb1\x07\x64"),
        (196, b"\x81\x30\x00"),
        (0, b"\x91\x2b\x50"),
        (196, b"\x2b\x00"),
        (0, b"\xe1\x00\x40"),
    ])
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 3, DIVISION)
    return header + conductor + melody + bass


# Even steps: at division 98 an odd step's tick falls into the step before, which a save refuses.
LYRICS = {0: "Twin", 2: "kle ", 4: "\ttab", 6: "caf\u00e9 \u20ac", 14: "end"}
FILE_INFO = ["First line", "Second \u00e9"]
SONG_INFO = ["Title"]


def notes(track_messages):
    return [(tick, m.type, m.channel, m.note, m.velocity)
            for tick, m in absolute(track_messages)
            if m.type in ("note_on", "note_off")]


def texts(track_messages):
    # mido decodes meta texts as latin-1: encoding them back gives the file's bytes.
    return [(tick, m.text.encode("latin-1")) for tick, m in absolute(track_messages)
            if m.type == "text"]


def track_name(track_messages):
    names = [m.name for m in track_messages if m.type == "track_name"]
    return names[0] if names else None


def main():
    tool = sys.argv[1]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source.mid")
        target = os.path.join(folder, "target.kar")
        lyrics = os.path.join(folder, "lyrics.tsv")
        with open(source, "wb") as f:
            f.write(source_file())
        with open(lyrics, "w", encoding="utf-8", newline="") as f:
            f.write("".join(f"{step}\t{text}\n" for step, text in LYRICS.items()))
        command = [tool, "write", source, target, "--lyrics", lyrics]
        for line in FILE_INFO:
            command += ["--file-info", line]
        for line in SONG_INFO:
            command += ["--song-info", line]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"write failed ({run.returncode}): {run.stderr}")
            return 1

        original = mido.MidiFile(source)
        written = mido.MidiFile(target)
        check(written.type == 1, f"type {written.type}")
        check(written.ticks_per_beat == DIVISION, f"division {written.ticks_per_beat}")
        check(len(written.tracks) == len(original.tracks) + 2,
              f"{len(written.tracks)} tracks for a source of {len(original.tracks)}")
        copied = [written.tracks[0]] + list(written.tracks[3:])
        for index, (before, after) in enumerate(zip(original.tracks, copied)):
            check(notes(before) == notes(after), f"notes of source track {index} changed")
            check(list(before) == list(after), f"messages of source track {index} changed")
        check(sum(len(notes(t)) for t in original.tracks) == 12, "the fixture's notes")

        info, words = written.tracks[1], written.tracks[2]
        check(track_name(info) == "Soft Karaoke", f"track 1 named {track_name(info)!r}")
        check(track_name(words) == "Words", f"track 2 named {track_name(words)!r}")
        expected_info = [b"@KMIDI KARAOKE FILE", b"@V0100",
                         b"@ILyrics entered with Cantorelle Creator 1.0"]
        expected_info += [b"@I" + line.encode("cp1252") for line in FILE_INFO]
        check([text for _, text in texts(info)] == expected_info,
              f"information texts {texts(info)}")
        expected_words = [(0, b"@LENGL")] + [(0, b"@T" + line.encode("cp1252"))
                                             for line in SONG_INFO]
        expected_words += [((DIVISION * step + 3) // 4, text.encode("cp1252"))
                           for step, text in sorted(LYRICS.items())]
        check(texts(words) == expected_words, f"words texts {texts(words)}")

    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the written file reads back with mido as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
