#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the sample song.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -x build/bin/cantorelle ]; then
  exec build/bin/cantorelle "$@"
fi
exec build/bin/cantorelle-kar inspect --summary "${1:-samples/sample.mid}"
