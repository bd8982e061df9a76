#!/usr/bin/env python3
"""export --mp4 on a terminal: the progress line (the frames done of the total, the time left) is
drawn on standard error when it is a terminal and cleared at the end; the video is written."""
import os
import re
import struct
import subprocess
import sys
import tempfile


def song():
    # A format-1 file: a conductor track (120 quarters a minute), then a track of eight notes of
    # a step each, every other step, with a lyric on each.
    conductor = b"\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00"
    events = b""
    for i, text in enumerate([b"Ka", b"ra", b"o ", b"ke ", b"sing", b"a", b"long ", b"now"]):
        events += (b"\x30" if i else b"\x00") + b"\xff\x05" + bytes([len(text)]) + text
        events += b"\x00" + bytes([0x90, 60 + i, 64]) + b"\x18" + bytes([0x80, 60 + i, 0])
    events += b"\x00\xff\x2f\x00"
    chunks = b""
    for body in (conductor, events):
        chunks += b"MTrk" + struct.pack(">I", len(body)) + body
    return b"MThd" + struct.pack(">IHHH", 6, 1, 2, 96) + chunks


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "song.mid")
        target = os.path.join(folder, "song.mp4")
        with open(source, "wb") as out:
            out.write(song())
        master, slave = os.openpty()
        run = subprocess.run([tool, "export", "--import", source, target, "--mp4"],
                             stdout=subprocess.PIPE, stderr=slave, timeout=120)
        os.close(slave)
        err = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            err += chunk
        os.close(master)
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
