#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The display dies while a game is played: the game must end as an orderly
# close would, the game in progress kept as a replay that verifies, the
# settings saying the exit was clean, with status 1 and one line saying why.
# On X11 the X server is this script's own, so that it can kill it; with
# "wayland" the display is weston's, nested in a virtual X server, and weston
# is killed. With "destroyed" the server lives on and another client destroys
# the game's window (no close asked for, as xdotool windowclose does it); with
# "killed" another client cuts the game's connection (XKillClient, as xkill).
#
# Usage: display_lost.sh <brixfall> <x11close> <output folder> [x11|wayland|destroyed|killed]
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick (or weston) is missing.
set -euo pipefail

game=$1
out=$3
display=${4:-x11}
# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
if [[ $display == wayland ]]; then
    command -v weston >/dev/null || { echo "skipped: weston is not installed"; exit 77; }
    export BRIX_E2E_SCREEN=1280x800x24
    inside_xvfb 120 "$0" "$@"
fi
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$out"
fresh_game_settings
rm -rf "$out/data"
export XDG_DATA_HOME="$out/data"
replays="$XDG_DATA_HOME/brixfall/replays"

if [[ $display == wayland ]]; then
    sed -i 's/"FULLSCREEN"=dword:00000000/"FULLSCREEN"=dword:00000001/' "$settings"
    # shellcheck disable=SC2119  # no arguments for weston
    start_weston
    server=$weston_pid
    trap 'kill "$server" 2>/dev/null || true; kill "${pid:-}" 2>/dev/null || true; rm -rf "$runtime"' EXIT
    "$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
    pid=$!
    spot() { at "$@"; }
    press() { weston_click "$@"; }
    # weston follows the X pointer once it has entered its window.
    started() { xdotool mousemove --sync 1200 790; sleep 0.2; }
else
    exec 3> >(cat >"$out/display.txt")
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    server=$!
    trap 'kill "$server" 2>/dev/null || true; kill "${pid:-}" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do [[ -s "$out/display.txt" ]] && break; sleep 0.1; done
    [[ -s "$out/display.txt" ]] || fail "the X server did not start"
    DISPLAY=":$(head -n1 "$out/display.txt")"
    export DISPLAY
    "$game" --windowed >"$out/stdout.txt" 2>"$out/stderr.txt" &
    pid=$!
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Brixfall$' | head -n1)
    [[ -n "$wid" ]] || fail "no window"
    spot() { echo "$1 $2"; }
    press() {
        xdotool mousemove --window "$wid" --sync "$(($1 + 2))" "$(($2 + 2))"
        xdotool mousemove --window "$wid" --sync "$1" "$2" click 1
    }
    started() { :; }
fi

# shellcheck disable=SC2046
wait_for "the title" 300 shows title $(spot 200 344) green
started
press 200 344
# shellcheck disable=SC2046
title_gone() { screenshot pressed && ! looks pressed $(spot 200 344) green; }
# A press lost right after the title appeared is pressed once more (see brixfall.sh).
poll_for "the title to go" 50 title_gone || press 200 344
# shellcheck disable=SC2046
wait_for "play" 100 shows playing $(spot 454 250) orange
for place in "60 420" "100 400" "180 410" "260 420"; do
    # shellcheck disable=SC2086
    press $place
    sleep 0.4
done

line="brixfall: the display went away; the game in progress was saved"
case $display in
destroyed)
    xdotool windowclose "$wid"
    line="brixfall: another program destroyed the game's window; the game in progress was saved"
    ;;
killed) xdotool windowkill "$wid" ;;
*)
    kill "$server"
    wait "$server" 2>/dev/null || true
    ;;
esac
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the game did not end within 10 s of its display"
wait "$pid" || status=$?
trap - EXIT
[[ $display == wayland ]] && rm -rf "$runtime"
[[ $display == destroyed || $display == killed ]] && kill "$server"
[[ $status -eq 1 ]] || fail "exit status $status, not 1"
[[ "$(cat "$out/stderr.txt")" == "$line" ]] \
    || fail "standard error is not the one line"
tr -d '\r' <"$settings" | grep -q '^"NORMALEXIT"=dword:00000001$' || fail "the exit was not noted as clean: $(cat "$settings")"
mapfile -t files < <(ls "$replays" 2>/dev/null)
[[ ${#files[@]} -eq 1 ]] || fail "expected the game's replay in $replays, found: ${files[*]:-none}"
verdict=$("$game" --replay "$replays/${files[0]}" --verify 2>&1) || fail "its replay: '$verdict'"
echo "display lost ($display): exit 1, one line, NORMALEXIT 1, the game in progress kept ($verdict)"
