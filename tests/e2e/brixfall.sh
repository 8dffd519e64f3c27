#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Black-box run of the game under a virtual X server: start it with its real
# data, wait for the title, start a game, click some blocks, pause, check the
# pixels of the paused screen, close the window the way a window manager
# would, and check that the run ended cleanly and said so in its settings.
#
# Usage: brixfall.sh <brixfall> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
closer=$2
out=$3

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
inside_xvfb 150 "$0" "$@"

fresh_game_settings

# Closed while the loading screen is up: the game ends at once, cleanly,
# without loading anything.
start_game
sleep 0.5
"$closer" "$wid"
await_clean_exit 40 "the close during the loading screen"
grep -q '"NORMALEXIT"=dword:00000001' "$settings" || fail "closed during loading, NORMALEXIT is not 1"

"$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!


wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Brixfall$' | head -n1)
[[ -n "$wid" ]] || fail "no window"
screenshot loading

# Once loading is done, long before its 6 s are up, the loading screen says
# that a click or a key goes on: light text in the band below the pictures.
hint_shown() {
    screenshot loading-done
    [[ $(convert "$out/loading-done.png" -crop 240x20+200+432 -format "%[fx:int(255*maxima.r)]" info:) -gt 200 ]]
}
wait_for "the go-on hint" 50 hint_shown

# The title: the title panel's play button is green, the start button's
# glow ring is lit.
wait_for "the title" 300 shows title 200 344 green
[[ -s "$settings" ]] || fail "no settings file"
grep -q '"NORMALEXIT"=dword:00000000' "$settings" || fail "the run is not marked as running"

xdotool mousemove --window "$wid" --sync 200 344 click 1
# The press hides the title panel at once. A press lost right after the
# title appeared was seen twice in many runs and not yet explained: it is
# reported with a screenshot, and pressed once more so the rest of the run
# still checks the game; a second loss fails.
title_gone() { screenshot pressed && ! looks pressed 200 344 green; }
if ! poll_for "the title to go" 50 title_gone; then
    screenshot "lost-press"
    echo "WARNING: the first press on Play was not taken within 5 s (screenshot in $out/lost-press.png); pressing again"
    # Where every thread of the game stood, to tell a lost event from a stall.
    if command -v gdb >/dev/null; then
        gdb -p "$pid" -batch -ex "thread apply all bt" >"$out/lost-press-stacks.txt" 2>&1 || true
    fi
    xdotool mousemove --window "$wid" --sync 200 300 mousemove --window "$wid" --sync 200 344 click 1
fi
# Get ready, then play: the pause button (orange) takes the start button's place.
wait_for "play" 100 shows playing 454 250 orange
sleep 1
for spot in "60 420" "100 400" "180 410" "260 420" "320 400" "140 380"; do
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" --sync $spot click 1
    sleep 0.3
done
screenshot clicked

xdotool key p
# Paused: the resume button's triangle (light) on green, the board covered,
# the "Paused" label up.
wait_for "the pause" 50 shows paused 454 250 light
looks paused 440 240 green || fail "the resume button is not shown: $(rgb paused 440 240)"
looks paused 150 100 dark || fail "the board is not covered: $(rgb paused 150 100)"
looks paused 200 240 light || fail "no paused label: $(rgb paused 200 240)"

# Any key resumes.
xdotool key space
wait_for "the resume" 50 shows resumed 454 250 orange

# Quit, then "Quit Brixfall" in the dialog (red): the press on the input
# thread ends the program through the window thread.
xdotool mousemove --window "$wid" --sync 558 350 click 1
wait_for "the quit dialog" 50 shows quit 110 318 red
xdotool mousemove --window "$wid" --sync 110 318 click 1
await_clean_exit 100 "Quit Brixfall"
trap - EXIT
grep -q '"NORMALEXIT"=dword:00000001' "$settings" || fail "NORMALEXIT is not 1 after the exit: $(cat "$settings")"
grep -q '"FULLSCREEN"=dword:00000000' "$settings" || fail "the full-screen choice was lost"
echo "brixfall: closed while loading; title, play, clicks, pause, resume, quit; screenshots in $out"
