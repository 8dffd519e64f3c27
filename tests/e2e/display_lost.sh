#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The display dies while a game is played (its X server killed): the game
# must end as an orderly close would, the game in progress kept as a replay
# that verifies, the settings saying the exit was clean, with status 1 and
# one line saying why. The X server is this script's own, so that it can
# kill it.
#
# Usage: display_lost.sh <brixfall> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
out=$3
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
mkdir -p "$out"
fresh_game_settings
rm -rf "$out/data"
export XDG_DATA_HOME="$out/data"
replays="$XDG_DATA_HOME/brixfall/replays"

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
wait_for "the title" 300 shows title 200 344 green
xdotool mousemove --window "$wid" --sync 200 344 click 1
title_gone() { screenshot pressed && ! looks pressed 200 344 green; }
# A press lost right after the title appeared is pressed once more (see brixfall.sh).
poll_for "the title to go" 50 title_gone || xdotool mousemove --window "$wid" --sync 200 300 mousemove --window "$wid" --sync 200 344 click 1
wait_for "play" 100 shows playing 454 250 orange
for spot in "60 420" "100 400" "180 410" "260 420"; do
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" --sync $spot click 1
    sleep 0.5
done

kill "$server"
wait "$server" 2>/dev/null || true
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the game did not end within 10 s of its display"
wait "$pid" || status=$?
trap - EXIT
[[ $status -eq 1 ]] || fail "exit status $status, not 1"
[[ "$(cat "$out/stderr.txt")" == "brixfall: the display went away; the game in progress was saved" ]] \
    || fail "standard error is not the one line"
tr -d '\r' <"$settings" | grep -q '^"NORMALEXIT"=dword:00000001$' || fail "the exit was not noted as clean: $(cat "$settings")"
mapfile -t files < <(ls "$replays" 2>/dev/null)
[[ ${#files[@]} -eq 1 ]] || fail "expected the game's replay in $replays, found: ${files[*]:-none}"
verdict=$("$game" --replay "$replays/${files[0]}" --verify 2>&1) || fail "its replay: '$verdict'"
echo "display lost: exit 1, one line, NORMALEXIT 1, the game in progress kept ($verdict)"
