#!/usr/bin/env bash
# The program in a real X server: starts it under Xvfb on a 1920x1080 screen, waits for its
# window, checks the title and the client size of a first run (two thirds of the screen), takes
# a screenshot, makes it 1500x950 and takes another, presses Escape and Enter (the window stays)
# and closes it with the close box, starts it again (at the size it was left at) and closes it
# again. Fails on a
# crash, a non-zero exit or any output on the program's standard error (Qt's warnings).
# Then reads the window through AT-SPI as a screen reader does (atspi-check.sh); exits 77
# (skipped) only when no session or accessibility bus can be started on the machine.
#
#   real-window.sh <velmira> <velmira-xprobe> <work-folder>
set -euo pipefail

app=$1
probe=$2
work=$3
title="Velmira Mixer"

if [ -z "${VELMIRA_IN_XVFB:-}" ]; then
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "real-window: xvfb-run is not installed (tools/install-deps.sh installs it)" >&2
    exit 1
  fi
  mkdir -p "$work"
  export VELMIRA_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
# The window's saved place and any recovery file: the test's own, never the user's.
export XDG_CONFIG_HOME=$runtime/config XDG_STATE_HOME=$runtime/state
export QT_QPA_PLATFORM=xcb
unset QT_LOGGING_RULES

fail() {
  echo "real-window: $*" >&2
  exit 1
}

# Starts the program; sets $pid and $window.
start() {
  local log=$1
  "$app" 2>"$log" &
  pid=$!
  window=$("$probe" find "$title" 20) || { kill "$pid" 2>/dev/null; cat "$log" >&2; fail "no main window"; }
}

# Waits up to 10 s for the program to end; fails unless it ended with status 0.
expect_exit() {
  local log=$1 what=$2
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    fail "the program did not end after $what"
  fi
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$log" >&2; fail "the program ended with status $status after $what"; }
  if [ -s "$log" ]; then
    cat "$log" >&2
    fail "the program wrote to its standard error"
  fi
}

log1=$work/first-run.log
start "$log1"
size=$("$probe" size "$window")
[ "$size" = "1280x720" ] || fail "client size of a first run is $size, not 1280x720"
sleep 0.5
"$probe" shot "$window" "$work/main-window.png" || fail "no screenshot"
# The panels use the room of a large window (the curve, the playlist, the rows of the output
# and carrier panels): the picture for people to look at.
"$probe" resize "$window" 1500x950 || fail "the window could not be made 1500x950"
sleep 0.5
"$probe" shot "$window" "$work/main-window-1500x950.png" || fail "no screenshot at 1500x950"

"$probe" key "$window" Escape
"$probe" key "$window" Tab
sleep 0.5
"$probe" viewable "$window" || fail "Escape closed the window"
kill -0 "$pid" 2>/dev/null || fail "the program ended on Escape"
# Enter does not end the program either.
"$probe" key "$window" Return
sleep 0.5
"$probe" viewable "$window" || fail "Enter closed the window"
kill -0 "$pid" 2>/dev/null || fail "the program ended on Enter"
"$probe" close "$window"
expect_exit "$log1" "the close box"

log2=$work/second-run.log
start "$log2"
size=$("$probe" size "$window")
[ "$size" = "1500x950" ] || fail "client size of a second run is $size, not the 1500x950 it was left at"
"$probe" close "$window"
expect_exit "$log2" "the close box"

echo "real-window: title, sizes, Escape, Enter and the close box as expected; screenshots in $work"

# The window through AT-SPI, on a session bus of its own.
command -v dbus-run-session >/dev/null 2>&1 ||
  fail "dbus-run-session is not installed (tools/install-deps.sh installs it)"
[ -x /usr/libexec/at-spi-bus-launcher ] ||
  fail "at-spi2-core is not installed (tools/install-deps.sh installs it)"
/usr/bin/python3 -c "import dbus" 2>/dev/null ||
  fail "python3-dbus is not installed (tools/install-deps.sh installs it)"
if ! dbus-run-session -- true 2>/dev/null; then
  echo "real-window: AT-SPI check SKIPPED: no session bus can be started here" >&2
  exit 77
fi
status=0
dbus-run-session -- "$(dirname "$0")/atspi-check.sh" "$app" "$probe" "$work" 2>"$work/atspi-bus.log" ||
  status=$?
if [ "$status" -eq 77 ]; then
  cat "$work/atspi-bus.log" >&2
  echo "real-window: AT-SPI check SKIPPED: the accessibility bus cannot be started here" >&2
  exit 77
fi
# The bus daemons' own chatter stays in the log; the check's verdict is shown.
grep -h "^atspi-check:\|^atspi-walk:" "$work/atspi-bus.log" >&2 || true
[ "$status" -eq 0 ] || fail "the AT-SPI check failed"
