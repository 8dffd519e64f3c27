#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Black-box run of the game on Wayland: weston's X11 backend nested in a
# virtual X server, the game with SDL_VIDEODRIVER=wayland (its windows get
# their title bars from libdecor). xdotool's clicks on weston's window reach
# the game as Wayland pointer events. The game starts in full screen, which
# on weston's 1024x768 output shows the picture 1.6 times. Checked: the
# window comes up, a click scores, Escape leaves full screen, Quit ends the
# program with status 0; a second run, with the driver left to the game,
# takes Wayland and ends on SIGTERM as on X11 (status 0, the run marked as
# ended normally).
#
# Usage: wayland.sh <brixfall> <x11close> <output folder>
# Exits 77 (skipped) when weston, Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
out=$3

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
command -v weston >/dev/null || { echo "skipped: weston is not installed"; exit 77; }
# Room beside weston's window, for the pointer to enter it from.
export BRIX_E2E_SCREEN=1280x800x24
inside_xvfb 150 "$0" "$@"

fresh_game_settings
sed -i 's/"FULLSCREEN"=dword:00000000/"FULLSCREEN"=dword:00000001/' "$settings"

# The compositor's runtime folder: its socket path must stay short (108
# bytes), whatever the path of the build.
runtime=$(mktemp -d)
chmod 700 "$runtime"
background=336699
cat >"$runtime/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=none
background-image=
background-color=0xff$background
INI
start_weston --config="$runtime/weston.ini"
cleanup() {
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
click() { weston_click "$@"; }

start() {
    "$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
    pid=$!
}

start
# shellcheck disable=SC2046
wait_for "the title in full screen" 300 shows title $(at 200 344) green
# weston follows the X pointer once it has entered its window: it started
# under it, at the centre of the screen.
xdotool mousemove --sync 1200 790
sleep 0.2
click 200 344
# As on X11 (brixfall.sh), a press right after the title appeared is
# sometimes lost: reported, and pressed once more.
# shellcheck disable=SC2046
if ! poll_for "the title to go" 50 eval "screenshot pressed && ! looks pressed $(at 200 344) green"; then
    echo "WARNING: the first press on Play was not taken within 5 s; pressing again"
    click 200 344
fi
# shellcheck disable=SC2046
wait_for "play" 100 shows playing $(at 454 250) orange
sleep 1
# The score, in the side panel, before and after some clicks on the board.
score_area() { convert "$out/$1.png" -crop "$(at 200 36 | tr ' ' x)+$(at 410 98 | tr ' ' +)" +repage "$out/$1-score.png"; }
screenshot before && score_area before
scored() {
    local spot
    for spot in "60 420" "100 400" "180 410" "260 420" "320 400" "140 380" "220 440" "300 440"; do
        # shellcheck disable=SC2086
        click $spot
        sleep 0.2
    done
    screenshot after && score_area after
    [[ $(compare -metric AE "$out/before-score.png" "$out/after-score.png" null: 2>&1) != 0 ]]
}
wait_for "a click to score" 5 scored

# Escape leaves full screen: the window no longer covers the output, so at
# least one of its corners shows weston's background.
corner_shows_background() {
    screenshot windowed
    local corner
    for corner in "2 2" "1021 2" "2 765" "1021 765"; do
        # shellcheck disable=SC2086
        [[ $(convert "$out/windowed.png" -format "%[hex:p{${corner/ /,}}]" info:) == "${background^^}"* ]] && return 0
    done
    return 1
}
xdotool mousemove --sync 512 384 key Escape
wait_for "the window to leave full screen" 50 corner_shows_background

# Quit with the keyboard (the window's place is weston's choice): Tab four
# times from the board is the Quit button; in the dialog, Up goes round from
# Back to "Quit Brixfall".
key() { xdotool key --delay 120 "$@"; sleep 0.3; }
key Tab Tab Tab Tab Return
sleep 0.5
key Up Return
await_clean_exit 100 "Quit Brixfall"
grep -q '"NORMALEXIT"=dword:00000001' "$settings" || fail "NORMALEXIT is not 1 after Quit"
grep -q 'fccache' "$out/stderr.txt" && fail "fontconfig complained at exit"

# Without SDL_VIDEODRIVER, a session with both displays gets Wayland where
# libdecor can draw title bars: no X window of the game's. A termination
# signal ends it as a close does.
unset SDL_VIDEODRIVER
start
# shellcheck disable=SC2046
wait_for "the title of the second run" 300 shows title2 $(at 200 344) green
if xdotool search --name '^Brixfall$' >/dev/null; then
    [[ -n $(find /usr/lib -path '*/libdecor/plugins-1/*.so' -print -quit 2>/dev/null) ]] \
        && fail "the game chose X11 in a Wayland session with libdecor"
fi
kill -TERM "$pid"
await_clean_exit 50 "SIGTERM"
grep -q '"NORMALEXIT"=dword:00000001' "$settings" || fail "NORMALEXIT is not 1 after SIGTERM"
pid=
echo "wayland: full screen, a click scores, Escape to a window, Quit, SIGTERM; screenshots in $out"
