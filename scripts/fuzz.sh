#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given seconds (default 60),
# seeded from the MIDI corpus. A crash, a leak or a time-out fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
corpus_src=${CANTORELLE_CORPUS_DIR:-../shared/midi-corpus}
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCANTORELLE_FUZZ=ON
cmake --build build-fuzz --parallel "${JOBS:-$(nproc)}"
export ASAN_OPTIONS="detect_leaks=1"
status=0
for target in build-fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  if [ -d "$corpus_src" ]; then cp -n "$corpus_src"/*.mid "$work"/ 2>/dev/null || true; fi
  if [ -d tests/fuzz/seeds ]; then cp -n tests/fuzz/seeds/* "$work"/ 2>/dev/null || true; fi
  echo "-- $name for $seconds s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 "$work" > "build-fuzz/$name.log" 2>&1; then
    echo "$name FAILED:"; tail -n 60 "build-fuzz/$name.log"; status=1
  else
    grep -E "^(stat::number_of_executed_units|Done)" "build-fuzz/$name.log" || true
  fi
done
exit $status
