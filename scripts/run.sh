#!/bin/sh
# Installs what is missing, builds the client and starts it with a demo client folder.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build/release" -j "$JOBS" --target QKClient

DEMO="$ROOT/build/demo-client"
mkdir -p "$DEMO"
export QKCLIENT_HOME="$DEMO"
exec "$ROOT/build/release/client/QKClient"
