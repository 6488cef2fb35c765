#!/usr/bin/env bash
# The real client on a fresh program folder under Xvfb, driven like a user:
#   1. first start: register the super user in the dialog, reach the main
#      window, close it through its close button and the confirmation;
#      "ClientRestore.xml" is written and login and logout are logged;
#   2. second start: log in through the login dialog; the window comes back
#      where the layout file puts it;
#   3. a further start meanwhile says "Client is already running.", exits 0
#      and never opens a database.
# usage: e2e_client.sh <bundle folder> [screenshot folder]
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail

BUNDLE=${1:?bundle folder}
SHOTS=${2:-}

need() { command -v "$1" >/dev/null 2>&1; }
if [ -z "${CORVANE_E2E_UNDER_XVFB:-}" ]; then
  for tool in xvfb-run Xvfb xdotool sqlite3; do
    if ! need "$tool"; then
      echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
      exit 77
    fi
  done
  export CORVANE_E2E_UNDER_XVFB=1
  # -a searches from -n on; a start of our own keeps away from other tests
  # starting a server at the same moment.
  exec xvfb-run -a -n $((200 + $$ % 700)) -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/corvane-e2e-XXXXXX")
APP_PIDS=()
cleanup() {
  for p in "${APP_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$WORK"/*.out; do [ -f "$f" ] && { echo "--- $f"; tail -20 "$f"; }; done
  exit 1
}

# A fresh copy of the bundle: no database, no settings, no layout.
cp -a "$BUNDLE/." "$WORK/bundle/" 2>/dev/null || { mkdir -p "$WORK/bundle" && cp -a "$BUNDLE/." "$WORK/bundle/"; }
BIN="$WORK/bundle/bin"
rm -f "$BIN/VovUzo.db"* "$BIN/ClientRestore.xml" "$BIN/Setup.xml"
rm -rf "$BIN/Log" "$BIN/log"
[ -x "$BIN/Corvane" ] || fail "no client in $BIN"

# The user's folders of this run only.
export HOME="$WORK/home"
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset CORVANE_SIMSITE

# poll <seconds> <command...>: runs the command until it succeeds.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# The visible window of the process whose name is exactly the text.
WIN=""
find_window() {
  WIN=$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -1)
  [ -n "$WIN" ]
}
# The visible window of the process with that name, at least that wide (the
# main window; its dialogs carry the same title).
find_wide_window() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null); do
    local width
    width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
    if [ -n "$width" ] && [ "$width" -ge "$3" ]; then
      WIN=$w
      return 0
    fi
  done
  return 1
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }
shot() { [ -n "$SHOTS" ] && mkdir -p "$SHOTS" && import -window root "$SHOTS/$1.png" 2>/dev/null; return 0; }
gone() { ! kill -0 "$1" 2>/dev/null; }

EXIT_CODE=""
wait_exit() {
  poll "$2" gone "$1" || fail "process $1 did not end"
  wait "$1"
  EXIT_CODE=$?
}

# A visible window of the process other than the given one, narrower than
# the width (a dialog over the main window).
find_dialog() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$1" --name "" 2>/dev/null); do
    [ "$w" = "$2" ] && continue
    local width
    width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
    if [ -n "$width" ] && [ "$width" -lt "$3" ]; then
      WIN=$w
      return 0
    fi
  done
  return 1
}

# Closes the main window through its title-bar close button and confirms.
close_main() {
  local pid=$1 main=$2
  geometry "$main"
  # The close button is the last one of the 30-pixel title strip.
  xdotool mousemove --sync $((X + WIDTH - 14)) $((Y + 14)) click 1
  poll 15 find_dialog "$pid" "$main" 400 || fail "no confirmation after the close button"
  local confirm=$WIN
  sleep 0.3
  shot "$3"
  focus "$confirm"
  xdotool key Return
}

db() { sqlite3 "$BIN/VovUzo.db" "$1"; }

# ---- 1. first start: registration ------------------------------------------------
"$BIN/Corvane" >"$WORK/first.out" 2>&1 &
PID1=$!
APP_PIDS+=("$PID1")
poll 60 find_window "$PID1" "Register Administrator" || fail "no registration dialog"
REG=$WIN
shot login_dialog
focus "$REG"
xdotool type --delay 30 "admin"
xdotool key Tab
xdotool type --delay 30 "secret1"
xdotool key Tab
xdotool type --delay 30 "secret1"
xdotool key Return

poll 90 find_wide_window "$PID1" Corvane 1000 || fail "no main window after the registration"
MAIN=$WIN
sleep 1 # let the first paint of the pages settle for the picture
shot main_window
geometry "$MAIN"
echo "main window at $X,$Y size ${WIDTH}x$HEIGHT"
close_main "$PID1" "$MAIN" close_confirmation
wait_exit "$PID1" 30
[ "$EXIT_CODE" = 0 ] || fail "first run ended with $EXIT_CODE"

[ -s "$BIN/ClientRestore.xml" ] || fail "ClientRestore.xml not written"
[ "$(db "SELECT COUNT(*) FROM TLog_System WHERE LogType = 0")" -ge 1 ] || fail "no login logged"
[ "$(db "SELECT COUNT(*) FROM TLog_System WHERE LogType = 1")" = 1 ] || fail "no logout logged"
[ "$(db "SELECT COUNT(*) FROM TInfo_User")" = 1 ] || fail "the super user was not stored"
echo "first run: registered, closed, layout and logout stored"

# Move the stored window so that the restore is visible.
sed -i -E '0,/ X="[0-9-]+"/s// X="40"/; 0,/ Y="[0-9-]+"/s// Y="30"/' "$BIN/ClientRestore.xml"

# ---- 2. second start: login ----------------------------------------------------
"$BIN/Corvane" >"$WORK/second.out" 2>&1 &
PID2=$!
APP_PIDS+=("$PID2")
poll 60 find_window "$PID2" "Login" || fail "no login dialog on the second start"
shot login_second
focus "$WIN"
xdotool key Tab
xdotool type --delay 30 "secret1"
xdotool key Return
poll 90 find_wide_window "$PID2" Corvane 1000 || fail "no main window after the login"
MAIN=$WIN
sleep 0.5
geometry "$MAIN"
echo "restored main window at $X,$Y"
[ "$X" = 40 ] && [ "$Y" = 30 ] || fail "main window at $X,$Y, not where the layout file puts it (40,30)"

# ---- 3. a further start is refused -----------------------------------------------
"$BIN/Corvane" >"$WORK/third.out" 2>&1 &
PID3=$!
APP_PIDS+=("$PID3")
poll 30 find_dialog "$PID3" none 1000 || fail "no refusal box"
sleep 0.5
shot already_running
# It holds no database open while it shows the box.
if ls -l "/proc/$PID3/fd" 2>/dev/null | grep -Eq 'VovUzo\.db|ResourceSys\.db'; then
  fail "the refused instance opened a database"
fi
# An information box has only its title-bar close button.
BOX=$WIN
geometry "$BOX"
xdotool mousemove --sync $((X + WIDTH - 15)) $((Y + 17)) click 1
wait_exit "$PID3" 20
[ "$EXIT_CODE" = 0 ] || fail "refused instance ended with $EXIT_CODE"
grep -q "Client is already running." "$WORK/third.out" || fail "refusal text not printed"
[ "$(db "SELECT COUNT(*) FROM TLog_System WHERE LogType = 0")" = 2 ] || fail "unexpected logins logged"
echo "third start refused"

close_main "$PID2" "$MAIN" close_second
wait_exit "$PID2" 30
[ "$EXIT_CODE" = 0 ] || fail "second run ended with $EXIT_CODE"
[ "$(db "SELECT COUNT(*) FROM TLog_System WHERE LogType = 1")" = 2 ] || fail "second logout not logged"
echo "PASS"
