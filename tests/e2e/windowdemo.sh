#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Black-box run of the window demo under a virtual X server: drive it with
# xdotool, check the events it echoes and the pixels of its window, close it
# the way a window manager would.
#
# Usage: windowdemo.sh <windowdemo> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

demo=$1
closer=$2
out=$3

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
inside_xvfb 90 "$0" "$@"

events="$out/events.txt"
rm -f "$events" "$out"/*.png
# Presses closer than this count as one multiple click; the groups below
# are kept further apart than that.
export SDL_MOUSE_DOUBLE_CLICK_TIME=300
gap() { sleep 0.4; }
"$demo" >"$events" 2>"$out/stderr.txt" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- events"; cat "$events"
    echo "--- stderr"; cat "$out/stderr.txt"
    exit 1
}

# Waits (up to 10 s) until the command succeeds.
wait_for() {
    local what=$1; shift
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || fail "the demo ended while waiting for $what"
        sleep 0.1
    done
    fail "timed out waiting for $what"
}
has_line() { grep -qE "$1" "$events"; }
pixel() { convert "$out/window.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6 | tr "A-F" "a-f"; }
screenshot() { import -window "$wid" "$out/window.png"; }
pixel_is() { screenshot && [[ "$(pixel "$1" "$2")" == "$3" ]]; }

wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Window demo$' | head -n1)
[[ -n "$wid" ]] || fail "no window"
xdotool windowfocus --sync "$wid"

# The view sits at (40, 40) in the 640 by 480 client area: the first colour
# bar is (230, 57, 70), the frame around it (40, 44, 52).
wait_for "the first paint" pixel_is 60 60 e63946
[[ "$(pixel 10 10)" == "282c34" ]] || fail "frame background is $(pixel 10 10)"

# In window coordinates; view coordinates are 40 less.
xdotool mousemove --window "$wid" --sync 100 100
xdotool click 1
wait_for "a click" has_line '^MOUSE_UP x=60 y=60 modifiers=0$'
gap
xdotool mousemove --window "$wid" --sync 300 120
xdotool click --repeat 2 --delay 80 1
wait_for "a double click" has_line '^MOUSE_DOWN x=260 y=80 modifiers=0 clickCount=2$'
gap
xdotool mousemove --window "$wid" --sync 400 150
xdotool click 3
wait_for "a right click" has_line '^MOUSE_UP x=360 y=110 modifiers=1$'
gap
xdotool mousemove --window "$wid" --sync 200 340
xdotool mousedown 1
xdotool mousemove --window "$wid" --sync 250 360
xdotool mouseup 1
wait_for "a drag" has_line '^MOUSE_UP x=210 y=320 modifiers=0$'
xdotool type --delay 60 'aA1'
xdotool key Escape
wait_for "Escape at the frame" has_line '^FRAME KEY_PRESS key=27$'

# The last press (the drag's) left a white mark at (160, 300) of the view,
# over the checkerboard; the pixels around it are untouched.
wait_for "the mark" pixel_is 200 340 ffffff
[[ "$(pixel 150 200)" == "f4a261" ]] || fail "second bar is $(pixel 150 200)"
[[ "$(pixel 85 245)" == "264653" ]] || fail "dark square is $(pixel 85 245)"
[[ "$(pixel 215 340)" == "a8dadc" ]] || fail "beside the mark is $(pixel 215 340)"
[[ "$(pixel 100 100)" == "e63946" ]] || fail "the first mark was not painted over: $(pixel 100 100)"

"$closer" "$wid"
await_clean_exit 100 "the close request"
trap - EXIT

expect() { grep -qE "$1" "$events" || fail "missing: $1"; }
expect '^MOUSE_DOWN x=60 y=60 modifiers=0 clickCount=1$'
expect '^MOUSE_DOWN x=260 y=80 modifiers=0 clickCount=1$'
expect '^MOUSE_DOWN x=360 y=110 modifiers=1 clickCount=1$'
expect '^MOUSE_DRAG x=210 y=320 modifiers=0$'
expect '^KEY_PRESS key=97 code=65 modifiers=0$'
expect '^KEY_PRESS key=16 code=16 modifiers=2$'
expect '^KEY_PRESS key=65 code=65 modifiers=2$'   # Shift goes with the key
expect '^KEY_PRESS key=49 code=49 modifiers=0$'
expect '^KEY_RELEASE key=65$'
expect '^KEY_PRESS key=27 code=27 modifiers=0$'
expect '^CLOSING$'
expect '^DESTROYED$'
# Keys the view takes stop there; Escape alone goes on to the frame.
[[ $(grep -c '^FRAME ' "$events") -eq 1 ]] || fail "only Escape should reach the frame"
echo "windowdemo: $(wc -l <"$events") events, screenshot in $out/window.png"
