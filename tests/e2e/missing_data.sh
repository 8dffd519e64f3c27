#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game started where its data file is not: it must say so and exit 1,
# without waiting for anyone (no display is needed for that).
#
# Usage: missing_data.sh <brixfall> <output folder>
set -euo pipefail

game=$1
out=$2
rm -rf "$out"
mkdir -p "$out/bin" "$out/elsewhere"
cp "$game" "$out/bin/brixfall"
cd "$out/elsewhere"
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/nowhere" XDG_DATA_DIRS="$out/nowhere" \
    XDG_CONFIG_HOME="$out/config" \
    timeout 20 "$out/bin/brixfall" >"$out/stdout.txt" 2>"$out/stderr.txt" || status=$?
[[ $status -eq 1 ]] || { echo "FAIL: exit code $status"; cat "$out/stderr.txt"; exit 1; }
grep -q "TDBrixfall.dat was not found" "$out/stderr.txt" || { echo "FAIL: no message"; cat "$out/stderr.txt"; exit 1; }
[[ ! -e "$out/config/Orbelwick" ]] || { echo "FAIL: settings were touched"; exit 1; }
echo "missing data: reported, exit 1"
