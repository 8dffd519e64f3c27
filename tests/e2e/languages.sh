#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Black-box run of the game in German and Polish, under a virtual X server:
# --help in German, an unknown language English without a word; the title,
# the help, the options, the quit dialog and a level panel drawn from the
# language's pack (they differ from the English ones); a name with "ë" and
# "Ż" typed through xdotool, stored as UTF-8 and shown again in the table
# after a restart in Polish.
#
# Usage: languages.sh <brixfall> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
out=$3

# The command line first: no display needed.
mkdir -p "$out"
LANGUAGE=de "$game" --help >"$out/help-de.txt"
grep -q '^Aufruf: brixfall \[OPTION\]' "$out/help-de.txt" || { echo "FAIL: --help is not German"; cat "$out/help-de.txt"; exit 1; }
grep -q 'diese Hilfe anzeigen und beenden' "$out/help-de.txt" || { echo "FAIL: an option's help is not German"; exit 1; }
LANGUAGE=tlh LANG=tlh_XX.UTF-8 "$game" --help >"$out/help-unknown.txt" 2>"$out/help-unknown-stderr.txt"
grep -q '^Usage: brixfall' "$out/help-unknown.txt" || { echo "FAIL: an unknown language is not English"; exit 1; }
[[ ! -s "$out/help-unknown-stderr.txt" ]] || { echo "FAIL: an unknown language says something"; exit 1; }

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
inside_xvfb 170 "$0" "$@"

fresh_game_settings
unset LC_ALL LC_MESSAGES
key() { xdotool key --delay 120 "$@"; sleep 0.3; }
# The screenshots differ in at least this many pixels.
differs() { (( $(compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 || true) > $3 )); }

# Starts the game in a language and waits for its title, keyboard focused.
start_in() {
    export LANGUAGE=$1
    start_game
    wait_for "the title ($1)" 300 shows "title-$1" 135 343 green
    xdotool windowfocus --sync "$wid"
    key shift
}
quit_from_title() {
    key shift+Tab shift+Tab Return
    wait_for "the quit dialog from the title" 50 shows quit-title 110 318 red
    key Up Return
    await_clean_exit 100 "quitting"
    trap - EXIT
}

start_in en
quit_from_title

start_in de
differs title-en title-de 2000 || fail "the German title looks like the English one"
key Return
wait_for "play" 100 shows playing-de 454 250 orange
key Tab Tab Tab Return
wait_for "the help" 30 shows help-de 150 430 dark
key Escape
wait_for "play after the help" 50 shows after-help 454 250 orange
key Tab Tab Return
sleep 0.5
screenshot options-de
key Escape
wait_for "play after the options" 50 shows after-options 454 250 orange
key Tab Tab Tab Tab Return
wait_for "the quit dialog" 50 shows quit-de 110 318 red
key Escape
wait_for "play after the quit dialog" 50 shows after-quit 454 250 orange
# A level skip shows the level panel.
key 4
sleep 1.2
screenshot level-de
sleep 4
over() { key Prior; sleep 0.3; screenshot over; ! looks over 454 250 orange; }
wait_for "the game to end" 80 over
sleep 4
# Letters the layout lacks: xdotool maps them to a spare key for the press.
xdotool type --delay 150 'Zoë Żak'
sleep 0.5
screenshot name-de
key Return
sleep 0.5
screenshot scores-de
key Return
wait_for "the title again" 50 shows title-again 135 343 green
quit_from_title
# The name is kept as the UTF-8 bytes it was typed in (the REGEDIT4 form
# writes a string that is not ASCII as its bytes).
grep -q '"SCORENAME0"=hex(1):5a,6f,c3,ab,20,c5,bb,61,6b,00' "$settings" \
    || fail "the name is not stored as UTF-8: $(grep -a SCORENAME0 "$settings")"

# In Polish after a restart: the table shows the name again.
start_in pl
differs title-en title-pl 2000 || fail "the Polish title looks like the English one"
differs title-de title-pl 2000 || fail "the Polish title looks like the German one"
# The options (the title's Play, the panel's Play, then Options), and from
# them the table (Shift+Tab from Done).
key Tab Tab Return
sleep 0.5
screenshot options-pl
key shift+Tab Return
sleep 0.8
screenshot scores-pl
key Escape
sleep 0.5
key Escape
sleep 0.5
quit_from_title
echo "languages: German and Polish pictures, --help, a UTF-8 name kept over a restart; screenshots in $out"
