"""What the tests that read the tool's files with mido, an independent reader, share: mido itself
(where it cannot be imported, the importing test is skipped: exit 77), the variable-length
numbers of the source files they build byte by byte, and a track's messages at their ticks."""
import sys

try:
    import mido  # noqa: F401 - the tests take it from here
except ImportError as error:  # pragma: no cover - depends on the machine
    print(f"skipped: mido cannot be imported ({error})")
    sys.exit(77)


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def absolute(track):
    """The track's messages as (absolute tick, message) pairs."""
    tick, out = 0, []
    for message in track:
        tick += message.time
        out.append((tick, message))
    return out
