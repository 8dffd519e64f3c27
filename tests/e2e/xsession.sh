# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154
# Sourced by the end-to-end scripts that drive a program under a virtual X
# server. The caller sets `out` (its output folder) and a `fail` function,
# and keeps the program's process id in `pid`.

# Runs the calling script again inside a fresh virtual X server, at most the
# given number of seconds; returns at once when already inside one. Exits 77
# (skipped) when Xvfb, xdotool or ImageMagick is missing.
#   inside_xvfb SECONDS "$0" "$@"
inside_xvfb() {
    local seconds=$1; shift
    [[ "${BRIX_E2E_INSIDE_X:-}" == 1 ]] && return 0
    local tool
    for tool in xvfb-run xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    mkdir -p "$out"
    export BRIX_E2E_INSIDE_X=1
    exec timeout "$seconds" xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
}

# Waits up to the given tenths of a second for the program to end, then
# checks that it ended with status 0.
#   await_clean_exit TENTHS "what was done"
await_clean_exit() {
    local tenths=$1 what=$2
    for _ in $(seq "$tenths"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end after $what"
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "after $what the program exited with $status"
}

# Screenshots of the window "$wid" into the output folder, and their pixels.
screenshot() { import -window "$wid" "$out/$1.png"; }
# The colour of a pixel of the last screenshot, as "r g b" (0..255).
rgb() { convert "$out/$1.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
# Checks a pixel against a colour family: green, orange, light (near white or grey), dark.
looks() {
    local shot=$1 x=$2 y=$3 family=$4 r g b
    read -r r g b < <(rgb "$shot" "$x" "$y")
    case $family in
        green) (( g > r + 30 && g > b + 10 )) ;;
        orange) (( r > 150 && r > g + 20 && g > b + 30 )) ;;
        light) (( r > 110 && g > 110 && b > 110 )) ;;
        dark) (( r < 70 && g < 80 && b < 110 )) ;;
        red) (( r > g + 60 && r > b + 60 )) ;;
        *) return 2 ;;
    esac
}
shows() { screenshot "$1" && looks "$@"; }
