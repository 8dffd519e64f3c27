#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Black-box run of the game with the keyboard alone, under a virtual X
# server: start a game with Return, move the cell cursor and remove with
# Space, walk the side panel with Tab, open and close the help, the options
# and the quit dialog with Return and Escape, push rows with Page Up until
# the danger glow shows and the game ends, enter a name, close the table,
# and quit from the title's quit dialog. The pointer never moves.
#
# Usage: keyboard.sh <brixfall> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
out=$3

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
inside_xvfb 150 "$0" "$@"

fresh_game_settings

start_game
wait_for "the title" 300 shows title 200 344 green
# There is no window manager to give the window the keyboard.
xdotool windowfocus --sync "$wid"
key() { xdotool key --delay 120 "$@"; sleep 0.3; }
key shift

# Return presses Play, which has the focus.
key Return
wait_for "play" 100 shows playing 454 250 orange
sleep 0.5
# The first arrow shows the cursor, the next ones move it; Space removes.
key Up Up Right
screenshot cursor
# Space along the two lowest rows: some group there is big enough, so the
# game ends with points to enter a name for.
key Home
for _ in 1 2 3 4 5 6 7 8 9; do key space Right; done
key Up
for _ in 1 2 3 4 5 6 7 8 9; do key space Left; done
# Tab takes the focus to the pause button: a ring round it.
key Tab
wait_for "the focus ring on Pause" 30 shows ring-pause 411 260 yellow
key Tab Tab Tab Tab Tab    # round to the board again

# Help (the third button after the board) opens with its Close focused;
# Escape closes it and the game goes on.
key Tab Tab Tab Return
wait_for "the help" 30 shows help 150 430 dark
screenshot help-focus
key Escape
wait_for "play after the help" 50 shows after-help 454 250 orange

# Options: Done has the focus; Tab goes round to the effects slider, Left
# moves it; Escape closes as Done does.
key Tab Tab Return
sleep 0.5
screenshot options-focus
key Tab Left Left
screenshot options-slider
key Escape
wait_for "play after the options" 50 shows after-options 454 250 orange

# The quit dialog: Back has the focus, Escape goes back to the game.
key Tab Tab Tab Tab Return
wait_for "the quit dialog" 50 shows quit 110 318 red
screenshot quit-focus
key Escape
wait_for "play after the quit dialog" 50 shows after-quit 454 250 orange

# Page Up pushes the incoming row at once, until the warning shows. The red
# arrows of the strip are the sign to wait for: a red block in the top row
# looks like the glow, and one push past the warning ends the game.
glowing() {
    local x
    for x in 56 88 120 152 184 216 248 280 312 344; do looks "$1" "$x" 22 red && return 0; done
    return 1
}
danger() { key Prior; sleep 0.4; screenshot danger; looks danger 56 470 red; }
wait_for "the strip's arrows to turn red" 60 danger
# The glow and the arrows reach the screen as separate rectangles: a
# screenshot between the two may show one alone.
poll_for "the danger glow" 10 eval 'screenshot danger-glow && glowing danger-glow' \
    || fail "no column glows while the strip warns"
sleep 0.13
screenshot danger-pulse
over() { key Prior; sleep 0.3; screenshot over; ! looks over 454 250 orange; }
wait_for "the game to end" 60 over

# A name, Return, and the table with Close focused; Return closes it.
sleep 4
key k b
key Return
sleep 0.5
screenshot scores-focus
key Return
wait_for "the title again" 50 shows title-again 200 344 green

# Quit from the title: Shift+Tab twice is Quit; the dialog's last button
# quits the program.
key shift+Tab shift+Tab Return
wait_for "the quit dialog from the title" 50 shows quit-title 110 318 red
key Up Return    # round to the last button: End this game is off on the title
await_clean_exit 100 "Quit Brixfall by the keyboard"
trap - EXIT
grep -q '"NORMALEXIT"=dword:00000001' "$settings" || fail "NORMALEXIT is not 1 after the exit"
grep -qi 'kb' "$settings" || fail "the name typed is not in the table: $(cat "$settings")"
echo "keyboard: play, cursor, removal, focus ring, help, options, quit dialog, danger, game over, name, table, quit; screenshots in $out"
