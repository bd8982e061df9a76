"""What the tests of the tool's progress lines share: a small format-1 song built byte by byte,
and a run of the tool with standard error on a pseudo-terminal, as a user's terminal is."""
import os
import struct
import subprocess


def format1_song(events):
    """A format-1 file at division 96: a conductor track (120 quarters a minute), then one track of
    events (delta-timed bytes), whose end-of-track event is added here."""
    conductor = b"\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00"
    chunks = b""
    for body in (conductor, events + b"\x00\xff\x2f\x00"):
        chunks += b"MTrk" + struct.pack(">I", len(body)) + body
    return b"MThd" + struct.pack(">IHHH", 6, 1, 2, 96) + chunks


def run_on_terminal(args, timeout, env=None):
    """Runs args with standard output on a pipe and standard error on a pseudo-terminal; returns
    the finished run and every byte the terminal got."""
    master, slave = os.openpty()
    run = subprocess.run(args, stdout=subprocess.PIPE, stderr=slave, env=env, timeout=timeout)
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
    return run, err
