#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Black-box run of a replay's life under a virtual X server: play a short
# seeded game by mouse and end it, enter a name, watch the game again from
# the high-score table, quit; find the replay the game left in the data
# folder, check it with --verify, then watch it at four times the speed and
# look at a screenshot of the game being played back.
#
# Usage: replay.sh <brixfall> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
closer=$2
out=$3

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
inside_xvfb 150 "$0" "$@"

fresh_game_settings
rm -rf "$out/data"
export XDG_DATA_HOME="$out/data"
replays="$XDG_DATA_HOME/brixfall/replays"

window() { wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Brixfall$' | head -n1); [[ -n "$wid" ]] || fail "no window"; }

# A seeded game: Play, a few clicks on the board a second apart, Quit.
"$game" --seed 4242 >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
window
wait_for "the title" 300 shows title 200 344 green
xdotool mousemove --window "$wid" --sync 200 344 click 1
title_gone() { screenshot pressed && ! looks pressed 200 344 green; }
# A press lost right after the title appeared is pressed once more (see brixfall.sh).
poll_for "the title to go" 50 title_gone || xdotool mousemove --window "$wid" --sync 200 300 mousemove --window "$wid" --sync 200 344 click 1
wait_for "play" 100 shows playing 454 250 orange
for spot in "60 420" "100 400" "180 410" "260 420" "320 400" "140 380" "200 380" "240 400" "300 380" "80 390"; do
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" --sync $spot click 1
    sleep 1
done
# Quit, "End this game": the score asks for a name; Return shows the table.
xdotool mousemove --window "$wid" --sync 558 350 click 1
wait_for "the quit dialog" 50 shows quit 110 318 red
xdotool mousemove --window "$wid" --sync 200 261 click 1
sleep 1
xdotool type --window "$wid" e2e
xdotool key --window "$wid" Return
sleep 1
screenshot table
# The table's first row knows its replay: a click on it plays the game back
# (the pause button is up again), Escape goes back to the table (its red
# Clear button), and Close from there to the title.
xdotool mousemove --window "$wid" --sync 200 112 click 1
wait_for "the game played back from the table" 50 shows table-watch 454 250 orange
xdotool key --window "$wid" Escape
wait_for "the table after the watch" 50 shows after-watch 66 384 red
xdotool mousemove --window "$wid" --sync 288 390 click 1
wait_for "the title after the table" 50 shows after-table 200 344 green
grep -q '"SCOREREPLAY0"="game-' "$XDG_CONFIG_HOME/Orbelwick/TandrifelBrixfall.reg" || fail "the entry does not name its replay"
# Quit Brixfall.
xdotool mousemove --window "$wid" --sync 558 350 click 1
wait_for "the quit dialog" 50 shows quit 110 318 red
xdotool mousemove --window "$wid" --sync 110 318 click 1
await_clean_exit 100 "Quit Brixfall"

# The one replay of that game, named by the game.
mapfile -t files < <(ls "$replays")
[[ ${#files[@]} -eq 1 ]] || fail "expected one replay in $replays, found: ${files[*]:-none}"
file="$replays/${files[0]}"
[[ "${files[0]}" =~ ^game-[0-9]{8}-[0-9]{6}-4242\.replay$ ]] || fail "unexpected replay name ${files[0]}"
head -n1 "$file" | grep -q '^brixfall-replay 2 game=[^ ]* rules=1 seed=4242 level=1 ' || fail "bad header: $(head -n1 "$file")"
grep -c ' click ' "$file" >/dev/null || fail "no clicks recorded: $(cat "$file")"

# Checked with no window: the recomputed end agrees with the file's.
status=0
verdict=$("$game" --replay "$file" --verify 2>"$out/verify-stderr.txt") || status=$?
[[ $status -eq 0 && "$verdict" == *" match" ]] || fail "--verify said '$verdict' (status $status): $(cat "$out/verify-stderr.txt")"
read -r score level rows _ < <(tail -n1 "$file" | cut -d' ' -f3-)
[[ "$verdict" == "$score $level $rows match" ]] || fail "--verify said '$verdict', the file ends with $(tail -n1 "$file")"
# Shared the way files are: a byte-order mark, CRLF line ends, no last line end.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$file" | head -c -2; } >"$out/shared.replay"
shared=$("$game" --replay "$out/shared.replay" --verify 2>&1) || fail "the shared copy: '$shared'"
[[ "$shared" == "$verdict" ]] || fail "the shared copy said '$shared', not '$verdict'"

# Watched at four times the speed: the board is in play (the pause button
# stands where the start button was), then the window is closed.
"$game" --replay "$file" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
window
wait_for "the replay's game" 300 shows watch-start 454 250 orange
xdotool key --window "$wid" 4
sleep 1
screenshot watch
looks watch 454 250 orange || fail "the replay is not in play at 4x: $(rgb watch 454 250) (see $out/watch.png)"
"$closer" "$wid"
await_clean_exit 100 "closing the replay's window"
trap - EXIT
[[ $(ls "$replays" | wc -l) -eq 1 ]] || fail "watching a replay left a replay of its own"
echo "replay: played, ended, watched from the table, quit, verified ($verdict), watched at 4x; screenshots in $out"
