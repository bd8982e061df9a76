#!/usr/bin/python3
"""A duet saved by cantorelle-kar, read with mido, and changed by mido as another program would.

Makes a song of two voices with mido, gives singer 1 ("Ann") and singer 2 ("Bob") their lyrics
with `write --lyrics --singer N --singer-name --singer-track`, then checks with mido (an
independent reader):
- the track list: the note tracks keep their places, and one track a singer, "Singer N: NAME",
  stands behind them, holding no notes, its first text the singer's colour and melody track and
  then the singer's lyrics at their ticks;
- the "Words" track holds both singers' lyrics merged, at their ticks (two syllables on one step
  joined, in singer order);
- a file mido only reads and writes again still opens with its singers;
- a file whose "Words" lyric mido changed opens with one singer and a note naming the file, and
  written again by the tool has no singer tracks.

Usage: kar_duet_by_mido.py PATH_TO_CANTORELLE_KAR
Exits 0 on success, 1 on a failed check, 77 (skip) when mido cannot be imported.
"""

import json
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the shared module leaves no cache beside the sources
from mido_reading import absolute, mido  # noqa: E402 - exits 77 without mido

DIVISION = 96
STEP = DIVISION // 4


def source_song(path):
    """Track 1 "Voice": notes on steps 0, 4, 8, 12; track 2 "Harmony": steps 2, 6, 10."""
    song = mido.MidiFile(type=1, ticks_per_beat=DIVISION)
    conductor = mido.MidiTrack([mido.MetaMessage("set_tempo", tempo=500000, time=0)])
    song.tracks.append(conductor)
    for name, channel, steps in (("Voice", 0, [0, 4, 8, 12]), ("Harmony", 1, [2, 6, 10])):
        track = mido.MidiTrack([mido.MetaMessage("track_name", name=name, time=0)])
        now = 0
        for step in steps:
            track.append(mido.Message("note_on", channel=channel, note=60, velocity=90,
                                      time=step * STEP - now))
            track.append(mido.Message("note_off", channel=channel, note=60, time=STEP))
            now = step * STEP + STEP
        song.tracks.append(track)
    song.save(path)


def track_name(track):
    for message in track:
        if message.type == "track_name":
            return message.name
    return ""


def texts(track):
    return [(tick, m.text) for tick, m in absolute(track) if m.type == "text"]


def notes(track):
    return [m for m in track if m.type == "note_on" and m.velocity > 0]


def run(tool, *args):
    return subprocess.run([tool, *args], capture_output=True, text=True)


def main():
    tool = sys.argv[1]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder:
        def file(name):
            return os.path.join(folder, name)

        source_song(file("song.mid"))
        with open(file("ann.tsv"), "w") as f:
            f.write("0\t\\Hel\n1\tlo\n8\tthere\n")
        with open(file("bob.tsv"), "w") as f:
            f.write("0\tHey\n6\tyou\n8\tthere\n")
        done = run(tool, "write", file("song.mid"), file("a.kar"), "--lyrics", file("ann.tsv"),
                   "--singer-name", "1=Ann", "--singer-name", "2=Bob")
        check(done.returncode == 0, f"write singer 1 failed: {done.stderr}")
        done = run(tool, "write", "--kar", file("a.kar"), file("duet.kar"), "--lyrics",
                   file("bob.tsv"), "--singer", "2", "--singer-track", "2=2")
        check(done.returncode == 0, f"write singer 2 failed: {done.stderr}")
        if failures:
            for failure in failures:
                print("FAILED:", failure)
            return 1

        duet = mido.MidiFile(file("duet.kar"))
        names = [track_name(track) for track in duet.tracks]
        print("track list of the saved duet:", names)
        check(names == ["", "Soft Karaoke", "Words", "Voice", "Harmony", "Singer 1: Ann",
                        "Singer 2: Bob"], f"track names {names}")
        words = [(tick, text) for tick, text in texts(duet.tracks[2]) if not text.startswith("@")]
        check(words == [(0, "\\Hel Hey"), (STEP, "lo"), (6 * STEP, "you"), (8 * STEP, "there")],
              f"Words {words}")
        check(texts(duet.tracks[5]) == [(0, "@Scolour=#1e6fd9;melody=1"), (0, "\\Hel"),
                                        (STEP, "lo"), (8 * STEP, "there")],
              f"Ann's track {texts(duet.tracks[5])}")
        check(texts(duet.tracks[6]) == [(0, "@Scolour=#d9366b;melody=2"), (0, "Hey"),
                                        (6 * STEP, "you"), (8 * STEP, "there")],
              f"Bob's track {texts(duet.tracks[6])}")
        check(not notes(duet.tracks[5]) and not notes(duet.tracks[6]), "notes in singer tracks")
        check(len(notes(duet.tracks[3])) == 4 and len(notes(duet.tracks[4])) == 3,
              "the note tracks moved")

        # mido reads and writes the file again: the singers stay.
        duet.save(file("resaved.kar"))
        inspected = run(tool, "inspect", "--kar", "--summary", file("resaved.kar"))
        check(inspected.returncode == 0 and inspected.stderr == "",
              f"inspect of mido's copy: {inspected.stderr}")
        if inspected.returncode == 0:
            song = json.loads(inspected.stdout)
            check([s["name"] for s in song["singers"]] == ["Ann", "Bob"],
                  f"singers of mido's copy {song['singers']}")
            check(song["singers"][1]["lyrics"] == [[0, "Hey"], [6, "you"], [8, "there"]],
                  f"Bob's lane {song['singers'][1]['lyrics']}")
            check(song["trackCount"] == 2, f"trackCount {song['trackCount']}")

        # mido changes a lyric of "Words": the song opens with one singer, and says so.
        for message in duet.tracks[2]:
            if message.type == "text" and message.text == "lo":
                message.text = "low"
        duet.save(file("changed.kar"))
        inspected = run(tool, "inspect", "--kar", file("changed.kar"))
        check(inspected.returncode == 0, f"inspect of the changed file: {inspected.stderr}")
        check(inspected.stderr.startswith("note: " + file("changed.kar") +
                                          " holds the tracks of a duet's singers"),
              f"the note {inspected.stderr!r}")
        if inspected.returncode == 0:
            song = json.loads(inspected.stdout)
            check(len(song["singers"]) == 1, f"singers {song['singers']}")
            check([1, "low"] in song["lyrics"], f"lyrics {song['lyrics']}")
        done = run(tool, "write", "--kar", file("changed.kar"), file("out.kar"))
        check(done.returncode == 0, f"write of the changed file: {done.stderr}")
        if done.returncode == 0:
            out = mido.MidiFile(file("out.kar"))
            names = [track_name(track) for track in out.tracks]
            check(names == ["", "Soft Karaoke", "Words", "Voice", "Harmony"],
                  f"tracks written from the changed file {names}")

    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the duet's Words track is the merge; its singers reopen, and drop when changed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
