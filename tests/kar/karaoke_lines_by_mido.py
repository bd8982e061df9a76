#!/usr/bin/python3
"""Checks the editor's karaoke lines against those a player reading the saved file makes.

karaoke_lines_dump writes a karaoke file and the lines the editor makes of its lyrics. This
script reads the file with mido, an independent reader, takes the lyric texts of the "Words"
track, builds lines as a karaoke player does (a text beginning with "/" starts a line, one
beginning with "\\" a paragraph; the marker is not shown; a text holding only its marker breaks
at the next text that shows something; texts beginning with "@" are tags, not lyrics), and
compares the two.

Usage: karaoke_lines_by_mido.py PATH_TO_KARAOKE_LINES_DUMP
Exits 0 when the lines agree, 1 when not, 77 (skip) when mido cannot be imported.
"""

import os
import subprocess
import sys
import tempfile

try:
    import mido
except ImportError as error:  # pragma: no cover - depends on the machine
    print(f"skipped: mido cannot be imported ({error})")
    sys.exit(77)


def player_lines(path):
    song = mido.MidiFile(path)
    words = [t for t in song.tracks if any(m.type == "track_name" and m.name == "Words"
                                            for m in t)]
    if len(words) != 1:
        raise SystemExit(f"{len(words)} tracks named Words")
    out = []
    pending = "P"
    tick = 0
    for message in words[0]:
        tick += message.time
        if message.type not in ("text", "lyrics"):
            continue
        # mido decodes meta texts as latin-1: encoding them back gives the file's bytes.
        text = message.text.encode("latin-1").decode("cp1252")
        if text.startswith("@"):
            continue
        mark = {"\\": "P", "/": "L"}.get(text[:1], "S")
        if mark == "P" or (mark == "L" and pending == "S"):
            pending = mark
        shown = text[1:] if mark != "S" else text
        if not shown:
            continue
        out.append((pending, tick, shown))
        pending = "S"
    return out


def editor_lines(path):
    out = []
    with open(path, encoding="utf-8", newline="\n") as f:
        for row in f.read().split("\n"):
            if row:
                kind, tick, text = row.split("\t", 2)
                out.append((kind, int(tick), text))
    return out


def main():
    with tempfile.TemporaryDirectory() as folder:
        kar = os.path.join(folder, "song.kar")
        lines = os.path.join(folder, "lines.txt")
        run = subprocess.run([sys.argv[1], kar, lines], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"dump failed ({run.returncode}): {run.stderr}")
            return 1
        player, editor = player_lines(kar), editor_lines(lines)
    if player != editor:
        print("the lines differ")
        print("player:", player)
        print("editor:", editor)
        return 1
    paragraphs = sum(1 for kind, _, _ in player if kind == "P")
    breaks = sum(1 for kind, _, _ in player if kind == "L")
    if paragraphs < 3 or breaks < 3:
        print(f"the fixture lost its markers: {paragraphs} paragraphs, {breaks} line breaks")
        return 1
    print(f"{len(player)} syllables in {paragraphs} paragraphs agree with mido's reading")
    return 0


if __name__ == "__main__":
    sys.exit(main())
