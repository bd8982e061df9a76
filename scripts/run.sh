#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on the given song, or on the sample
# song samples/sample.kar (notes and lyrics) when none is given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo
editor=build/bin/cantorelle
if [ ! -x "$editor" ]; then
  echo "run.sh: the build made no editor ($editor)" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to show the editor on (neither DISPLAY nor WAYLAND_DISPLAY is set);" \
    "start it from a desktop session" >&2
  exit 1
fi
if (($# == 0)); then
  set -- samples/sample.kar
fi
exec "$editor" "$@"
