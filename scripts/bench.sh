#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration in build-bench/, and runs every
# benchmark (build-bench/bin/bench_*) in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCANTORELLE_BENCH=ON \
  -DCANTORELLE_PORTSMF=ON
cmake --build build-bench --parallel "${JOBS:-$(nproc)}"
# The karaoke songs bench_flow_accuracy measures the flow on, beside its own (":" between folders).
export CANTORELLE_KARAOKE_DIR=${CANTORELLE_KARAOKE_DIR:-../shared/real-karaoke}
status=0
shopt -s nullglob
benches=(build-bench/bin/bench_*)
if ((${#benches[@]} == 0)); then
  echo "no benchmarks were built" >&2
  exit 1
fi
# The window benchmarks read and write the editor's settings (the zoom, the recent songs): theirs
# stay in the build folder, never in the user's configuration.
export XDG_CONFIG_HOME="$PWD/build-bench/bench-config"
for bench in "${benches[@]}"; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" || status=1
  echo
done
exit $status
