#!/usr/bin/python3
"""Reads the .KAR files that `cantorelle-kar write --import` writes with an independent reader, mido.

Builds a format-0 song byte by byte (two channels, a tempo change, lyric events in windows-1251
with a carriage return and a line feed at syllable ends, one of them off the first tick of its
step), writes it with the tool in the imported encoding, in UTF-8, and with --lyric-events, and
checks with mido that the note tracks hold the channels' notes at their ticks, that the
information track names the encoding ("@E"), that the "Words" track carries the lyrics with
their markers at their own ticks (the syllable off its step's first tick stays there), and that
the "Lyrics" track, the last one, carries them as lyric events at those ticks in the recommended
form: a carriage return event before a new line, a line feed event before a new paragraph.

Usage: import_written_by_mido.py PATH_TO_CANTORELLE_KAR
Exits 0 on success, 1 on a failed check, 77 (skip) when mido cannot be imported.
"""

import os
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the shared module leaves no cache beside the sources
from mido_reading import absolute, mido, vlq  # noqa: E402 - exits 77 without mido

DIVISION = 98  # not a multiple of 4: a step's first tick is (98 * step + 3) // 4


def lyric(text):
    data = text if isinstance(text, bytes) else text.encode("cp1251")
    return b"\xff\x05" + vlq(len(data)) + data


def source_file():
    # (absolute tick, event bytes), in order.
    events = [
        (0, b"\xff\x51\x03\x07\xa1\x20"),  # tempo
        (0, lyric("При".encode("cp1251") + b"\r")),
        (0, b"\x90\x3c\x64"),
        (49, b"\x92\x30\x50"),
        (49, lyric("вет".encode("cp1251") + b"\n")),
        (100, lyric("мир")),  # step 4, whose first tick is 98
        (147, b"\xff\x51\x03\x0f\x42\x40"),  # a tempo change
        (147, b"\x82\x30\x40"),
        (196, b"\x80\x3c\x40"),
    ]
    data, last = b"", 0
    for tick, body in events:
        data += vlq(tick - last) + body
        last = tick
    data += b"\x00\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, DIVISION)
    return header + b"MTrk" + struct.pack(">I", len(data)) + data


WORDS = [(0, "При"), (49, "/вет"), (100, "\\мир")]
LYRIC_EVENTS = [(0, "При"), (49, "\r"), (49, "вет"), (100, "\n"), (100, "мир")]
NOTES = [[(0, "note_on", 0, 60), (196, "note_off", 0, 60)],
         [(49, "note_on", 2, 48), (147, "note_off", 2, 48)]]


def notes(track):
    return [(tick, m.type, m.channel, m.note) for tick, m in absolute(track)
            if m.type in ("note_on", "note_off")]


def texts(track, kind):
    # mido reads meta texts as latin-1: encoding them back gives the file's bytes.
    return [(tick, m.text.encode("latin-1")) for tick, m in absolute(track) if m.type == kind]


def track_name(track):
    names = [m.name for m in track if m.type == "track_name"]
    return names[0] if names else None


def main():
    tool = sys.argv[1]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    variants = [
        ("imported encoding", [], "cp1251", False),
        ("UTF-8", ["--text-encoding", "UTF-8"], "utf-8", False),
        ("lyric events", ["--lyric-events"], "cp1251", True),
        ("UTF-8 lyric events", ["--text-encoding=utf8", "--lyric-events"], "utf-8", True),
    ]
    marks = {"cp1251": b"@Ewindows-1251", "utf-8": b"@EUTF-8"}
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source.mid")
        with open(source, "wb") as f:
            f.write(source_file())
        for name, options, codec, lyric_events in variants:
            target = os.path.join(folder, name.replace(" ", "_") + ".kar")
            run = subprocess.run([tool, "write", "--import", source, target] + options,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                failures.append(f"{name}: write failed ({run.returncode}): {run.stderr}")
                continue
            written = mido.MidiFile(target)
            check(written.type == 1, f"{name}: type {written.type}")
            check(written.ticks_per_beat == DIVISION, f"{name}: division")
            tracks = written.tracks
            check(len(tracks) == 5 + int(lyric_events), f"{name}: {len(tracks)} tracks")
            if len(tracks) < 5:
                continue
            tempos = [(tick, m.tempo) for tick, m in absolute(tracks[0]) if m.type == "set_tempo"]
            check(tempos == [(0, 500000), (147, 1000000)], f"{name}: tempos {tempos}")
            info = [text for _, text in texts(tracks[1], "text")]
            check(marks[codec] in info, f"{name}: information texts {info}")
            check(track_name(tracks[2]) == "Words", f"{name}: track 2 {track_name(tracks[2])!r}")
            words = texts(tracks[2], "text")[1:]  # behind "@LENGL"
            expected = [(tick, text.encode(codec)) for tick, text in WORDS]
            check(words == expected, f"{name}: words {words}")
            check([notes(t) for t in tracks[3:5]] == NOTES,
                  f"{name}: notes {[notes(t) for t in tracks[3:5]]}")
            check(all(not texts(t, "lyrics") for t in tracks[:5]),
                  f"{name}: lyric events left in the karaoke or note tracks")
            if lyric_events:
                last = tracks[5]
                check(track_name(last) == "Lyrics", f"{name}: last track {track_name(last)!r}")
                events = texts(last, "lyrics")
                expected = [(tick, text.encode(codec)) for tick, text in LYRIC_EVENTS]
                check(events == expected, f"{name}: lyric events {events}")

    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the imported songs' files read back with mido as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
