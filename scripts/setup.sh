#!/usr/bin/env bash
# Installs every Debian 12 package the client, its tools and its tests need;
# with --sanitizers also what the sanitizer and fuzz runs need
# (scripts/sanitize.sh, scripts/fuzz.sh).
# Idempotent: does nothing when all packages are present.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev libqt5webkit5-dev qttools5-dev qttools5-dev-tools
  libsqlite3-dev sqlite3 libssl-dev
  libboost-dev libboost-thread-dev libboost-date-time-dev libjsoncpp-dev libpugixml-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  xvfb xauth x11-apps xdotool imagemagick fonts-wqy-microhei fonts-liberation2
  libcurl4-openssl-dev python3-aiosmtpd
)

# The sanitizer runtimes of g++ 12 (address, undefined, thread), and clang 14
# with its runtime libraries, which hold libFuzzer.
SANITIZER_PACKAGES=(
  libasan8 libubsan1 libtsan2
  clang-14 libclang-rt-14-dev
)

for arg in "$@"; do
  case "$arg" in
    --sanitizers) PACKAGES+=("${SANITIZER_PACKAGES[@]}") ;;
    *) echo "usage: setup.sh [--sanitizers]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
