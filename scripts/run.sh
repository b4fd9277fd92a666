#!/bin/sh
# Installs what is missing, builds the client and starts it with a demo client folder.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build/release" -j "$JOBS" --target QKClient qk-testbed

DEMO="$ROOT/build/demo-client"
mkdir -p "$DEMO"

# The stand-in agency server with the demo agent (user "demo", password "demo") on a free loopback port.
"$ROOT/build/release/testbed/qk-testbed" --data "$ROOT/testbed/demo-data" \
    --log "$DEMO/testbed-requests.jsonl" >"$DEMO/testbed.out" 2>&1 &
TESTBED_PID=$!
trap 'kill "$TESTBED_PID" 2>/dev/null || true' EXIT INT TERM
PORT=""
for _ in $(seq 50); do
    PORT=$(sed -n 's/^listening on //p' "$DEMO/testbed.out")
    [ -n "$PORT" ] && break
    sleep 0.1
done
if [ -z "$PORT" ]; then
    cat "$DEMO/testbed.out" >&2
    exit 1
fi

# Points the demo client folder's settings at it; every other setting stays as the client last wrote it.
INI="$DEMO/QKClient.ini"
[ -f "$INI" ] || printf '[QKCLIENT]\r\n' >"$INI"
awk -v port="$PORT" '
    function put() { printf "DEFAULT_HOST=localhost\r\nDEFAULT_PORT=%s\r\nDEFAULT_USER=demo\r\n", port; done = 1 }
    /^\[/ { if (inside && !done) put(); inside = (toupper($0) ~ /^\[QKCLIENT\]/) }
    inside && toupper($0) ~ /^DEFAULT_(HOST|PORT|USER)=/ { next }
    { print }
    inside && !done { put() }
    END { if (!done) { printf "[QKCLIENT]\r\n"; put() } }
' "$INI" >"$INI.new"
mv "$INI.new" "$INI"
chmod 600 "$INI"

export QKCLIENT_HOME="$DEMO"
# The browser engine cannot set up its sandbox for root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
echo "Demo agency server on localhost:$PORT. Click 登录 and sign in as demo / demo."
"$ROOT/build/release/client/QKClient"
