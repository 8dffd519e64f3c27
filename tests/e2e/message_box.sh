#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The message box the box process draws, under a virtual X server with no
# window manager: it takes the keyboard by itself (the keys are sent to
# whatever has the focus), each key gives its answer, it fits the screen
# whatever its text (a tall one scrolls, one very long line wraps), and its
# text never travels in the box process's arguments.
#
# Usage: message_box.sh <box_probe> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

probe=$1
out=$3

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
inside_xvfb 110 "$0" "$@"

fail() { echo "FAIL: $*"; cat "$out/stderr.txt" 2>/dev/null; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

printf 'Clear the high-score table?\nAll 3 results in it will be lost.' >"$out/question.txt"
printf 'The data file could not be read.' >"$out/short.txt"
for i in $(seq 300); do echo "Line $i of a text far taller than any screen."; done >"$out/tall.txt"
# One line of 200 000 characters with a marker to look for in ps.
{ printf 'MARKER-%s ' "$(printf 'x%.0s' $(seq 40))"; head -c 200000 /dev/zero | tr '\0' 'w'; } >"$out/long.txt"

# Starts a box; sets `pid` and `box` (its window once mapped).
open_box() {
    local buttons=$1 icon=$2 caption=$3 text=$4 scale=${5:-1}
    "$probe" "$buttons" "$icon" "$caption" "$out/$text" "$scale" >"$out/answer.txt" 2>"$out/stderr.txt" &
    pid=$!
    box=$(timeout 20 xdotool search --sync --onlyvisible --name "^$caption\$" | head -n1) || true
    [[ -n "$box" ]] || fail "no box for $caption"
    sleep 0.3
}
# Waits for the probe to end and prints its answer.
answer() {
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the box did not end"; }
    wait "$pid" || true
    cat "$out/answer.txt"
}

# buttons, keys (sent to the focus, not to the box), the answer.
cases=(
    "yesno|Return|yes"
    "yesno|Escape|no"
    "yesno|space|yes"
    "yesno|Right Return|no"
    "yesno|Right Left Return|yes"
    "yesno|Tab Return|no"
    "yesno|Tab Tab Return|yes"
    "yesno|shift+Tab Return|no"
    "ok|Return|ok"
    "ok|Escape|ok"
    "ok|Tab Right space|ok"
)
n=0
for c in "${cases[@]}"; do
    IFS='|' read -r buttons keys expected <<<"$c"
    n=$((n + 1))
    open_box "$buttons" 2 "Case $n" question.txt
    # shellcheck disable=SC2086  # the keys are words
    xdotool key --delay 80 $keys
    got=$(answer)
    [[ $got == "$expected" ]] || fail "case $n ($buttons, keys '$keys'): '$got', not '$expected'"
done

# A box fits the screen and stands inside it; prints its width and height.
fits() {
    local geometry x y w h
    geometry=$(xdotool getwindowgeometry "$box")
    read -r x y < <(sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p' <<<"$geometry")
    read -r w h < <(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")
    (( x >= 0 && y >= 0 && x + w <= screen_w && y + h <= screen_h )) || fail "$1: ${w}x$h at $x,$y is not on the screen"
    echo "$w $h"
}

# The box's own picture, cut from the screen.
shot() {
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$box")
    eval "$geometry"
    # shellcheck disable=SC2153  # set by the eval
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"
}

# The pixel at (x, y) of a picture, as ImageMagick names it.
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | sed -n '2s/.*\(#[0-9A-F]\{6\}\).*/\1/p'; }

# The box's window is shaped to its rounded panel: just outside each rounded
# corner the screen shows what was behind the box (Xvfb's root pattern
# here), just inside, the panel. Prints nothing; fails the test.
corners_show_behind() {
    local what=$1 scale=$2 geometry at x y
    geometry=$(xdotool getwindowgeometry --shell "$box")
    eval "$geometry"
    import -window root "$out/with-box.png"
    for at in "0 0" "$((WIDTH - 1)) 0" "0 $((HEIGHT - 1))" "$((WIDTH - 1)) $((HEIGHT - 1))"; do
        read -r x y <<<"$at"
        [[ $(pixel "$out/with-box.png" $((X + x)) $((Y + y))) == $(pixel "$out/behind.png" $((X + x)) $((Y + y))) ]] \
            || fail "$what: the corner pixel $x,$y shows the box, not what is behind it"
    done
    # The middle of the top edge is the panel's rim.
    [[ $(pixel "$out/with-box.png" $((X + WIDTH / 2)) $((Y + scale))) != $(pixel "$out/behind.png" $((X + WIDTH / 2)) $((Y + scale))) ]] \
        || fail "$what: the panel's top edge is missing"
}

import -window root "$out/behind.png"
open_box yesno 2 "Brixfall" question.txt
read -r w h < <(fits "the question")
(( w < 600 && h < 300 )) || fail "the question's box is ${w}x$h, larger than its text needs"
shot question
corners_show_behind "the box at 1x" 1
xdotool key Escape
[[ $(answer) == no ]] || fail "the question's Escape"

# Over a picture at 2x the box is twice as large, each of its pixels a 2x2
# block (sampled down it is the 1x box exactly), and the pointer finds its
# buttons there: a click where No stands at 1x, doubled, answers No.
open_box yesno 2 "Brixfall" question.txt 2
read -r w2 h2 < <(fits "the question at 2x")
(( w2 == 2 * w && h2 == 2 * h )) || fail "the box at 2x is ${w2}x$h2, not twice ${w}x$h"
shot question-2x
corners_show_behind "the box at 2x" 2
convert "$out/question-2x.png" -sample 50% "$out/question-2x-sampled.png"
[[ $(compare -metric AE "$out/question.png" "$out/question-2x-sampled.png" null: 2>&1 || true) == 0 ]] \
    || fail "the box at 2x is not the 1x box in blocks of four pixels"
# No, the right of two 112x40 buttons 16 apart, centred 20 above the bottom.
no_x=$((w / 2 + 64)) no_y=$((h - 40))
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove --sync $((X + no_x * 2)) $((Y + no_y * 2)) click 1
[[ $(answer) == no ]] || fail "a click on No at 2x"

# A tall text: the box keeps to the screen and its text scrolls.
open_box ok 3 "Tall" tall.txt
read -r w h < <(fits "the tall text")
(( h > screen_h / 2 )) || fail "the tall text's box is only $h high"
shot tall-top
xdotool key End
sleep 0.3
shot tall-end
[[ $(compare -metric AE "$out/tall-top.png" "$out/tall-end.png" null: 2>&1 || true) != 0 ]] \
    || fail "End did not scroll the tall text"
xdotool key Return
[[ $(answer) == ok ]] || fail "the tall text's Return"

# One very long line: wrapped into a box on the screen, and not in ps.
open_box ok 1 "Long" long.txt
fits "the long line" >/dev/null
ps -eo args= >"$out/ps.txt"
grep -q -- "--message-box-process" "$out/ps.txt" || fail "no box process seen in ps"
grep -q "MARKER" "$out/ps.txt" && fail "the text is in the box process's arguments"
shot long
xdotool key Return
[[ $(answer) == ok ]] || fail "the long line's Return"

echo "message box: ${#cases[@]} key cases, a tall text, a long line; pictures in $out"
