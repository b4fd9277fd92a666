#!/bin/sh
# Installs what is missing, builds everything and runs every test; then builds the headless libraries with
# clang, AddressSanitizer, UndefinedBehaviorSanitizer and the fuzzer's coverage, runs the unit tests again
# under the sanitizers and every fuzz target briefly on its corpus. Prints how long each stage took.
#
#   scripts/test.sh                 all of it
#   scripts/test.sh --configure     only configures build/test (scripts/run.sh builds the demo there)
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

# clang, for its precompiled headers (see cmake/QKPrecompiledHeaders.cmake); no build type: lightly optimised
# (see CMakeLists.txt).
configure() {
    cmake -S "$ROOT" -B "$ROOT/build/test" -G Ninja -DCMAKE_BUILD_TYPE= \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
}
if [ "${1:-}" = "--configure" ]; then
    configure
    exit 0
fi

scripts/install-deps.sh

# The stages' times, printed as each one ends and all together at the end.
times=""
stage_start=0
stage() {
    stage_start=$(date +%s)
    echo "== $1"
}
stage_end() {
    took=$(($(date +%s) - stage_start))
    line=$(printf '%-16s %3d min %02d s' "$1" $((took / 60)) $((took % 60)))
    echo "== $line"
    times="$times$line
"
}
started=$(date +%s)

stage build
configure
cmake --build "$ROOT/build/test" -j "$JOBS"
stage_end build

status=0
stage tests
# Window and browser tests need a display server; the rest run headless anyway.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$ROOT/build/test" --output-on-failure -j "$JOBS" --timeout 600 || status=1
stage_end tests

# One clang build serves both the unit tests under the sanitizers and the fuzz targets; the unit tests run
# the stand-in peers the test build has made.
stage "sanitizer build"
QK_PEERS_FROM="$ROOT/build/test" scripts/fuzz.sh --configure
cmake --build "$ROOT/build/fuzz" -j "$JOBS"
stage_end "sanitizer build"

stage "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ROOT/build/fuzz" -L unit --output-on-failure -j "$JOBS" --timeout 600 || status=1
stage_end "sanitizer tests"

stage "fuzz targets"
FUZZ_JOBS=$JOBS scripts/fuzz.sh --ci || status=1
stage_end fuzz

total=$(($(date +%s) - started))
echo "== times ($JOBS cores)"
printf '%s' "$times"
printf '%-16s %3d min %02d s\n' total $((total / 60)) $((total % 60))
exit $status
