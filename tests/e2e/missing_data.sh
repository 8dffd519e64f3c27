#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game started where its data file is not, or beside one that cannot be
# read: it must say which, once, and exit 1, without waiting for anyone (no
# display is needed for that).
#
# Usage: missing_data.sh <brixfall> <output folder>
set -euo pipefail

game=$1
out=$2
rm -rf "$out"
mkdir -p "$out/bin" "$out/elsewhere"
cp "$game" "$out/bin/brixfall"

# Runs the copy from elsewhere; its stderr goes to $out/stderr.txt.
run() {
    local status=0
    (cd "$out/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/nowhere" \
        XDG_DATA_DIRS="$out/nowhere" XDG_CONFIG_HOME="$out/config" \
        timeout 20 "$out/bin/brixfall" >"$out/stdout.txt" 2>"$out/stderr.txt") || status=$?
    [[ $status -eq 1 ]] || { echo "FAIL ($1): exit code $status"; cat "$out/stderr.txt"; exit 1; }
    local said
    said=$(grep -c "cannot start" "$out/stderr.txt" || true)
    [[ $said -eq 1 ]] || { echo "FAIL ($1): the message came $said times"; cat "$out/stderr.txt"; exit 1; }
    ! grep -q "Brixfall: Brixfall" "$out/stderr.txt" || { echo "FAIL ($1): the name twice"; cat "$out/stderr.txt"; exit 1; }
    [[ ! -e "$out/config/Orbelwick" ]] || { echo "FAIL ($1): settings were touched"; exit 1; }
}

run "missing"
grep -q "TDBrixfall.dat was not found" "$out/stderr.txt" || { echo "FAIL: no message"; cat "$out/stderr.txt"; exit 1; }

# Found beside the program, but empty, shorter than its header, with a
# negative block size, or with a header that names nothing.
data="$out/bin/TDBrixfall.dat"
damage() {
    case $1 in
        empty) : >"$data" ;;
        short) printf 'ABCDE' >"$data" ;;
        negative) printf '\0\0\0\0\377\377\377\377' >"$data" ;;
        garbage) head -c 100 /dev/zero | tr '\0' 'x' >"$data" ;;
    esac
}
for kind in empty short negative garbage; do
    damage "$kind"
    run "$kind"
    grep -q "$data was found but could not be read" "$out/stderr.txt" \
        || { echo "FAIL ($kind): not reported as found and unreadable"; cat "$out/stderr.txt"; exit 1; }
done

# There, but no file to read: a folder, a FIFO (an open would wait for a
# writer), a device.
for kind in folder fifo device; do
    rm -rf "$data"
    case $kind in
        folder) mkdir "$data" ;;
        fifo) mkfifo "$data" ;;
        device) ln -s /dev/zero "$data" ;;
    esac
    run "$kind"
    grep -q "$data is not a regular file" "$out/stderr.txt" \
        || { echo "FAIL ($kind): not reported as no regular file"; cat "$out/stderr.txt"; exit 1; }
done
echo "missing data: reported, exit 1; damaged data (empty, short, negative, garbage) and no regular file (folder, FIFO, device): reported with its path, exit 1"
