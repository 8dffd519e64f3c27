#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# While a message box is up, a termination signal (the missing-data box) or
# the window manager's close of the game window (the box of a description
# without a board, the window behind it) ends the box and the program at
# once, rather than waiting for an answer. Only the box goes with it: a
# program the game started earlier (as it starts a browser) lives on. With
# "destroy" another client destroys the game window behind the box instead:
# the program ends as it does when its display goes away.
#
# Usage: box_signal.sh <brixfall> <x11close> <output folder> [close|destroy <restool>]
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
closer=$2
out=$3
how=${4:-signal}
restool=${5:-}

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
inside_xvfb 60 "$0" "$@"

fail() { echo "FAIL: $*"; cat "$out/stderr.txt"; exit 1; }
rm -rf "${out:?}/bin" "${out:?}/elsewhere" "${out:?}/items" "${out:?}/config"
mkdir -p "$out/bin" "$out/elsewhere"
cp "$game" "$out/bin/brixfall"
if [[ $how != signal ]]; then
    # The game's own data with an empty description.
    mkdir -p "$out/items"
    data=$(dirname "$game")/TDBrixfall.dat
    "$restool" list "$data" >"$out/list.txt"
    awk -F'\t' '$1 == "item" { print $2 }' "$out/list.txt" | while read -r name; do
        "$restool" extract "$data" "$name" "$out/items/$name"
    done
    awk -F'\t' '$1 == "text" { print $2 " " $3 }' "$out/list.txt" >"$out/texts.txt"
    : >"$out/items/datfile"
    "$restool" pack "$out/bin/TDBrixfall.dat" "$out/items" "$out/texts.txt"
fi
# The shell's `sleep` becomes the game's child when the shell turns into the game.
# shellcheck disable=SC2016  # "$0" is the inner shell's
(cd "$out/elsewhere" && exec env SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/nowhere" XDG_DATA_DIRS="$out/nowhere" \
    XDG_CONFIG_HOME="$out/config" bash -c 'sleep 120 & exec "$0"' "$out/bin/brixfall" \
    >"$out/stdout.txt" 2>"$out/stderr.txt") &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null || true' EXIT
# The box is up once it has drawn something on the screen (the game window
# without a board stays black), and the box of the description once the
# terminal has its text too.
box_up() {
    [[ $how == signal ]] || grep -q "no usable board layout" "$out/stderr.txt" || return 1
    import -window root "$out/box.png" 2>/dev/null
    [[ $(convert "$out/box.png" -format '%[fx:maxima.r]' info: 2>/dev/null) != 0 ]]
}
for _ in $(seq 150); do
    box_up && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its box was seen"
    sleep 0.1
done
box_up || fail "no box seen"
earlier=$(pgrep -P "$pid" -x sleep || true)
[[ -n $earlier ]] || fail "the game has no earlier child"
if [[ $how != signal ]]; then
    window=$(xdotool search --class '^org\.brixfall\.Brixfall$' | head -n1)
    [[ -n $window ]] || fail "no game window behind the box"
    asked=$(date +%s%N)
    if [[ $how == destroy ]]; then
        xdotool windowclose "$window"
        what="the game window destroyed"
    else
        "$closer" "$window"
        what="a close of the game window"
    fi
else
    asked=$(date +%s%N)
    kill -TERM "$pid"
    what="SIGTERM"
fi
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
ended=$(date +%s%N)
kill -0 "$pid" 2>/dev/null && fail "still running 1 s after $what with the box up"
status=0
wait "$pid" || status=$?
if [[ $how != signal ]]; then
    # Ended as any close ends the game; a window destroyed as a lost display.
    [[ $status -eq $([[ $how == close ]] && echo 0 || echo 1) ]] || fail "exit status $status after $what"
    grep -q '"NORMALEXIT"=dword:00000001' "$out/config/Orbelwick/TandrifelBrixfall.reg" \
        || fail "the close did not end the game as a close does"
else
    [[ $status -eq 143 ]] || fail "exit status $status, not 143"
fi
sleep 0.3
mapfile -t leftover < <(pgrep -f "^$out/bin/brixfall" || true)
((${#leftover[@]} == 0)) || { kill -KILL "${leftover[@]}"; fail "the box's process outlived the program"; }
# (a process killed may stay a zombie until someone collects it)
[[ $(ps -o stat= -p "$earlier" 2>/dev/null) == [^Z]* ]] || fail "the program the game started earlier was ended with it"
kill "$earlier"
echo "box: $what with the box up ended the box and the program in $(((ended - asked) / 1000000)) ms"
