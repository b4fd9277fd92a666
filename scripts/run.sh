#!/bin/sh
# Installs what is missing, builds the client and starts it with a demo client folder.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh
# The tree scripts/test.sh builds and tests: whichever of the two runs first builds for both.
BUILD="$ROOT/build/test"
scripts/test.sh --configure
cmake --build "$BUILD" -j "$JOBS" --target QKClient qk-testbed qk-gateway qk-chatbed qk-airshop FakeTermb

# The port a stand-in server prints as "listening on <port>" once it listens; when it does not come up
# within ten seconds, says which one and shows its output.
listening_port() {
    for _ in $(seq 100); do
        # The file may not exist yet: the peer's shell opens it.
        port=$(sed -n 's/^listening on //p' "$2" 2>/dev/null || true)
        [ -n "$port" ] && { echo "$port"; return 0; }
        sleep 0.1
    done
    echo "run.sh: $1 did not start; its output ($2):" >&2
    cat "$2" >&2
    return 1
}

# Ends a peer and waits for it; one that does not end within five seconds is killed.
stop_peer() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Every peer the demo started ends with it. The second phone goes first, while the registrar can still
# answer its sign-off (else it waits half a minute for an answer and keeps its ports that long).
stop_peers() {
    stop_peer "$PHONE_PID"
    for pid in $REGISTRAR_PID $SHOP_PID $CHAT_PID $GATEWAY_PID $TESTBED_PID; do stop_peer "$pid"; done
}
TESTBED_PID=""
GATEWAY_PID=""
REGISTRAR_PID=""
PHONE_PID=""
CHAT_PID=""
SHOP_PID=""
trap stop_peers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

DEMO="$ROOT/build/demo-client"
mkdir -p "$DEMO"
# The A4 itinerary's style sheets beside the file it writes.
mkdir -p "$DEMO/3in1"
cp "$ROOT"/client/print/3in1/*.xsl "$DEMO/3in1/"

# The stand-in agency server with the demo agent (user "demo", password "demo") on a free loopback port.
"$BUILD/testbed/qk-testbed" --data "$ROOT/testbed/demo-data" \
    --log "$DEMO/testbed-requests.jsonl" >"$DEMO/testbed.out" 2>&1 &
TESTBED_PID=$!
PORT=$(listening_port "the stand-in agency server" "$DEMO/testbed.out")

# The stand-in payment gateway with the demo installation's check key (six digits, made once).
GATEWAY_KEYFILE="$DEMO/gateway.key"
if [ ! -s "$GATEWAY_KEYFILE" ]; then
    (umask 077 && printf '%06d\n' $(($(od -An -N4 -tu4 /dev/urandom) % 1000000)) >"$GATEWAY_KEYFILE")
fi
GATEWAY_KEY=$(head -n 1 "$GATEWAY_KEYFILE" | tr -d '\r\n')
"$BUILD/testbed/qk-gateway" --check-key "$GATEWAY_KEY" \
    --log "$DEMO/gateway-requests.jsonl" >"$DEMO/gateway.out" 2>&1 &
GATEWAY_PID=$!
GATEWAY_PORT=$(listening_port "the stand-in payment gateway" "$DEMO/gateway.out")

# The demo SIP registrar (kamailio) with the demo seat 8001 and a second phone 8002 (baresip, answering by
# itself) to call; the tool bar's 座席 signs the seat in.
SIP_DIR="$DEMO/sip"
SIP_PORT=15060
PEER_PORT=15070
PEER_CONTROL_PORT=15072
mkdir -p "$SIP_DIR/peer"
printf 'id(int,auto) username(string) domain(string) password(string) ha1(string,null) ha1b(string,null)\n%s\n%s\n' \
    "1:8001:127.0.0.1:seat-demo:::" "2:8002:127.0.0.1:peer-demo:::" >"$SIP_DIR/subscriber"
printf 'id(int,auto) table_name(string) table_version(int)\n1:subscriber:7\n' >"$SIP_DIR/version"
sed -e "s|@PORT@|$SIP_PORT|g" -e "s|@DB@|$SIP_DIR|g" -e "s|@FORWARD@|0|g" \
    "$ROOT/testbed/sip/kamailio.cfg.in" >"$SIP_DIR/kamailio.cfg"
/usr/sbin/kamailio -f "$SIP_DIR/kamailio.cfg" -DD -E -Y "$SIP_DIR" -m 32 -M 4 -P "$SIP_DIR/kamailio.pid" \
    >"$SIP_DIR/kamailio.out" 2>&1 &
REGISTRAR_PID=$!
printf '%s\n' "poll_method poll" "sip_listen 127.0.0.1:$PEER_PORT" "net_interface 127.0.0.1" "audio_player aubridge,peer" \
    "audio_source ausine,440" "audio_alert aubridge,peer" "ausrc_srate 48000" "ausrc_channels 2" \
    "module_path /usr/lib/baresip/modules" "module g711.so" "module gsm.so" "module ausine.so" "module aubridge.so" \
    "module_app account.so" "module_app menu.so" "module_app ctrl_tcp.so" \
    "ctrl_tcp_listen 127.0.0.1:$PEER_CONTROL_PORT" >"$SIP_DIR/peer/config"
printf '<sip:8002@127.0.0.1:%s>;auth_pass=peer-demo;outbound="sip:127.0.0.1:%s";answermode=auto\n' \
    "$SIP_PORT" "$SIP_PORT" >"$SIP_DIR/peer/accounts"
: >"$SIP_DIR/peer/contacts"
baresip -f "$SIP_DIR/peer" </dev/null >"$SIP_DIR/peer.out" 2>&1 &
PHONE_PID=$!
# 8002 signed in at the registrar shows that both came up.
SIP_UP=""
for _ in $(seq 100); do
    kill -0 "$REGISTRAR_PID" 2>/dev/null && kill -0 "$PHONE_PID" 2>/dev/null || break
    grep -q "200 OK" "$SIP_DIR/peer.out" && { SIP_UP=1; break; }
    sleep 0.1
done
if [ -z "$SIP_UP" ]; then
    echo "run.sh: the demo phones are not available: the registrar (127.0.0.1:$SIP_PORT) or the second phone" >&2
    echo "run.sh: 8002 (127.0.0.1:$PEER_PORT) did not come up; is an earlier demo still running?" >&2
    echo "run.sh: see $SIP_DIR/kamailio.out and $SIP_DIR/peer.out. The rest of the demo works." >&2
fi

# The stand-in messaging server with the demo agents of testbed/demo-data/chat.json. Control lines written
# to the pipe reach it, e.g.: echo "say zhao demo 你好" >build/demo-client/chat.ctl
CHAT_CTL="$DEMO/chat.ctl"
[ -p "$CHAT_CTL" ] || { rm -f "$CHAT_CTL"; mkfifo -m 600 "$CHAT_CTL"; }
"$BUILD/testbed/qk-chatbed" --data "$ROOT/testbed/demo-data/chat.json" \
    <>"$CHAT_CTL" >"$DEMO/chat.out" 2>&1 &
CHAT_PID=$!
CHAT_PORT=$(listening_port "the stand-in messaging server" "$DEMO/chat.out")

# The stand-in airline web shop behind the demo page's "东航网站" link (account agent-demo / shop-demo).
"$BUILD/testbed/qk-airshop" --user agent-demo --password shop-demo >"$DEMO/airshop.out" 2>&1 &
SHOP_PID=$!
SHOP_PORT=$(listening_port "the stand-in airline shop" "$DEMO/airshop.out")

# The demo installation's password cipher key, made once.
KEYFILE="$DEMO/QKClient.key"
if [ ! -s "$KEYFILE" ]; then
    (umask 077 && openssl rand -hex 4 >"$KEYFILE")
fi
chmod 600 "$KEYFILE"
KEY=$(head -n 1 "$KEYFILE" | tr -d '\r\n' | cut -c1-8)
KEYHEX=$(printf '%s' "$KEY" | od -An -tx1 | tr -d ' \n')
while [ ${#KEYHEX} -lt 16 ]; do KEYHEX="${KEYHEX}00"; done
# The relay's basic-authentication password, stored enciphered the way the client stores passwords.
RELAY_PASSWORD_HEX=$(printf '%s' "relay-demo" |
    openssl enc -des-ede3 -K "$KEYHEX$KEYHEX$KEYHEX" -nosalt | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
SHOP_PASSWORD_HEX=$(printf '%s' "shop-demo" |
    openssl enc -des-ede3 -K "$KEYHEX$KEYHEX$KEYHEX" -nosalt | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
SEAT_PASSWORD_HEX=$(printf '%s' "seat-demo" |
    openssl enc -des-ede3 -K "$KEYHEX$KEYHEX$KEYHEX" -nosalt | od -An -tx1 | tr -d ' \n' | tr a-f A-F)

# Points the demo client folder's settings at the testbed; every other setting stays as the client last
# wrote it.
INI="$DEMO/QKClient.ini"
[ -f "$INI" ] || printf '[QKCLIENT]\r\n' >"$INI"
awk -v port="$PORT" -v relaypass="$RELAY_PASSWORD_HEX" '
    function put() {
        printf "DEFAULT_HOST=localhost\r\nDEFAULT_PORT=%s\r\nDEFAULT_USER=demo\r\n", port
        printf "LOCAL_USER=relay\r\nLOCAL_PASSWORD=%s\r\n", relaypass
        done = 1
    }
    /^\[/ { if (inside && !done) put(); inside = (toupper($0) ~ /^\[QKCLIENT\]/) }
    inside && toupper($0) ~ /^(DEFAULT_(HOST|PORT|USER)|LOCAL_(USER|PASSWORD))=/ { next }
    { print }
    inside && !done { put() }
    END { if (!done) { printf "[QKCLIENT]\r\n"; put() } }
' "$INI" >"$INI.new"
mv "$INI.new" "$INI"
# The payment gateway of the demo page's "支付" link.
awk -v port="$GATEWAY_PORT" -v key="$GATEWAY_KEY" '
    function put() {
        printf "PNRWIN_HOST=127.0.0.1\r\nPNRWIN_PORT=%s\r\nCHINAPAY_CHECKKEY=%s\r\n", port, key
        printf "CHINAPAYACCOUNT=demo-payer\r\n"
        done = 1
    }
    /^\[/ { if (inside && !done) put(); inside = (toupper($0) ~ /^\[PAY\]/) }
    inside && toupper($0) ~ /^(PNRWIN_(HOST|PORT)|CHINAPAY_CHECKKEY|CHINAPAYACCOUNT)=/ { next }
    { print }
    inside && !done { put() }
    END { if (!done) { printf "[PAY]\r\n"; put() } }
' "$INI" >"$INI.new"
mv "$INI.new" "$INI"
# The demo desk has no printer: documents go to a PDF file of the demo folder unless a file is named.
grep -qi '^PRINT_PDF_FILE=' "$INI" || printf '[PRINT]\r\nPRINT_PDF_FILE=receipt.pdf\r\n' >>"$INI"
# The demo seat at the demo registrar. The registrar has no outside line, only its two extensions, so the
# pages' dial links (the main page's "拨打 8002") go out without the outside-line prefix (9 by default).
awk -v host="127.0.0.1:$SIP_PORT" -v pass="$SEAT_PASSWORD_HEX" '
    function put() {
        printf "PHONE_TYPE=SIP\r\nPHONE_HOST=%s\r\nPHONE_NAME=Demo\r\nPHONE_NUMBER=8001\r\n", host
        printf "PHONE_PASSWORD=%s\r\nPHONE_DIALOUTPREFIX=\r\n", pass
        done = 1
    }
    /^\[/ { if (inside && !done) put(); inside = (toupper($0) ~ /^\[PHONE\]/) }
    inside && toupper($0) ~ /^PHONE_(TYPE|HOST|NAME|NUMBER|PASSWORD|DIALOUTPREFIX)=/ { next }
    { print }
    inside && !done { put() }
    END { if (!done) { printf "[PHONE]\r\n"; put() } }
' "$INI" >"$INI.new"
mv "$INI.new" "$INI"
# Messaging connects at sign-in to the stand-in messaging server and takes its notices.
awk -v port="$CHAT_PORT" '
    function put() {
        printf "QKCHAT_HOST=127.0.0.1\r\nQKCHAT_PORT=%s\r\nQKCHAT_IS_AUTO_CONNECT=1\r\n", port
        printf "QKCHAT_ACCEPT_NOTICE=1\r\n"
        done = 1
    }
    /^\[/ { if (inside && !done) put(); inside = (toupper($0) ~ /^\[QKCHAT\]/) }
    inside && toupper($0) ~ /^QKCHAT_(HOST|PORT|IS_AUTO_CONNECT|ACCEPT_NOTICE)=/ { next }
    { print }
    inside && !done { put() }
    END { if (!done) { printf "[QKCHAT]\r\n"; put() } }
' "$INI" >"$INI.new"
mv "$INI.new" "$INI"
# The MU web shop is the stand-in shop (GBK pages): it signs in by itself; the signed-in marker is the
# address of the menu frame of the shop's frame set, the signed-out one that of its login page.
awk -v shop="http://127.0.0.1:$SHOP_PORT/gbk" -v pass="$SHOP_PASSWORD_HEX" '
    function put() {
        printf "AIRLINE_AUTOLOGIN=1\r\nAIRLINE_LOGIN_ID=agent-demo\r\nAIRLINE_LOGIN_PASSWD=%s\r\n", pass
        printf "AIRLINE_LOGIN_ID_ELEMENT=textuser\r\nAIRLINE_LOGIN_PASSWD_ELEMENT=textpass\r\n"
        printf "AIRLINE_LOGIN_OTHER=0\r\nAIRLINE_LOGIN_OTHER_ELEMENT=routine\r\n"
        printf "AIRLINE_LOGINURL=%s/login.jsp\r\nAIRLINE_LOGINED_URL=%s/main.jsp\r\n", shop, shop
        printf "AIRLINE_LOGINED_DATA=%s/menu.jsp\r\nAIRLINE_LOGOUTED_DATA=%s/login.jsp\r\n", shop, shop
        printf "AIRLINE_PNRURL=%s/pnrdb/input.jsp\r\nAIRLINE_PNR_ELEMENT=pnr\r\n", shop
        done = 1
    }
    /^\[/ { if (inside && !done) put(); inside = (toupper($0) ~ /^\[AIRLINE_MU\]/) }
    inside && toupper($0) ~ /^AIRLINE_(AUTOLOGIN|LOGIN_ID|LOGIN_PASSWD|LOGIN_ID_ELEMENT|LOGIN_PASSWD_ELEMENT|LOGIN_OTHER|LOGIN_OTHER_ELEMENT|LOGINURL|LOGINED_URL|LOGINED_DATA|LOGOUTED_DATA|PNRURL|PNR_ELEMENT)=/ { next }
    { print }
    inside && !done { put() }
    END { if (!done) { printf "[AIRLINE_MU]\r\n"; put() } }
' "$INI" >"$INI.new"
mv "$INI.new" "$INI"
chmod 600 "$INI"

export QKCLIENT_HOME="$DEMO"
# The browser engine cannot set up its sandbox for root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
echo "Demo agency server on localhost:$PORT. Click 登录 and sign in as demo / demo."
DIAL_SEAT='{"command":"dial","params":"sip:8001@127.0.0.1:'"$SIP_PORT"'"}'
if [ -n "$SIP_UP" ]; then
    echo "Demo seat 8001 at 127.0.0.1:$SIP_PORT: click 座席 to sign it in; dial 8002, the demo's other phone."
    echo "To have 8002 call the seat, run in another terminal:"
    echo "  printf '%s' '${#DIAL_SEAT}:$DIAL_SEAT,' | nc -q 1 127.0.0.1 $PEER_CONTROL_PORT"
fi
echo "The main page's 东航网站 link opens the stand-in airline shop in its tab, signs in and opens PNR HX1234."
echo "The tool bar's ID reads a demo identity card from the stand-in reader library; 保存 uploads it."
# The stand-in identity-card reader library, found in the system's library paths.
LD_LIBRARY_PATH="$BUILD/tests/phone/idcard/reader${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    "$BUILD/client/QKClient"
