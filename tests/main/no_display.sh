#!/usr/bin/env bash
# Without a display the client says so and ends with 1 instead of crashing.
# usage: no_display.sh <client executable>
set -u
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>&1)
rc=$?
echo "$out"
[ "$rc" = 1 ] || { echo "FAIL: exit $rc"; exit 1; }
grep -q "no display found" <<<"$out" || { echo "FAIL: no message"; exit 1; }
echo PASS
