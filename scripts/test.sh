#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded time
# (FUZZ_SECONDS, default 60). JOBS limits the parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-60}

# A virtual X display for the tests that start the real program in a real window.
display_num=$((90 + RANDOM % 100))
Xvfb ":$display_num" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
export CANTORELLE_XVFB_DISPLAY=":$display_num"

echo "== plain build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The benchmarks are built here too (not run), without the optional portSMF comparison: the
# plain build compiles the load benchmark with it, this one the code that stands in its place.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCANTORELLE_SANITIZE=ON \
  -DCANTORELLE_BENCH=ON -DCANTORELLE_PORTSMF=OFF
cmake --build build-asan --parallel "$jobs"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 900

echo "== fuzzing, ${fuzz_seconds} s a target"
scripts/fuzz.sh "$fuzz_seconds"
