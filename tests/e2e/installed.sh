#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game installed into a fresh prefix, as a player installs it for
# themselves: every file lands where the desktop looks for it and nothing
# outside the prefix, the desktop's and the packagers' files validate and
# agree on the application id, and the installed program, started from
# another folder, finds its data through the XDG data folders and plays.
#
# Usage: installed.sh <build folder> <x11close> <output folder> <configured prefix> <bindir>
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or a validator is missing.
set -euo pipefail

build=$1
closer=$2
out=$3
configured=$4
bindir=$5
here=$(cd "$(dirname "$0")" && pwd)
id=org.brixfall.Brixfall

for tool in appstreamcli desktop-file-validate groff; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

rm -rf "$out"
mkdir -p "$out/elsewhere"
prefix="$out/prefix"
# The install writes its manifest into the build folder, where a player's
# own install left the one the README uninstalls with: keep theirs.
manifest="$build/install_manifest.txt"
[[ -f "$manifest" ]] && cp -p "$manifest" "$out/players-manifest.txt"
restore_manifest() {
    if [[ -f "$out/players-manifest.txt" ]]; then mv "$out/players-manifest.txt" "$manifest"; else rm -f "$manifest"; fi
}
cmake --install "$build" --prefix "$prefix" >"$out/install.txt"
cp "$manifest" "$out/install_manifest.txt"
restore_manifest

fail() { echo "FAIL: $*"; exit 1; }

expected=(
    "$bindir/brixfall"
    share/brixfall/TDBrixfall.dat
    share/brixfall/instructions.bin
    share/doc/brixfall/Brixfall.html
    share/doc/brixfall/LICENSE
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    share/man/man6/brixfall.6
)
for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for language in $(grep -v '^#' "$here/../../po/LINGUAS"); do
    expected+=("share/locale/$language/LC_MESSAGES/brixfall.mo" "share/brixfall/TDBrixfall.$language.dat"
        "share/man/$language/man6/brixfall.6" "share/doc/brixfall/Brixfall.$language.html")
done
for file in "${expected[@]}"; do
    [[ -f "$prefix/$file" ]] || { cat "$out/install.txt"; fail "$file was not installed"; }
done
extra=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[[ -z "$extra" ]] || fail "installed beyond the game: $extra"
outside=$(grep -v "^$prefix/" "$out/install_manifest.txt" || true)
[[ -z "$outside" ]] || fail "installed outside the prefix: $outside"
[[ $(grep -c "" "$out/install_manifest.txt") -eq ${#expected[@]} ]] || fail "the manifest does not list every file: $(cat "$out/install_manifest.txt")"

# The desktop entry, the metainfo and the manual page, as the desktop, the
# software centre and man read them.
entry="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$entry" || fail "the menu entry is not a valid desktop entry"
appstreamcli validate --no-net "$metainfo" >"$out/appstream.txt" 2>&1 || { cat "$out/appstream.txt"; fail "the metainfo does not validate"; }
if grep -E '^[EW]:' "$out/appstream.txt"; then fail "the metainfo has errors or warnings"; fi
groff -man -ww -z "$prefix/share/man/man6/brixfall.6" 2>"$out/man-warnings.txt"
[[ ! -s "$out/man-warnings.txt" ]] || { cat "$out/man-warnings.txt"; fail "the manual page has warnings"; }
# Each language's page, in UTF-8 as man shows it on a terminal, and its name
# line as mandb reads it for whatis.
for page in "$prefix"/share/man/*/man6/brixfall.6; do
    groff -K utf8 -Tutf8 -man -ww -z "$page" 2>"$out/man-warnings.txt"
    [[ ! -s "$out/man-warnings.txt" ]] || { cat "$out/man-warnings.txt"; fail "$page has warnings"; }
    if command -v lexgrog >/dev/null; then
        lexgrog "$page" | grep -q ': "brixfall - ' || fail "$page has no name line for whatis"
    fi
done
grep -q '<html lang="de">' "$prefix/share/doc/brixfall/Brixfall.de.html" || fail "the German manual does not say it is German"

# One id everywhere: the entry's file name, the metainfo's id and launchable,
# the icon's name, the window class the program gives its windows.
grep -qx 'Exec=brixfall' "$entry" || fail "the menu entry does not start brixfall"
grep -qx "Icon=$id" "$entry" || fail "the menu entry's icon is not $id"
grep -qx "StartupWMClass=$id" "$entry" || fail "the menu entry does not claim the windows of class $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo does not launch $id.desktop"
grep -q "<binary>brixfall</binary>" "$metainfo" || fail "the metainfo does not provide the program"
grep -aq "$id" "$prefix/$bindir/brixfall" || fail "the program does not name its windows $id"

# The manual the link button opens, as the build compiles it in: where this
# build was configured to install it, the place the install put it in.
grep -q "visitUrl = \"file://$configured/share/doc/brixfall/Brixfall.html\"" "$build/generated/build/BuildSettings.h" \
    || fail "the program's manual address is not file://$configured/share/doc/brixfall/Brixfall.html"

# The installed program finds its catalogues under the prefix.
LANGUAGE=de "$prefix/$bindir/brixfall" --help | grep -q '^Aufruf: brixfall' \
    || fail "the installed program's --help is not German with LANGUAGE=de"

# scripts/uninstall takes everything away again, folders included, from a
# copy of the prefix (the run below plays the installed game).
cp -a "$prefix" "$out/uninstalled"
sed "s|^$prefix/|$out/uninstalled/|" "$out/install_manifest.txt" >"$out/uninstall_manifest.txt"
"$here/../../scripts/uninstall" "$out/uninstall_manifest.txt" >/dev/null
left=$(find "$out/uninstalled" -mindepth 1)
[[ -z $left ]] || fail "the uninstall left: $left"

# Installed for one user, as under ~/.local: the data is found through
# XDG_DATA_HOME alone.
cd "$out/elsewhere"
export XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$out/nowhere"
exec "$here/brixfall.sh" "$prefix/$bindir/brixfall" "$closer" "$out/play"
