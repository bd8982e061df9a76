#!/usr/bin/python3
"""Karaoke files saved in windows-1251, Shift_JIS and UTF-8, read back by every path and by mido.

Builds a format-1 song byte by byte whose lyric events, in the encoding under test, put two
syllables on one sixteenth step ("like" at tick 96 and "er" at tick 108, both in step 4 at
division 96). For each encoding it imports the song and saves it in that encoding
(`write --import`), then checks:
- with mido (an independent reader): the information track holds the "@E" text naming the
  encoding, and the "Words" track holds each syllable as its own text event at its own tick,
  in the encoding's bytes;
- that `inspect --kar` reads the saved file in that encoding (its texts, "encoding", and each
  syllable with its tick when it is not its step's first);
- that `export --kar` writes the words as they are (no mojibake) and `write --kar` (the load
  path of Load KAR File, then a save) writes the same "Words" track again.

Usage: kar_texts_by_mido.py PATH_TO_CANTORELLE_KAR
Exits 0 on success, 1 on a failed check, 77 (skip) when mido cannot be imported.
"""

import json
import os
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the shared module leaves no cache beside the sources
from mido_reading import absolute, mido, vlq  # noqa: E402 - exits 77 without mido

DIVISION = 96


def chunk(data):
    return b"MTrk" + struct.pack(">I", len(data)) + data


def source_file(syllables, codec):
    """syllables: (tick, text) pairs, written as lyric events in codec beside a few notes."""
    events = [(0, b"\xff\x03\x05Voice")]
    for tick, text in syllables:
        data = text.encode(codec)
        events.append((tick, b"\x90\x3c\x64"))
        events.append((tick, b"\xff\x05" + vlq(len(data)) + data))
        events.append((tick + 10, b"\x80\x3c\x40"))
    events.sort(key=lambda event: event[0])
    data, last = b"", 0
    for tick, body in events:
        data += vlq(tick - last) + body
        last = tick
    conductor = chunk(b"\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00")
    melody = chunk(data + b"\x00\xff\x2f\x00")
    return b"MThd" + struct.pack(">IHHH", 6, 1, 2, DIVISION) + conductor + melody


# (listed name, Python codec, the song's syllables at their ticks)
CASES = [
    ("windows-1251", "cp1251", [(0, "При"), (96, "like"), (108, "ер"), (192, "мир")]),
    ("Shift_JIS", "cp932", [(0, "さくら"), (96, "like"), (108, "ソ"), (192, "春")]),
    ("UTF-8", "utf-8", [(0, "Ça"), (96, "like"), (108, "☃"), (192, "ü")]),
]


def texts(track):
    # mido reads meta texts as latin-1: encoding them back gives the file's bytes.
    return [(tick, m.text.encode("latin-1")) for tick, m in absolute(track) if m.type == "text"]


def words_track(path):
    tracks = mido.MidiFile(path).tracks
    return texts(tracks[1]), texts(tracks[2])


def run(tool, *args):
    return subprocess.run([tool, *args], capture_output=True)


def main():
    tool = sys.argv[1]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder:
        for name, codec, syllables in CASES:
            source = os.path.join(folder, f"{codec}.mid")
            saved = os.path.join(folder, f"{codec}.kar")
            with open(source, "wb") as f:
                f.write(source_file(syllables, codec))
            done = run(tool, "write", "--import", source, saved, "--encoding", name,
                       "--text-encoding", name)
            if done.returncode != 0:
                failures.append(f"{name}: write --import failed: {done.stderr!r}")
                continue

            info, words = words_track(saved)
            check((0, b"@E" + name.encode()) in info, f"{name}: information texts {info}")
            expected = [(tick, text.encode(codec)) for tick, text in syllables]
            check(words[-len(syllables):] == expected, f"{name}: words {words}")

            inspected = run(tool, "inspect", "--kar", "--summary", saved)
            check(inspected.returncode == 0, f"{name}: inspect --kar failed")
            if inspected.returncode == 0:
                song = json.loads(inspected.stdout)
                check(song.get("encoding") == name, f"{name}: inspect encoding {song.get('encoding')}")
                want = []
                for tick, text in syllables:
                    entry = [tick * 4 // DIVISION, text]
                    if tick * 4 % DIVISION:
                        entry.append(tick)
                    want.append(entry)
                check(song["lyrics"] == want, f"{name}: inspect lyrics {song['lyrics']}")

            lrc = os.path.join(folder, f"{codec}.lrc")
            exported = run(tool, "export", "--kar", saved, lrc, "--lrc")
            check(exported.returncode == 0, f"{name}: export --kar failed {exported.stderr!r}")
            if exported.returncode == 0:
                with open(lrc, encoding="utf-8") as f:
                    shown = f.read()
                for _, text in syllables:
                    check(text in shown, f"{name}: {text!r} not in the LRC file {shown!r}")

            again = os.path.join(folder, f"{codec}-again.kar")
            resaved = run(tool, "write", "--kar", saved, again)
            check(resaved.returncode == 0, f"{name}: write --kar failed {resaved.stderr!r}")
            if resaved.returncode == 0:
                check(words_track(again) == (info, words), f"{name}: resaved {words_track(again)}")

    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the saved songs read back in their encodings, each syllable at its tick")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
