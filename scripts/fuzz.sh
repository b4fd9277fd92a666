#!/bin/bash
# Builds the libFuzzer targets of tests/fuzz (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz, the tree that also holds the unit tests under the sanitizers (scripts/test.sh), and runs each
# one, as many at once as the machine has cores, then prints the executions and findings per target. A
# finding is kept in build/fuzz/findings/<target>/ (replay it with the target and the file); make it a
# regression test in the normal test tree.
#
#   scripts/fuzz.sh [seconds per target, default 180] [target ...]
#   scripts/fuzz.sh --ci [target ...]     each target for a short, fixed number of executions (CI)
#   scripts/fuzz.sh --configure           only configures build/fuzz
#
# FUZZ_JOBS sets how many targets run at once (default: the number of cores).
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="$ROOT/build/fuzz"
JOBS=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

# QK_PEERS_FROM: a build tree whose stand-in peers the unit tests run, so they are not compiled again here
# (kept in the tree's cache until set again).
configure() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE= -DQK_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ ${QK_PEERS_FROM+"-DQK_PEERS_FROM=$QK_PEERS_FROM"} >/dev/null
}

ci=0
seconds=180
if [ "${1:-}" = "--configure" ]; then
    configure
    exit 0
elif [ "${1:-}" = "--ci" ]; then
    ci=1
    shift
elif [ $# -gt 0 ] && [ "$1" -eq "$1" ] 2>/dev/null; then
    seconds=$1
    shift
fi
only="$*"

echo "== fuzz build"
configure
cmake --build "$BUILD" -j "$JOBS" --target fuzz_targets

# One target: its seeds in the tree, what it finds in build/fuzz/corpus (the tree's corpus stays as is).
run_target() {
    name=$1 max_len=$2 timeout=$3 ci_runs=$4
    corpus="$BUILD/corpus/$name"
    findings="$BUILD/findings/$name"
    mkdir -p "$corpus" "$findings"
    dict=""
    [ -f "$ROOT/tests/fuzz/dict/$name.dict" ] && dict="-dict=$ROOT/tests/fuzz/dict/$name.dict"
    if [ "$ci" = 1 ]; then
        limit="-runs=$ci_runs"
    else
        limit="-max_total_time=$seconds"
    fi
    # shellcheck disable=SC2086
    "$BUILD/tests/fuzz/fuzz_$name" $limit -max_len="$max_len" -timeout="$timeout" -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" $dict "$corpus" "$ROOT/tests/fuzz/corpus/$name" \
        >"$BUILD/logs/$name.log" 2>&1 || true
}

mkdir -p "$BUILD/logs"
targets=$(grep -v '^#' tests/fuzz/targets.txt | awk 'NF == 4 { print $1 }')
[ -n "$only" ] && targets=$only
if [ "$ci" = 1 ]; then
    echo "== fuzz targets, briefly"
else
    echo "== fuzz targets, $seconds s each, $JOBS at once"
fi
for name in $targets; do
    line=$(awk -v n="$name" '$1 == n && NF == 4' tests/fuzz/targets.txt)
    [ -n "$line" ] || { echo "fuzz: no target $name" >&2; exit 2; }
    rm -f "$BUILD/logs/$name.log"
    echo "$line"
done | {
    # Runs the lines as jobs, at most JOBS at a time.
    running=0
    while read -r name max_len timeout ci_runs; do
        run_target "$name" "$max_len" "$timeout" "$ci_runs" &
        running=$((running + 1))
        if [ "$running" -ge "$JOBS" ]; then
            wait -n
            running=$((running - 1))
        fi
    done
    wait
}

status=0
printf '%-14s %12s %9s\n' target executions findings
for name in $targets; do
    log="$BUILD/logs/$name.log"
    # The final statistics, or the last progress line when the run ended on a finding.
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
    found=$(grep -c 'Test unit written to' "$log" || true)
    printf '%-14s %12s %9s\n' "$name" "${runs:-?}" "$found"
    if [ -z "$runs" ] || [ "$found" != 0 ]; then
        status=1
        echo "---- $name (log: $log)"
        grep -E -A12 '(==ERROR|== fuzz check failed|^ERROR)' "$log" | head -n 40
    fi
done
exit $status
