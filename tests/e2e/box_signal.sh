#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A termination signal while a message box is up (the missing-data box)
# ends the program and its box at once, rather than waiting for an answer.
#
# Usage: box_signal.sh <brixfall> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
out=$3

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
inside_xvfb 60 "$0" "$@"

fail() { echo "FAIL: $*"; cat "$out/stderr.txt"; exit 1; }
rm -rf "${out:?}/bin" "${out:?}/elsewhere"
mkdir -p "$out/bin" "$out/elsewhere"
cp "$game" "$out/bin/brixfall"
(cd "$out/elsewhere" && exec env SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/nowhere" XDG_DATA_DIRS="$out/nowhere" \
    XDG_CONFIG_HOME="$out/config" "$out/bin/brixfall" >"$out/stdout.txt" 2>"$out/stderr.txt") &
pid=$!
# The box is up once it has drawn something on the empty screen.
for _ in $(seq 100); do
    import -window root "$out/box.png" 2>/dev/null
    [[ $(convert "$out/box.png" -format '%[fx:maxima.r]' info: 2>/dev/null) != 0 ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its box was seen"
    sleep 0.1
done
kill -TERM "$pid"
for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 1 s after SIGTERM with the box up"
status=0
wait "$pid" || status=$?
[[ $status -eq 143 ]] || fail "exit status $status, not 143"
sleep 0.3
leftover=$(pgrep -f "^$out/bin/brixfall" || true)
[[ -z "$leftover" ]] || { kill -KILL "$leftover"; fail "the box's process outlived the program"; }
echo "box signal: SIGTERM with the box up ended the program and its box"
