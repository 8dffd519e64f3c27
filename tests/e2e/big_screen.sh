#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Black-box run of the game on a big virtual screen, as a new player meets
# it: no settings file. It must start without any message box in full
# screen with the picture fitted and letterboxed; Play and clicks on the
# board at the scaled positions must start a game and score; Escape must
# give a window at the automatic whole multiple, where clicks score again.
# Screenshots of both go into the output folder.
#
# Usage: big_screen.sh <brixfall> <x11close> <output folder> <WIDTHxHEIGHT>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
closer=$2
out=$3
size=$4
screen_w=${size%x*}
screen_h=${size#*x}

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
BRIX_E2E_SCREEN=${size}x24 inside_xvfb 150 "$0" "$@"

rm -rf "$out/config" "$out"/*.png
mkdir -p "$out/config"
export XDG_CONFIG_HOME="$out/config"
export SDL_AUDIODRIVER=dummy
settings="$XDG_CONFIG_HOME/Orbelwick/TandrifelBrixfall.reg"
fail() {
    echo "FAIL ($size): $*"
    echo "--- stderr"; cat "$out/stderr.txt"
    exit 1
}

"$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Brixfall$' | head -n1)
[[ -n "$wid" ]] || fail "no window"

# The window's size, and where a point of the 640 by 480 picture lands in
# it: the game's fit (a whole factor when it fills 85% of the height, else
# the exact fit), centred.
geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; win_w=$WIDTH win_h=$HEIGHT; }
at() {
    awk -v w="$win_w" -v h="$win_h" -v x="$1" -v y="$2" 'BEGIN {
        f = w / 640 < h / 480 ? w / 640 : h / 480; k = int(f); s = (k >= 1 && 480 * k >= 0.85 * h) ? k : f
        printf "%d %d\n", (w - 640 * s) / 2 + (x + 0.5) * s, (h - 480 * s) / 2 + (y + 0.5) * s }'
}
# Picture-point pixel checks on a screenshot of the window.
looks_at() { local shot=$1 x y; read -r x y < <(at "$2" "$3"); looks "$shot" "$x" "$y" "$4"; }
shows_at() { screenshot "$1" && looks_at "$@"; }
click_at() { local x y; read -r x y < <(at "$1" "$2"); xdotool mousemove --window "$wid" --sync "$x" "$y" click 1; }
# The score's digits, as a checksum of their pixels.
score() {
    local x0 y0 x1 y1
    read -r x0 y0 < <(at 400 98); read -r x1 y1 < <(at 612 134)
    import -window "$wid" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}
# Clicks the lowest rows of the board until the score moves (a group went).
clicks_score() {
    local before row column
    before=$(score)
    for row in 0 1 2; do
        for column in 0 2 4 6 8 1 3 5 7 9; do
            click_at $((56 + 32 * column)) $((417 - 32 * row))
            sleep 0.2
            [[ $(score) != "$before" ]] && return 0
        done
    done
    return 1
}

# The loading screen ends on a click once the game is ready behind it.
geometry
title() { click_at 320 240; shows_at title 200 344 green; }
wait_for "the title" 300 title

# Full screen on the whole screen, the picture fitted between two bars of
# one colour, no box to answer.
[[ "$win_w" == "$screen_w" && "$win_h" == "$screen_h" ]] || fail "not in full screen: ${win_w}x${win_h}"
boxes=$(xdotool search --onlyvisible --name '.' | grep -vcx "$wid" || true)
[[ "$boxes" == 0 ]] || fail "$boxes other windows are up (a message box?)"
read -r left _ < <(at 0 0)
((left > 1)) || fail "no letterbox bars: the picture starts at x=$left"
bar=$(rgb title $((left / 2)) $((win_h / 2)))
for spot in "$((left / 2)) 2" "$((win_w - left / 2)) $((win_h - 3))"; do
    # shellcheck disable=SC2086
    [[ $(rgb title $spot) == "$bar" ]] || fail "the bars are not of one colour: $bar and $(rgb title $spot) at $spot"
done

# Play, and groups go.
click_at 200 344
wait_for "play" 100 shows_at playing 454 250 orange
sleep 1
clicks_score || { screenshot no-score; fail "no click on the board scored in full screen"; }
screenshot fullscreen-played

# Escape: a window at the automatic whole multiple (the largest that leaves
# 16 pixels free around it), centred; clicks there score too.
xdotool key Escape
multiple() { geometry; ((win_w != screen_w || win_h != screen_h)); }
wait_for "the window" 50 multiple
k=$(((screen_w - 32) / 640 < (screen_h - 32) / 480 ? (screen_w - 32) / 640 : (screen_h - 32) / 480))
[[ "$win_w" == $((640 * k)) && "$win_h" == $((480 * k)) ]] || fail "the window is ${win_w}x${win_h}, not ${k}x"
clicks_score || { screenshot no-score-window; fail "no click on the board scored in the window"; }
screenshot window-played

"$closer" "$wid"
await_clean_exit 100 "the close"
trap - EXIT
[[ -s "$settings" ]] || fail "no settings were written"
echo "big screen $size: full screen fitted between bars of $bar, play and score; Escape: ${k}x window, score; screenshots in $out"
