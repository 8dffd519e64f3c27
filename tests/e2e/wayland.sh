#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Black-box run of the game on Wayland: weston's X11 backend nested in a
# virtual X server, the game with SDL_VIDEODRIVER=wayland (its windows get
# their title bars from libdecor). xdotool's clicks on weston's window reach
# the game as Wayland pointer events. The game starts in full screen, which
# on weston's 1024x768 output shows the picture 1.6 times. Checked: the
# window comes up, a click scores, Escape leaves full screen, Quit ends the
# program with status 0; a second run, with the driver left to the game,
# takes Wayland, starts in a window that is then resized by its frame's
# corner as a player would (the picture stays a sharp 1x with bars where 1x
# fills enough of the height, else fills it smoothly; nothing unpainted),
# opens the manual through the desktop's opener (a stand-in on PATH), and
# ends on SIGTERM as on X11 (status 0, the run marked as ended normally); a
# third, whose settings file is a folder, shows its warning box, which
# Return closes; a fourth, on an output that scales by 3 (1920x1260 pixels,
# 640x420 points), takes the largest whole multiple that fits in pixels, a
# sharp 2x (427x320 points), rather than 640x480 points (3x, taller than
# the output).
#
# Usage: wayland.sh <brixfall> <x11close> <output folder>
# Exits 77 (skipped) when weston, Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

game=$1
out=$3

# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
command -v weston >/dev/null || { echo "skipped: weston is not installed"; exit 77; }
# Room beside weston's window, for the pointer to enter it from.
export BRIX_E2E_SCREEN=1920x1300x24
inside_xvfb 150 "$0" "$@"

fresh_game_settings
sed -i 's/"FULLSCREEN"=dword:00000000/"FULLSCREEN"=dword:00000001/' "$settings"

# The compositor's runtime folder: its socket path must stay short (108
# bytes), whatever the path of the build.
runtime=$(mktemp -d)
chmod 700 "$runtime"
# Magenta, which the game never shows: libdecor's shadows darken it without
# changing its hue, so anything of another hue is the game's.
background=ff00ff
cat >"$runtime/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=none
background-image=
background-color=0xff$background
INI
# weston on an output of the given points and scale (the last of weston's
# options counts); the size of that output in pixels.
weston_output() {
    start_weston --config="$runtime/weston.ini" --width="$1" --height="$2" --scale="$3"
    output_width=$(($1 * $3)) output_height=$(($2 * $3))
}
weston_output 1024 768 1
cleanup() {
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
click() { weston_click "$@"; }

start() {
    "$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
    pid=$!
}

start
# shellcheck disable=SC2046
wait_for "the title in full screen" 300 shows title $(at 200 344) green
# weston follows the X pointer once it has entered its window: it started
# under it, at the centre of the screen.
xdotool mousemove --sync 1200 790
sleep 0.2
click 200 344
# As on X11 (brixfall.sh), a press right after the title appeared is
# sometimes lost: reported, and pressed once more.
# shellcheck disable=SC2046
if ! poll_for "the title to go" 50 eval "screenshot pressed && ! looks pressed $(at 200 344) green"; then
    echo "WARNING: the first press on Play was not taken within 5 s; pressing again"
    click 200 344
fi
# shellcheck disable=SC2046
wait_for "play" 100 shows playing $(at 454 250) orange
sleep 1
# The score, in the side panel, before and after some clicks on the board.
score_area() { convert "$out/$1.png" -crop "$(at 200 36 | tr ' ' x)+$(at 410 98 | tr ' ' +)" +repage "$out/$1-score.png"; }
screenshot before && score_area before
scored() {
    local spot
    for spot in "60 420" "100 400" "180 410" "260 420" "320 400" "140 380" "220 440" "300 440"; do
        # shellcheck disable=SC2086
        click $spot
        sleep 0.2
    done
    screenshot after && score_area after
    [[ $(compare -metric AE "$out/before-score.png" "$out/after-score.png" null: 2>&1) != 0 ]]
}
wait_for "a click to score" 5 scored

# Escape leaves full screen: the window no longer covers the output, so at
# least one of its corners shows weston's background.
corner_shows_background() {
    screenshot windowed
    local corner
    for corner in "2 2" "1021 2" "2 765" "1021 765"; do
        # shellcheck disable=SC2086
        [[ $(convert "$out/windowed.png" -format "%[hex:p{${corner/ /,}}]" info:) == "${background^^}"* ]] && return 0
    done
    return 1
}
xdotool mousemove --sync 512 384 key Escape
wait_for "the window to leave full screen" 50 corner_shows_background

# Quit with the keyboard (the window's place is weston's choice): Tab four
# times from the board is the Quit button; in the dialog, Up goes round from
# Back to "Quit Brixfall".
key() { xdotool key --delay 120 "$@"; sleep 0.3; }
key Tab Tab Tab Tab Return
sleep 0.5
key Up Return
await_clean_exit 100 "Quit Brixfall"
grep -q '"NORMALEXIT"=dword:00000001' "$settings" || fail "NORMALEXIT is not 1 after Quit"
grep -q 'fccache' "$out/stderr.txt" && fail "fontconfig complained at exit"

# The game's window on weston's output, where weston chose to put it: its
# picture area as "x y width height", without libdecor's title bar above it
# (which may be partly off the output). The pointer waits in the output's
# far corner, its picture painted over there; it goes there from outside
# weston's window, which weston follows (and xdotool's --sync would wait for
# a move to where the pointer already is).
window_area() {
    local right=$((output_width - 1)) bottom=$((output_height - 1))
    xdotool mousemove $((right + 20)) $((bottom + 20)) sleep 0.1 mousemove $((right - 2)) $((bottom - 2))
    sleep 0.3
    import -window root -crop "${output_width}x${output_height}+0+0" +repage "$out/$1.png"
    local box x y w h top
    box=$(convert "$out/$1.png" -fill "#$background" -draw "rectangle $((right - 11)),$((bottom - 11)) $right,$bottom" \
        -colorspace HSL \
        -channel R -separate +channel -fuzz 2% -fill white +opaque 'gray(83.333%)' -fill black -opaque 'gray(83.333%)' \
        -format '%@' info: 2>/dev/null) || return 1
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    top=$y
    while [[ $(convert "$out/$1.png" -format "%[hex:p{$((x + 4)),$top}]" info:) == 080706 ]]; do
        top=$((top + 1))
    done
    echo "$x $top $w $((y + h - top))"
}
# The window's picture area is the size given (polled while it changes).
area_is() {
    read -r ax ay aw ah < <(window_area "$1") && [[ "$aw $ah" == "$2 $3" ]]
}
# A part of the last window_area shot as one colour, not the background's.
one_colour() {
    local crop=$out/$1-part.png
    convert "$out/$1.png" -crop "$2" +repage "$crop"
    [[ $(convert "$crop" -format '%k' info:) == 1 ]] \
        && [[ $(convert "$crop" -format '%[hex:p{0,0}]' info:) != "${background^^}" ]]
}
colour_of() { convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info:; }
# A press on the frame's lower right corner, dragged as a hand would.
drag_corner() {
    local x=$1 y=$2 dx=$3 dy=$4 i
    xdotool mousemove --sync "$x" "$y"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    for i in 1 2 3 4; do
        xdotool mousemove --sync $((x + dx * i / 4)) $((y + dy * i / 4))
        sleep 0.1
    done
    xdotool mouseup 1
}

# Without SDL_VIDEODRIVER, a session with both displays gets Wayland where
# libdecor can draw title bars: no X window of the game's. This run starts
# in a window, with a stand-in for the desktop's opener first on PATH.
unset SDL_VIDEODRIVER
sed -i 's/"FULLSCREEN"=dword:00000001/"FULLSCREEN"=dword:00000000/' "$settings"
opener=$runtime/opener
mkdir "$opener"
for program in x-www-browser xdg-open; do
    # shellcheck disable=SC2016  # the stand-in's own $0 and $*
    printf '#!/bin/sh\necho "$0 $*" >>"%s"\n' "$out/opened.txt" >"$opener/$program"
    chmod +x "$opener/$program"
done
rm -f "$out/opened.txt"
PATH="$opener:$PATH" start
windowed_title() {
    read -r ax ay aw ah < <(window_area windowed-title) && [[ "$aw $ah" == "640 480" ]] \
        && looks windowed-title $((ax + 200)) $((ay + 344)) green
}
wait_for "the title of the second run, in a window" 300 windowed_title
if xdotool search --name '^Brixfall$' >/dev/null; then
    [[ -n $(find /usr/lib -path '*/libdecor/plugins-1/*.so' -print -quit 2>/dev/null) ]] \
        && fail "the game chose X11 in a Wayland session with libdecor"
fi
left=$ax top=$ay
convert "$out/windowed-title.png" -crop "640x480+$left+$top" +repage "$out/picture-1x.png"

# Taller by 60: 1x fills 89% of 540 rows, so it stays a sharp 1x, centred,
# with bars of one colour round it.
drag_corner $((left + 643)) $((top + 483)) 200 60
wait_for "the window to take 840x540" 50 area_is resized-1x 840 540
convert "$out/resized-1x.png" -crop "640x480+$((left + 100))+$((top + 30))" +repage "$out/picture-resized-1x.png"
changed=$(compare -metric AE -fuzz 2% "$out/picture-1x.png" "$out/picture-resized-1x.png" null: 2>&1 || true)
# Only the twinkles over the buttons move on the title.
((changed < 3000)) || fail "resized to 840x540, the picture is not the same 1x ($changed pixels differ)"
bar=$(colour_of resized-1x "$left" "$top")
for part in "100x540+$left+$top" "100x540+$((left + 740))+$top" "640x30+$((left + 100))+$top" \
    "640x30+$((left + 100))+$((top + 510))"; do
    one_colour resized-1x "$part" || fail "the bar $part of the window is not one colour"
    [[ $(colour_of resized-1x-part 0 0) == "$bar" ]] || fail "the bars are not all of one colour"
done

# The manual link, through the opener.
xdotool mousemove --sync $((left + 100 + 508)) $((top + 30 + 460))
sleep 0.1
xdotool mousemove --sync $((left + 100 + 506)) $((top + 30 + 458))
sleep 0.1
xdotool click 1
wait_for "the manual to be opened" 50 grep -q 'Brixfall\.html' "$out/opened.txt"

# Taller by 40 more: 1x fills only 83% of 580 rows, so the picture fills the
# height smoothly (773 wide, centred), with bars beside it.
drag_corner $((left + 843)) $((top + 543)) 0 40
wait_for "the window to take 840x580" 50 area_is resized-smooth 840 580
for part in "32x580+$left+$top" "32x580+$((left + 808))+$top"; do
    one_colour resized-smooth "$part" || fail "the bar $part of the smoothly scaled picture is not one colour"
done
convert "$out/resized-smooth.png" -crop "773x580+$((left + 33))+$top" +repage "$out/picture-smooth.png"
convert "$out/picture-1x.png" -resize '773x580!' "$out/picture-1x-enlarged.png"
difference=$(compare -metric RMSE "$out/picture-1x-enlarged.png" "$out/picture-smooth.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
awk -v d="$difference" 'BEGIN { exit !(d < 0.06) }' \
    || fail "resized to 840x580, the picture is not the whole picture fitted to the height (RMSE $difference)"

# A termination signal ends it as a close does.
kill -TERM "$pid"
await_clean_exit 50 "SIGTERM"
grep -q '"NORMALEXIT"=dword:00000001' "$settings" || fail "NORMALEXIT is not 1 after SIGTERM"

# A settings file that is a folder: the warning comes in a box of its own,
# and Return closes it.
export XDG_CONFIG_HOME=$out/config-folder
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$XDG_CONFIG_HOME/Orbelwick/TandrifelBrixfall.reg"
start
box_shown() { pgrep -P "$pid" >/dev/null && window_area warning >/dev/null; }
wait_for "the warning box" 300 box_shown
sleep 0.5
xdotool key Return
box_closed() { ! pgrep -P "$pid" >/dev/null; }
wait_for "the box to close" 50 box_closed
# shellcheck disable=SC2046
wait_for "the title after the box, in full screen" 300 shows title3 $(at 200 344) green
kill -TERM "$pid"
await_clean_exit 50 "SIGTERM with the settings unwritable"

# An output that scales by 3, the second run's settings (a window).
kill "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
rm -f "$runtime/brix-0" "$runtime/brix-0.lock"
weston_output 640 420 3
export XDG_CONFIG_HOME=$out/config
start
# 2x is 1280x960 pixels: a window of 427x320 points, 1281 pixels wide.
wait_for "a window of 1281x960 pixels on the output that scales by 3" 60 area_is scaled-3 1281 960
read -r ax ay _ < <(window_area scaled-3)
# Every 2x2 block of pixels one colour: a sharp 2x, drawn at the pixels.
convert "$out/scaled-3.png" -crop "1280x960+$ax+$ay" +repage "$out/picture-scaled-3.png"
convert "$out/picture-scaled-3.png" -sample 50% -sample 200% "$out/picture-scaled-3-blocks.png"
blocky=$(compare -metric AE "$out/picture-scaled-3.png" "$out/picture-scaled-3-blocks.png" null: 2>&1 || true)
[[ $blocky == 0 ]] || fail "on the output that scales by 3 the 2x picture is not sharp ($blocky pixels off)"
kill -TERM "$pid"
await_clean_exit 50 "SIGTERM at scale 3"
pid=
echo "wayland: full screen, a click scores, Escape to a window, Quit, resize, the manual, SIGTERM, a warning box," \
    "2x at scale 3; screenshots in $out"
