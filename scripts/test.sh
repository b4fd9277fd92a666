#!/bin/sh
# Installs what is missing, builds everything and runs every test; then builds the headless libraries with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit tests again under them; last, every
# fuzz target briefly on its corpus.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh

echo "== build"
# No optimisation and no debug information: the quickest build to test (benchmarks are built, not run).
cmake -S "$ROOT" -B "$ROOT/build/test" -G Ninja -DCMAKE_BUILD_TYPE= >/dev/null
cmake --build "$ROOT/build/test" -j "$JOBS"

echo "== tests"
status=0
# Window and browser tests need a display server; the rest run headless anyway.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$ROOT/build/test" --output-on-failure -j "$JOBS" --timeout 600 || status=1

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$ROOT" -B "$ROOT/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQK_SANITIZE=ON \
    -DQK_CORE_ONLY=ON >/dev/null
cmake --build "$ROOT/build/sanitize" -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ROOT/build/sanitize" -L unit --output-on-failure -j "$JOBS" --timeout 600 || status=1

echo "== fuzz targets"
FUZZ_JOBS=$JOBS scripts/fuzz.sh --ci || status=1

exit $status
