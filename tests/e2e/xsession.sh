# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2154
# Sourced by the end-to-end scripts that drive a program under a virtual X
# server. The caller sets `out` (its output folder) and a `fail` function,
# and keeps the program's process id in `pid`.

# Runs the calling script again inside a fresh virtual X server, at most the
# given number of seconds; returns at once when already inside one. Exits 77
# (skipped) when Xvfb, xdotool or ImageMagick is missing. The screen is
# 1024x768x24 unless BRIX_E2E_SCREEN names another.
#   inside_xvfb SECONDS "$0" "$@"
inside_xvfb() {
    local seconds=$1; shift
    [[ "${BRIX_E2E_INSIDE_X:-}" == 1 ]] && return 0
    local tool
    for tool in xvfb-run xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    mkdir -p "$out"
    # Started from a Wayland desktop, the game would go there instead.
    unset WAYLAND_DISPLAY
    export BRIX_E2E_INSIDE_X=1
    exec timeout "$seconds" xvfb-run -a -s "-screen 0 ${BRIX_E2E_SCREEN:-1024x768x24} -nolisten tcp" "$@"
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

# A settings folder of the run's own under `out`, with the window chosen
# (the virtual screen has no 640 by 480 mode: start in a window, as a player
# whose last choice was the window would); sets `settings` to its file, and
# a `fail` that shows the game's stderr.
# shellcheck disable=SC2317  # fail is called by the scripts that source this
fresh_game_settings() {
    rm -rf "$out/config" "$out"/*.png
    mkdir -p "$out/config/Orbelwick"
    export XDG_CONFIG_HOME="$out/config"
    export SDL_AUDIODRIVER=dummy
    settings="$XDG_CONFIG_HOME/Orbelwick/TandrifelBrixfall.reg"
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orbelwick\\TandrifelBrixfall]\r\n"FULLSCREEN"=dword:00000000\r\n' >"$settings"
    fail() {
        echo "FAIL: $*"
        echo "--- stderr"; cat "$out/stderr.txt"
        exit 1
    }
}

# Starts the game ($game) in the background with its output under `out`,
# sets `pid` and `wid` (its window, once mapped); the game is killed when the
# script ends early.
start_game() {
    "$game" >"$out/stdout.txt" 2>"$out/stderr.txt" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Brixfall$' | head -n1)
    [[ -n "$wid" ]] || fail "no window"
}

# weston's X11 backend in the virtual X server, its output 1024x768, its
# socket in a short runtime folder of its own (the path has at most 108
# bytes); sets `runtime`, `weston_pid` and `wid` (root: weston's output is the
# one X window, at the screen's corner), and the environment of a Wayland
# client. The arguments go to weston.
#   start_weston [ARGUMENT...]
start_weston() {
    [[ -n ${runtime:-} ]] || { runtime=$(mktemp -d); chmod 700 "$runtime"; }
    XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --socket=brix-0 \
        --width=1024 --height=768 "$@" >"$out/weston.txt" 2>&1 &
    # shellcheck disable=SC2034  # the caller's, to kill weston
    weston_pid=$!
    for _ in $(seq 100); do [[ -S $runtime/brix-0 ]] && break; sleep 0.1; done
    [[ -S $runtime/brix-0 ]] || { cat "$out/weston.txt"; echo "FAIL: weston did not start"; exit 1; }
    wid=root
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=brix-0 SDL_VIDEODRIVER=wayland
}
# In full screen on weston's output the picture's points are 1.6 of its own.
at() { echo "$(($1 * 8 / 5)) $(($2 * 8 / 5))"; }
# A click at a point of the picture in full screen on weston. The pointer
# moves in two steps before the press: weston tells the game where the
# pointer is when it enters, and a press in the same moment as the entry can
# go before it.
weston_click() {
    # shellcheck disable=SC2046
    xdotool mousemove --sync $(at "$(($1 + 2))" "$(($2 + 2))")
    sleep 0.1
    # shellcheck disable=SC2046
    xdotool mousemove --sync $(at "$1" "$2")
    sleep 0.1
    xdotool click 1
}

# The game's screen, for the scripts that drive it: they keep its window id in
# `wid`. Pixel families: green, orange, light, dark, red, yellow.
# Waits (up to the given tenths of a second) until the command succeeds.
wait_for() {
    local what=$1 tenths=$2; shift 2
    poll_for "$what" "$tenths" "$@" && return 0
    screenshot "timeout"
    fail "timed out waiting for $what (screenshot in $out/timeout.png)"
}
# The same without failing: false when the time ran out.
poll_for() {
    local what=$1 tenths=$2; shift 2
    for _ in $(seq "$tenths"); do
        "$@" >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $what"
        sleep 0.1
    done
    return 1
}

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
        yellow) (( r > 190 && g > 160 && b < 130 )) ;;
        *) return 2 ;;
    esac
}
shows() { screenshot "$1" && looks "$@"; }
