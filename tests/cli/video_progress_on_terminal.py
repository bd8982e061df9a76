#!/usr/bin/env python3
"""export --mp4 on a terminal: the progress line (the frames done of the total, the time left) is
drawn on standard error when it is a terminal and cleared at the end; the video is written."""
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # the shared module leaves no cache beside the sources
from terminal_run import format1_song, run_on_terminal  # noqa: E402


def song():
    # A format-1 file: a conductor track (120 quarters a minute), then a track of eight notes of
    # a step each, every other step, with a lyric on each.
    events = b""
    for i, text in enumerate([b"Ka", b"ra", b"o ", b"ke ", b"sing", b"a", b"long ", b"now"]):
        events += (b"\x30" if i else b"\x00") + b"\xff\x05" + bytes([len(text)]) + text
        events += b"\x00" + bytes([0x90, 60 + i, 64]) + b"\x18" + bytes([0x80, 60 + i, 0])
    return format1_song(events)


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "song.mid")
        target = os.path.join(folder, "song.mp4")
        with open(source, "wb") as out:
            out.write(song())
        run, err = run_on_terminal([tool, "export", "--import", source, target, "--mp4"],
                                   timeout=120)
        assert run.returncode == 0, (run.returncode, err)
        text = err.decode("utf-8", "replace")
        last = re.findall(r"export: rendering " + re.escape(target) + r": frame (\d+) of (\d+), ",
                          text)
        assert len(last) >= 2 and last[-1][0] == last[-1][1], text  # the last line: all done
        assert " left" in text, text
        assert text.endswith("\r\x1b[K"), repr(text[-40:])  # the line is cleared at the end
        assert run.stdout == b"", run.stdout
        assert os.path.getsize(target) > 0
    print("progress line drawn on the terminal and cleared; the video written")


if __name__ == "__main__":
    main()
