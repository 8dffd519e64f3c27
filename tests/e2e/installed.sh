#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game installed into a fresh prefix, as a player installs it for
# themselves: every file lands where the desktop looks for it, nothing but
# the program goes into bin/, and the installed program, started from
# another folder, finds its data through the XDG data folders and plays.
#
# Usage: installed.sh <build folder> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

build=$1
closer=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$out"
mkdir -p "$out/elsewhere"
prefix="$out/prefix"
cmake --install "$build" --prefix "$prefix" >"$out/install.txt"

expected=(
    bin/brixfall
    share/brixfall/TDBrixfall.dat
    share/brixfall/instructions.bin
    share/doc/Brixfall/Brixfall.html
    share/applications/brixfall.desktop
)
for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/brixfall.png")
done
for file in "${expected[@]}"; do
    [[ -f "$prefix/$file" ]] || { echo "FAIL: $file was not installed"; cat "$out/install.txt"; exit 1; }
done
extra=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[[ -z "$extra" ]] || { echo "FAIL: installed beyond the game: $extra"; exit 1; }
entry="$prefix/share/applications/brixfall.desktop"
grep -qx 'Exec=brixfall' "$entry" || { echo "FAIL: the menu entry does not start brixfall"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || { echo "FAIL: the menu entry is not a valid desktop entry"; exit 1; }
fi

# Installed for one user, as under ~/.local: the data is found through
# XDG_DATA_HOME alone.
cd "$out/elsewhere"
export XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$out/nowhere"
exec "$here/brixfall.sh" "$prefix/bin/brixfall" "$closer" "$out/play"
