#!/bin/sh
# Installs every Debian package that building, running and testing QKClient needs.
# Idempotent and quiet when everything is already there.
set -eu

PACKAGES="
build-essential cmake ninja-build ccache pkg-config git
clang libclang-rt-14-dev
qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6opengl6-dev libgl-dev
libcurl4-openssl-dev libpcre2-dev libssl-dev openssl
libxml2-dev libxslt1-dev libudev-dev
libusb-1.0-0-dev umockdev
libgtest-dev libgmock-dev libbenchmark-dev
libcpp-httplib-dev nlohmann-json3-dev
libnova-dev
xvfb xauth fonts-wqy-microhei
tinyproxy microsocks
liblinphone-dev linphone-common kamailio baresip-core sip-tester
poppler-utils
qt6-translations-l10n xdg-utils netcat-openbsd
curl
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: these packages are missing:$missing" >&2
    echo "install-deps: run this script as root (or: sudo $0)" >&2
    exit 1
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing >/dev/null
