#!/bin/sh
# Memory signed in: QKClient signed in to the stand-in agency server with messaging and a SIP seat, beside a
# minimal Qt WebEngine program (an empty page in a browser view), the two started in turn in the same X
# server. Each program's whole process tree (the program, the browser engine's processes, qk-sipengine) is
# measured as the sum of its processes' PSS, and of their anonymous memory's PSS, once it has settled. Prints
# each program's medians with min-max, the ratios of the medians, and the medians of each kind of process.
#
#   bench/memory.sh [build folder, default build/rel] [rounds, default 5]
#
# Configure the folder as Release first (see bench/README.md). Needs kamailio, as the tests do.
# SETTLE_S: seconds the tree's anonymous memory must stay within 1% to count as settled (default 5).
# OTHER: the client folder of another build (e.g. a copy of build/rel/client made before a change), whose
# QKClient is measured in the same rounds, between the two. SMAPS_DIR: a folder that gets every measured
# process's /proc/<pid>/smaps, to see what the memory is. WRAP: a command that QKClient runs under, e.g.
# WRAP="heaptrack -o /tmp/qk" (its figures then count the tool too). TRACE=1 prints every sample.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${1:-build/rel}
ROUNDS=${2:-5}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$BUILD" "$ROUNDS"
fi
case $BUILD in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
cmake --build "$BUILD" -j3 --target QKClient qk-sipengine qk_minimal_webengine qk-testbed qk-chatbed >/dev/null
SETTLE_S=${SETTLE_S:-5}
# Bounds every wait for a peer, a sign-in or the memory to settle.
LIMIT_S=90

WORK=$(mktemp -d)
PEER_PIDS=""
PROGRAM_PID=""
cleanup() {
    [ -z "$PROGRAM_PID" ] || stop_tree "$PROGRAM_PID"
    for pid in $PEER_PIDS; do kill "$pid" 2>/dev/null || true; done
    for pid in $PEER_PIDS; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# The browser engine refuses to run as root with its sandbox on.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"
fi

fail() {
    echo "memory.sh: $1" >&2
    [ -z "${2:-}" ] || cat "$2" >&2
    exit 1
}

# A loopback port free for both UDP and TCP a moment ago.
free_port() {
    python3 -c '
import socket
while True:
    t = socket.socket(); t.bind(("127.0.0.1", 0)); port = t.getsockname()[1]
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        u.bind(("127.0.0.1", port)); print(port); break
    except OSError: pass
    finally: u.close(); t.close()'
}

# Waits until the command succeeds, at most LIMIT_S seconds.
wait_for() {
    what=$1
    shift
    i=0
    until "$@"; do
        i=$((i + 1))
        [ "$i" -le $((LIMIT_S * 5)) ] || return 1
        sleep 0.2
    done
}

listening_port() {
    wait_for "$1" grep -q '^listening on ' "$2" || fail "$1 did not start; its output:" "$2"
    sed -n 's/^listening on //p' "$2"
}

# The process and all its descendants.
tree_pids() {
    all=$1
    frontier=$1
    while [ -n "$frontier" ]; do
        next=""
        for p in $frontier; do next="$next $(pgrep -P "$p" || true)"; done
        frontier=$(echo $next)
        all="$all $frontier"
    done
    echo $all
}

# The kind of a process: its program's name, with the browser engine's process type. A process that the
# engine's zygote forks (a page's renderer) keeps the zygote's command line, so it is named by its parent.
process_kind() {
    kind=$(tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | awk '
        NR == 1 { n = split($0, part, "/"); name = part[n] }
        /^--type=/ { name = name ":" substr($0, 8) }
        END { print name }')
    parent=$(awk '{ print $4 }' "/proc/$1/stat" 2>/dev/null) || parent=""
    case $kind in
    *:zygote) grep -q -e '--type=zygote' "/proc/$parent/cmdline" 2>/dev/null && kind="${kind%:zygote}:forked-by-zygote" ;;
    esac
    echo "$kind"
}

# One line a process of the tree: its kind, its PSS and the PSS of its anonymous memory in KiB. A library's
# pages count in PSS shared among all the processes on the machine that map them; anonymous memory is the
# tree's own.
# With SAVE, its smaps go to SMAPS_DIR.
tree_memory() {
    for p in $(tree_pids "$1"); do
        kb=$(awk '/^Pss:/ { pss = $2 } /^Pss_Anon:/ { anon = $2 } END { if (pss != "") print pss, anon + 0 }' \
            "/proc/$p/smaps_rollup" 2>/dev/null) || continue
        [ -n "$kb" ] || continue
        kind=$(process_kind "$p")
        if [ -n "${SAVE:-}" ] && [ -n "${SMAPS_DIR:-}" ]; then
            cp "/proc/$p/smaps" "$SMAPS_DIR/$WHO-$ROUND-$kind-$p.smaps" 2>/dev/null || true
        fi
        echo "$kind $kb"
    done
}

# Waits until the tree's anonymous memory stays within 1% for SETTLE_S seconds (its PSS also moves with what
# other programs on the machine map of the same libraries); prints its processes then.
settled_memory() {
    samples=""
    i=0
    while :; do
        total=$(tree_memory "$1" | awk '{ s += $3 } END { print s + 0 }')
        [ -z "${TRACE:-}" ] || echo "$WHO $(date +%T) $(tree_memory "$1" | tr '\n' ' ')" >&2
        samples=$(echo $samples $total | awk -v n="$SETTLE_S" '{ for (i = (NF > n ? NF - n : 0) + 1; i <= NF; i++) printf "%s ", $i }')
        if [ "$(echo $samples | wc -w)" -ge "$SETTLE_S" ] && echo $samples | awk '{
                lo = hi = $1; for (i = 2; i <= NF; i++) { if ($i < lo) lo = $i; if ($i > hi) hi = $i }
                exit !(hi - lo <= hi / 100) }'; then
            break
        fi
        i=$((i + 1))
        [ "$i" -le "$LIMIT_S" ] || { echo "memory.sh: the tree of $1 did not settle in ${LIMIT_S} s" >&2; break; }
        sleep 1
    done
    SAVE=1 tree_memory "$1"
}

# Ends the program and every process of its tree; what is left after five seconds is killed.
stop_tree() {
    pids=$(tree_pids "$1")
    kill $pids 2>/dev/null || true
    for _ in $(seq 50); do
        alive=""
        for p in $pids; do kill -0 "$p" 2>/dev/null && alive="$alive $p"; done
        [ -n "$alive" ] || break
        sleep 0.1
    done
    [ -z "$alive" ] || kill -9 $alive 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# The peers of the demo: the stand-in agency server, the stand-in messaging server and the SIP registrar.
"$BUILD/testbed/qk-testbed" --data "$ROOT/testbed/demo-data" --log "$WORK/testbed-requests.jsonl" \
    >"$WORK/testbed.out" 2>&1 &
PEER_PIDS="$PEER_PIDS $!"
PORT=$(listening_port "the stand-in agency server" "$WORK/testbed.out")
mkfifo "$WORK/chat.ctl"
"$BUILD/testbed/qk-chatbed" --data "$ROOT/testbed/demo-data/chat.json" <>"$WORK/chat.ctl" \
    >"$WORK/chat.out" 2>&1 &
PEER_PIDS="$PEER_PIDS $!"
CHAT_PORT=$(listening_port "the stand-in messaging server" "$WORK/chat.out")
SIP_DIR="$WORK/sip"
mkdir -p "$SIP_DIR"
SIP_PORT=$(free_port)
printf 'id(int,auto) username(string) domain(string) password(string) ha1(string,null) ha1b(string,null)\n%s\n' \
    "1:8001:127.0.0.1:seat-demo:::" >"$SIP_DIR/subscriber"
printf 'id(int,auto) table_name(string) table_version(int)\n1:subscriber:7\n' >"$SIP_DIR/version"
# The registrar also says when a seat registered.
sed -e "s|@PORT@|$SIP_PORT|g" -e "s|@DB@|$SIP_DIR|g" -e "s|@FORWARD@|0|g" \
    -e 's|if (!save("location")) sl_reply_error();|if (!save("location")) { sl_reply_error(); } else { xlog("L_NOTICE", "registered $tU\\n"); }|' \
    "$ROOT/testbed/sip/kamailio.cfg.in" >"$SIP_DIR/kamailio.cfg"
grep -q 'registered \$tU' "$SIP_DIR/kamailio.cfg" || fail "the registrar's configuration changed; see $0"
/usr/sbin/kamailio -f "$SIP_DIR/kamailio.cfg" -DD -E -Y "$SIP_DIR" -m 32 -M 4 -P "$SIP_DIR/kamailio.pid" \
    >"$SIP_DIR/kamailio.out" 2>&1 &
PEER_PIDS="$PEER_PIDS $!"

# The client folder: signs in by itself as the demo agent, then messaging and the seat 8001 sign in.
TEMPLATE="$WORK/client-template"
mkdir -p "$TEMPLATE"
KEY=$(openssl rand -hex 4)
printf '%s\n' "$KEY" >"$TEMPLATE/QKClient.key"
KEYHEX=$(printf '%s' "$KEY" | od -An -tx1 | tr -d ' \n')
while [ ${#KEYHEX} -lt 16 ]; do KEYHEX="${KEYHEX}00"; done
encipher() {
    printf '%s' "$1" | openssl enc -des-ede3 -K "$KEYHEX$KEYHEX$KEYHEX" -nosalt | od -An -tx1 | tr -d ' \n' |
        tr a-f A-F
}
{
    printf '[QKCLIENT]\r\nDEFAULT_HOST=localhost\r\nDEFAULT_PORT=%s\r\nIS_AUTO_CONNECT=1\r\n' "$PORT"
    printf 'DEFAULT_USER=demo\r\nDEFAULT_PASSWORD=%s\r\n' "$(encipher demo)"
    printf 'LOCAL_USER=relay\r\nLOCAL_PASSWORD=%s\r\n' "$(encipher relay-demo)"
    printf '[QKCHAT]\r\nQKCHAT_HOST=127.0.0.1\r\nQKCHAT_PORT=%s\r\nQKCHAT_IS_AUTO_CONNECT=1\r\n' "$CHAT_PORT"
    printf 'QKCHAT_ACCEPT_NOTICE=1\r\n'
    printf '[PHONE]\r\nPHONE_TYPE=SIP\r\nPHONE_HOST=127.0.0.1:%s\r\nPHONE_NAME=Demo\r\n' "$SIP_PORT"
    printf 'PHONE_NUMBER=8001\r\nPHONE_PASSWORD=%s\r\nPHONE_IS_AUTO_CONNECT=1\r\n' "$(encipher seat-demo)"
    # The caller-ID listeners on free ports: one already taken (another client running) shows a message
    # box that holds the sign-in.
    printf '[CALLER]\r\nCALLER_LOCALHTTPSERVER_PORT=%s\r\nCALLER_HYPERAGENTUDPSERVER_PORT=%s\r\n' \
        "$(free_port)" "$(free_port)"
} >"$TEMPLATE/QKClient.ini"
chmod 600 "$TEMPLATE/QKClient.ini" "$TEMPLATE/QKClient.key"

count_of() {
    grep -c "$1" "$2" 2>/dev/null || true
}

# Starts the QKClient of the client folder $2 in a fresh copy of the client folder and waits until it has
# signed in to all three.
client_round() {
    home="$WORK/client-$1"
    rm -rf "$home"
    cp -a "$TEMPLATE" "$home"
    logins=$(count_of '^login demo$' "$WORK/chat.out")
    seats=$(count_of 'registered 8001' "$SIP_DIR/kamailio.out")
    WHO=${3:-client}
    # shellcheck disable=SC2086
    QKCLIENT_HOME="$home" ${WRAP:-} "$2/QKClient" >"$WORK/client.out" 2>&1 &
    PROGRAM_PID=$!
    wait_for "messaging" sh -c "[ \$(grep -c '^login demo\$' '$WORK/chat.out') -gt $logins ]" ||
        fail "QKClient did not sign in to messaging; its output:" "$WORK/client.out"
    wait_for "the seat" sh -c "[ \$(grep -c 'registered 8001' '$SIP_DIR/kamailio.out') -gt $seats ]" ||
        fail "the seat did not sign in (a message box may hold the window); the registrar's output:" \
            "$SIP_DIR/kamailio.out"
    grep -q 'login' "$WORK/testbed-requests.jsonl" || fail "QKClient did not sign in to the agency server"
    settled_memory "$PROGRAM_PID"
    stop_tree "$PROGRAM_PID"
    PROGRAM_PID=""
}

minimal_round() {
    WHO=minimal
    "$BUILD/bench/qk_minimal_webengine" >"$WORK/minimal.out" 2>&1 &
    PROGRAM_PID=$!
    settled_memory "$PROGRAM_PID"
    stop_tree "$PROGRAM_PID"
    PROGRAM_PID=""
}

wait_for "the registrar" sh -c "ss -lun | grep -q '127.0.0.1:$SIP_PORT '" ||
    fail "the SIP registrar did not start; its output:" "$SIP_DIR/kamailio.out"

OTHER=${OTHER:-}
[ -z "$OTHER" ] || [ -x "$OTHER/QKClient" ] || fail "no QKClient in $OTHER"
# One warm-up round of each, not counted; then the rounds, each process's kind and memory with its round.
ROUND=warm-up
client_round warm-up "$BUILD/client" >/dev/null
[ -z "$OTHER" ] || client_round warm-up "$OTHER" other >/dev/null
minimal_round >/dev/null
: >"$WORK/client.pss"
: >"$WORK/other.pss"
: >"$WORK/minimal.pss"
for round in $(seq "$ROUNDS"); do
    ROUND=$round
    # Not in a pipeline: a round that fails must end the script (and the program it started), not only a
    # subshell, which left the program running (holding the seat's port) and the later rounds failing.
    client_round "$round" "$BUILD/client" >"$WORK/round"
    sed "s/^/$round /" "$WORK/round" >>"$WORK/client.pss"
    if [ -n "$OTHER" ]; then
        client_round "$round" "$OTHER" other >"$WORK/round"
        sed "s/^/$round /" "$WORK/round" >>"$WORK/other.pss"
    fi
    minimal_round >"$WORK/round"
    sed "s/^/$round /" "$WORK/round" >>"$WORK/minimal.pss"
done

# The median of the values on standard input.
median() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# A program's total in one column (3: PSS, 4: anonymous) over the rounds, in MiB: "median (min-max)".
summary() {
    totals=$(awk -v c="$2" '{ s[$1] += $c } END { for (r in s) print s[r] / 1024 }' "$1" | sort -n)
    printf '%s (%s-%s)' "$(echo "$totals" | median)" "$(echo "$totals" | head -n 1 | awk '{ printf "%.1f", $1 }')" \
        "$(echo "$totals" | tail -n 1 | awk '{ printf "%.1f", $1 }')"
}
# Each kind of process: how many a round, and the medians of their PSS and anonymous PSS summed over a round.
kinds() {
    awk '{ print $2 }' "$1" | sort -u | while read -r kind; do
        count=$(awk -v k="$kind" '$2 == k' "$1" | wc -l)
        pss=$(awk -v k="$kind" '$2 == k { s[$1] += $3 } END { for (r in s) print s[r] / 1024 }' "$1" | median)
        anon=$(awk -v k="$kind" '$2 == k { s[$1] += $4 } END { for (r in s) print s[r] / 1024 }' "$1" | median)
        printf '    %-38s x%-3s %8s %20s\n' "$kind" $((count / ROUNDS)) "$pss" "$anon"
    done | sort -k3 -rn
}
# The ratio of the medians of a column of two programs.
ratio() {
    a=$(awk -v c="$3" '{ s[$1] += $c } END { for (r in s) print s[r] }' "$1" | median)
    b=$(awk -v c="$3" '{ s[$1] += $c } END { for (r in s) print s[r] }' "$2" | median)
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2fx", a / b }'
}
program() {
    printf '  %-47s %-20s %s\n' "$1" "$(summary "$2" 3)" "$(summary "$2" 4)"
    kinds "$2"
}
printf 'Whole process tree, settled, %s rounds (MiB: median (min-max))\n' "$ROUNDS"
printf '  %-47s %-20s %s\n' "" "PSS" "anonymous PSS"
program "QKClient signed in" "$WORK/client.pss"
[ -z "$OTHER" ] || program "QKClient of $OTHER" "$WORK/other.pss"
program "minimal WebEngine" "$WORK/minimal.pss"
printf '  %-47s %-20s %s\n' "ratio of the medians" "$(ratio "$WORK/client.pss" "$WORK/minimal.pss" 3)" \
    "$(ratio "$WORK/client.pss" "$WORK/minimal.pss" 4)"
[ -z "$OTHER" ] || printf '  %-47s %-20s %s\n' "ratio, QKClient of $OTHER" \
    "$(ratio "$WORK/other.pss" "$WORK/minimal.pss" 3)" "$(ratio "$WORK/other.pss" "$WORK/minimal.pss" 4)"
[ -z "$OTHER" ] || printf '  %-47s %-20s %s\n' "ratio, QKClient to that of $OTHER" \
    "$(ratio "$WORK/client.pss" "$WORK/other.pss" 3)" "$(ratio "$WORK/client.pss" "$WORK/other.pss" 4)"
