#!/usr/bin/python3
"""Checks the installed editor.

  packaging_test.py tree BUILD SOURCE   installs BUILD into a temporary prefix and checks the
                                        tree: the programs, the menu entry, the icons; then runs
                                        the installed tool's play and the editor from the entry
  packaging_test.py deb BUILD SOURCE    makes the Debian package with cpack and checks its
                                        control fields and its file list

Prints every failed check and exits 1 when there was one.
"""

import os
import shlex
import struct
import subprocess
import sys
import tempfile

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
PROGRAMS = ["cantorelle", "cantorelle-kar", "cantorelle-kar-play"]
DESKTOP = "share/applications/cantorelle.desktop"
SVG = "share/icons/hicolor/scalable/apps/cantorelle.svg"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, timeout=120, **kwargs):
    """The finished process; one that outlives the timeout is killed and fails with status -9."""
    try:
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=timeout, **kwargs)
    except subprocess.TimeoutExpired as expired:
        output = expired.stdout or b""
        if isinstance(output, bytes):
            output = output.decode(errors="replace")
        return subprocess.CompletedProcess(args, -9, output, f"{args[0]} still ran after {timeout} s")


def png_size(path):
    """The width and height in a PNG's IHDR chunk, or None when the file is no PNG."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key] = value
    return entry


def quiet_environment():
    env = dict(os.environ)
    env.update({"QT_QPA_PLATFORM": "offscreen", "CANTORELLE_AUDIO_DRIVERS": "none"})
    for name in ("CANTORELLE_FONT_DIR", "CANTORELLE_SOUNDFONT"):
        env.pop(name, None)
    return env


def check_tree(build, source):
    with tempfile.TemporaryDirectory(prefix="cantorelle-install-") as prefix:
        result = run(["cmake", "--install", build, "--prefix", prefix])
        if not check(result.returncode == 0, "cmake --install failed:\n" + result.stderr):
            return

        for program in PROGRAMS:
            path = os.path.join(prefix, "bin", program)
            check(os.path.isfile(path) and os.access(path, os.X_OK),
                  f"bin/{program} is not installed as a program")
        for size in ICON_SIZES:
            relative = f"share/icons/hicolor/{size}x{size}/apps/cantorelle.png"
            path = os.path.join(prefix, relative)
            if check(os.path.isfile(path), f"{relative} is not installed"):
                check(png_size(path) == (size, size),
                      f"{relative} is {png_size(path)}, not a {size}x{size} PNG")
        svg = os.path.join(prefix, SVG)
        if check(os.path.isfile(svg), f"{SVG} is not installed"):
            with open(svg, encoding="utf-8") as f:
                check("<svg" in f.read(), f"{SVG} holds no SVG")

        desktop = os.path.join(prefix, DESKTOP)
        if not check(os.path.isfile(desktop), f"{DESKTOP} is not installed"):
            return
        result = run(["desktop-file-validate", desktop])
        check(result.returncode == 0 and not result.stdout.strip(),
              "desktop-file-validate: " + result.stdout + result.stderr)
        entry = desktop_entry(desktop)
        exec_line = shlex.split(entry.get("Exec", ""))
        check(exec_line[:1] == ["cantorelle"] and "%f" in exec_line,
              f"Exec={entry.get('Exec')} does not start the editor on the opened file")
        check(entry.get("Icon") == "cantorelle", f"Icon={entry.get('Icon')} is not the icon")
        check({"audio/midi", "audio/x-midi"} <= set(entry.get("MimeType", "").split(";")),
              f"MimeType={entry.get('MimeType')} misses the MIDI types")
        check(set(entry.get("Categories", "").split(";")) >= {"AudioVideo", "Audio", "Midi"},
              f"Categories={entry.get('Categories')}")

        env = quiet_environment()
        env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "")

        # The installed tool finds the play program beside it.
        wav = os.path.join(prefix, "sample.wav")
        result = run([os.path.join(prefix, "bin", "cantorelle-kar"), "play",
                      os.path.join(source, "samples", "sample.mid"), "--to", "8", "--wav", wav],
                     env=env)
        if check(result.returncode == 0, "installed cantorelle-kar play failed:\n" + result.stderr):
            with open(wav, "rb") as f:
                check(f.read(4) == b"RIFF", "installed cantorelle-kar play wrote no WAV file")

        # The editor started as a file manager does: the entry's Exec line with %f replaced. It
        # keeps its settings (the recent songs) in the install folder, never the user's.
        sample = os.path.join(source, "samples", "sample.kar")
        env["CANTORELLE_REPORT_FIRST_PAINT"] = "exit"
        env["XDG_CONFIG_HOME"] = os.path.join(prefix, "config")
        args = [sample if arg == "%f" else arg for arg in exec_line]
        result = run(args, timeout=60, env=env, cwd=prefix)
        check(result.returncode == 0 and "first-paint-ms" in result.stdout,
              f"the installed editor did not start on {sample} (status {result.returncode}):\n"
              + result.stdout + result.stderr)
        check("not found" not in result.stderr and "cannot" not in result.stderr,
              "the installed editor reported a missing file:\n" + result.stderr)


def check_deb(build, source):
    with tempfile.TemporaryDirectory(prefix="cantorelle-deb-") as out:
        result = run(["cpack", "-G", "DEB", "-B", out,
                      "--config", os.path.join(build, "CPackConfig.cmake")], cwd=build)
        if not check(result.returncode == 0, "cpack -G DEB failed:\n" + result.stdout
                     + result.stderr):
            return
        debs = [name for name in os.listdir(out)
                if name.startswith("cantorelle_") and name.endswith(".deb")]
        if not check(len(debs) == 1, f"cpack made {debs}, not one cantorelle_*.deb"):
            return
        deb = os.path.join(out, debs[0])

        fields = run(["dpkg-deb", "--field", deb, "Package", "Depends"]).stdout
        control = dict(line.split(": ", 1) for line in fields.splitlines() if ": " in line)
        check(control.get("Package") == "cantorelle", f"Package: {control.get('Package')}")
        depends = [alternatives.strip() for alternatives in control.get("Depends", "").split(",")]
        names = [{choice.split()[0] for choice in group.split("|")} for group in depends if group]
        for package in ["libqt6widgets6", "libqt6gui6", "libfluidsynth3", "fonts-noto-core",
                        "fonts-liberation", "timgm6mb-soundfont"]:
            check(any(package in group for group in names),
                  f"Depends: does not name {package}: {control.get('Depends')}")

        listing = run(["dpkg-deb", "--contents", deb]).stdout
        paths = {line.split()[5].lstrip(".") for line in listing.splitlines()
                 if len(line.split()) >= 6}
        expected = [f"/usr/bin/{program}" for program in PROGRAMS] + [
            "/usr/" + DESKTOP, "/usr/" + SVG,
            "/usr/share/icons/hicolor/48x48/apps/cantorelle.png"]
        for path in expected:
            check(path in paths, f"the package does not hold {path}")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("tree", "deb"):
        sys.stderr.write(__doc__)
        return 2
    command = sys.argv[1]
    build, source = (os.path.abspath(path) for path in sys.argv[2:])
    (check_tree if command == "tree" else check_deb)(build, source)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
