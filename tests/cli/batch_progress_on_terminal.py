#!/usr/bin/env python3
"""batch check on a terminal: the progress line (files done of the total, the rate) is drawn on
standard error when it is a terminal and cleared before the summary; standard output, a pipe,
gets the summary line only."""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # the shared module leaves no cache beside the sources
from terminal_run import format1_song, run_on_terminal  # noqa: E402


def song(pitch):
    # A format-1 file: a conductor track, then one track with two notes and a lyric each.
    events = b""
    for i, text in enumerate([b"la", b" lo"]):
        events += b"\x00\xff\x05" + bytes([len(text)]) + text
        events += b"\x00" + bytes([0x90, pitch + i, 64]) + b"\x60" + bytes([0x80, pitch + i, 0])
    return format1_song(events)


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        for i in range(30):
            with open(os.path.join(folder, "song%02d.mid" % i), "wb") as out:
                out.write(song(50 + i))
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(folder, "cache"))
        run, err = run_on_terminal([tool, "batch", "check", folder, "--no-cache", "--jobs", "2"],
                                   timeout=60, env=env)
        assert run.returncode == 0, (run.returncode, err)
        text = err.decode("utf-8", "replace")
        assert "30 of 30 files" in text, text
        assert " a second" in text, text
        assert text.endswith("\r\x1b[K"), repr(text[-40:])  # the line is cleared at the end
        out = run.stdout.decode()
        assert out.endswith("30 songs checked: 30 with lyrics, 0 unreadable, 0 duplicates, "
                            "0 with problems (0 from the cache)\n"), out
        assert "\r" not in out
    print("progress line drawn on the terminal and cleared; summary on standard output")


if __name__ == "__main__":
    main()
