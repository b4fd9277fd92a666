#!/bin/sh
# Start-up: the time from exec to the first window mapped, QKClient beside a minimal Qt WebEngine program
# (an empty page in a browser view), the two started in turn in the same X server, each round after one
# warm-up of both. Prints each program's median with min-max and the ratio of the medians.
#
#   bench/startup.sh [build folder, default build/rel] [rounds, default 11]
#
# Configure the folder as Release first (see bench/README.md). PIN runs both pinned, e.g. PIN="taskset -c 2".
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build/rel}
ROUNDS=${2:-11}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$BUILD" "$ROUNDS"
fi
cmake --build "$BUILD" -j3 --target QKClient qk_first_window qk_minimal_webengine >/dev/null

CLIENT_HOME=$(mktemp -d)
trap 'rm -rf "$CLIENT_HOME"' EXIT INT TERM
export QKCLIENT_HOME="$CLIENT_HOME"
PIN=${PIN:-}
# The browser engine refuses to run as root with its sandbox on.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"
fi
probe() {
    # shellcheck disable=SC2086
    $PIN "$BUILD/bench/qk_first_window" "$@"
}

probe "$BUILD/client/QKClient" >/dev/null
probe "$BUILD/bench/qk_minimal_webengine" >/dev/null
TIMES=$(mktemp)
trap 'rm -rf "$CLIENT_HOME" "$TIMES"' EXIT INT TERM
for _ in $(seq "$ROUNDS"); do
    printf '%s %s\n' "$(probe "$BUILD/client/QKClient")" "$(probe "$BUILD/bench/qk_minimal_webengine")" >>"$TIMES"
done

# median min max of one column
summary() {
    cut -d' ' -f"$1" "$TIMES" | sort -n | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f %.1f %.1f", m, v[1], v[NR] }'
}
set -- $(summary 1) $(summary 2)
printf 'exec to first window mapped, %s rounds (ms: median, min-max)\n' "$ROUNDS"
printf '  QKClient               %8s  %s-%s\n' "$1" "$2" "$3"
printf '  minimal WebEngine      %8s  %s-%s\n' "$4" "$5" "$6"
awk -v a="$1" -v b="$4" 'BEGIN { printf "  ratio                  %8.2fx\n", a / b }'
