#!/usr/bin/env bash
# Installs the packages, builds the client and starts it from build/bundle/bin
# on the embedded defaults (the database template and the default simulated
# site). Needs a desktop session; without a display it says so and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found (DISPLAY is not set): start this from a desktop session." >&2
  exit 1
fi

bash scripts/setup.sh
BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake --build "$BUILD_DIR" -j "$JOBS" --target Corvane
cd "$BUILD_DIR/bundle/bin"
exec ./Corvane "$@"
