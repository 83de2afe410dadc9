#!/usr/bin/env bash
# The main window as a screen reader reads it through AT-SPI: starts the program on a fresh
# session bus (the caller runs this under dbus-run-session, inside the X server), walks its
# accessible tree with atspi-walk.py and checks that every button, slider, the playlist and
# the curve editor are there by name and role, and that no button or slider is unnamed.
# Exit status 77 when the accessibility bus cannot be started here, 1 on a failed check.
#
#   atspi-check.sh <velmira> <velmira-xprobe> <work-folder>
set -euo pipefail

app=$1
probe=$2
work=$3
here=$(dirname "$0")
title="Velmira Mixer"

fail() {
  echo "atspi-check: $*" >&2
  exit 1
}

# The bridge of Qt speaks to the accessibility bus whether or not a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
log=$work/atspi-run.log
"$app" 2>"$log" &
pid=$!
window=$("$probe" find "$title" 20) || { kill "$pid" 2>/dev/null; cat "$log" >&2; fail "no main window"; }

status=0
/usr/bin/python3 "$here/atspi-walk.py" Velmira >"$work/atspi-tree.txt" 2>"$work/atspi-walk.log" ||
  status=$?
"$probe" close "$window"
wait "$pid" || true
if [ "$status" -eq 2 ]; then
  cat "$work/atspi-walk.log" >&2
  exit 77
fi
if [ "$status" -eq 3 ]; then
  cat "$work/atspi-walk.log" >&2
  fail "controls named only by what they show (tree in $work/atspi-tree.txt)"
fi
[ "$status" -eq 0 ] || { cat "$work/atspi-walk.log" >&2; fail "the accessible tree could not be read"; }

expected=(
  "push button	Start" "push button	Restore defaults" "push button	New mix"
  "push button	Open mix" "push button	Save mix" "push button	Save mix as"
  "push button	User's guide" "push button	Add files" "push button	Delete"
  "push button	Clear playlist" "push button	Move up" "push button	Move down"
  "push button	Choose output file" "push button	Play" "push button	Fade in and out…"
  "table	Playlist" "chart	Beat curve"
  "slider	Fade" "slider	Carrier frequency" "slider	Beat frequency" "slider	Noise level"
  "slider	Minimum volume" "slider	Dynamics"
  "radio button	Graph" "radio button	Slider" "check box	Medium tone" "check box	High tone"
  "combo box	Curve preset" "combo box	Curve lane" "combo box	Loudness" "combo box	Tone"
  "combo box	Noise"
  "list	Curve preset" "list	Curve lane" "list	Loudness" "list	Tone" "list	Noise"
  "frame	Velmira Mixer" "label	Output file"
)
for line in "${expected[@]}"; do
  grep -qxF "$line" "$work/atspi-tree.txt" || fail "not found: '${line/	/ named }' (tree in $work/atspi-tree.txt)"
done
if grep -E "^(push button|slider|table|chart|check box|radio button|combo box|list|scroll bar|filler|panel|frame|dialog)	$" "$work/atspi-tree.txt"; then
  fail "unnamed controls above (tree in $work/atspi-tree.txt)"
fi
echo "atspi-check: ${#expected[@]} controls read by name and role through AT-SPI"
