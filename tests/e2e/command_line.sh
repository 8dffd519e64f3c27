#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's command line, as a player meets it: each case runs the built
# program with some arguments and checks its exit status and what it wrote.
# None of them may open a window: the last one has no display at all and must
# say so instead of running unseen.
#
# Usage: command_line.sh <brixfall> <version> <output folder>
set -euo pipefail

game=$1
version=$2
out=$3
rm -rf "$out"
mkdir -p "$out/config"
# The runtime folder is the place of Wayland's socket, whose path has room
# for 108 bytes: not under the build folder, which may be deep.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
printf 'brixfall-replay 9 game=1.10 seed=1 level=1 board=14x10\n' >"$out/future.replay"
printf 'brixfall-replay 2 game=1.10 rules=2 seed=1 level=1 board=14x10\n5 end 0 1 0 00000000\n' >"$out/rules.replay"
printf 'brixfall-replay 2 game=1.10 rules=1 seed=1 level=1 board=17x12\n5 end 0 1 0 00000000\n' >"$out/board.replay"
mkfifo "$out/fifo.replay"   # an open for reading would wait for a writer for ever
mkdir "$out/folder.replay"

# what | exit status | stdout (exact; * for anything) | stderr (exact) | environment | arguments
cases=(
    "help|0|*||-|--help"
    "version|0|Brixfall $version||-|--version"
    "help wins over the rest|0|*||-|--windowed --help --no-such"
    "unknown option|2||brixfall: unknown option '--no-such'
Try 'brixfall --help'.|-|--no-such"
    "a value where none is taken|2||brixfall: option '--windowed' takes no value
Try 'brixfall --help'.|-|--windowed=yes"
    "missing value|2||brixfall: option '--data-dir' needs a value (DIR)
Try 'brixfall --help'.|-|--data-dir"
    "help, short|0|*||-|-h"
    "version, short|0|Brixfall $version||-|-V"
    "an unknown short option|2||brixfall: unknown option '-x'
Try 'brixfall --help'.|-|-x"
    "a window and full screen|2||brixfall: --windowed and --fullscreen cannot be given together
Try 'brixfall --help'.|-|--fullscreen --windowed"
    "a seed for a replay|2||brixfall: --seed and --replay cannot be given together
Try 'brixfall --help'.|-|--seed 3 --replay $out/future.replay"
    "a plain argument|2||brixfall: unexpected argument 'play'
Try 'brixfall --help'.|-|play"
    "no display|1||brixfall: cannot open a window: no display|nodisplay|--windowed"
    "a seed that is not a number|2||brixfall: --seed takes a number from 0 to 4294967295
Try 'brixfall --help'.|-|--seed 12x"
    "verify without a replay|2||brixfall: --verify needs --replay FILE
Try 'brixfall --help'.|-|--verify"
    "no display and no runtime folder|1||brixfall: cannot open a window: no display|noruntime|--windowed"
    "wayland asked for, no compositor|1||brixfall: cannot open a window: no display for SDL_VIDEODRIVER=wayland|nowayland|--windowed"
    "verify a missing replay|2||brixfall: $out/none.replay cannot be opened (No such file or directory)|-|--replay $out/none.replay --verify"
    "verify a FIFO|2||brixfall: $out/fifo.replay is not a regular file|-|--replay $out/fifo.replay --verify"
    "verify a folder|2||brixfall: $out/folder.replay is not a regular file|-|--replay $out/folder.replay --verify"
    "watch a missing replay|2||Brixfall: The replay cannot be watched: $out/none.replay cannot be opened (No such file or directory)|dummy|--replay $out/none.replay"
    "watch a damaged replay|2||Brixfall: The replay cannot be watched: $out/future.replay: line 1: format version 9 is not 1 to 2|dummy|--replay $out/future.replay"
    "watch another rules version|2||Brixfall: The replay cannot be watched: $out/rules.replay: recorded with rules version 2; this game plays version 1|dummy|--replay $out/rules.replay"
    "watch a replay of another board|2||Brixfall: The replay cannot be watched: $out/board.replay: line 1: board 17x12 is not this game's 14x10|dummy|--replay $out/board.replay"
    "verify another rules version|2||brixfall: $out/rules.replay: recorded with rules version 2; this game plays version 1|-|--replay $out/rules.replay --verify"
    "verify needs no display|2||brixfall: $out/future.replay: line 1: format version 9 is not 1 to 2|nodisplay|--verify --replay $out/future.replay"
    "verify in German|2||brixfall: $out/future.replay: Zeile 1: Formatversion 9 liegt nicht zwischen 1 und 2|nodisplay|--language de --verify --replay $out/future.replay"
    "watch in Polish|2||Brixfall: Nie można obejrzeć powtórki: $out/board.replay: wiersz 1: plansza 17x12 nie pasuje do tej gry (14x10)|dummy|--language pl --replay $out/board.replay"
)

failed=0
for entry in "${cases[@]}"; do
    IFS='|' read -r -d '' what status stdout stderr environment arguments < <(printf '%s\0' "$entry") || true
    envs=(env)
    if [[ $environment == nodisplay ]]; then
        # No X server, no Wayland compositor (not even the default socket),
        # no driver asked for.
        envs+=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$runtime")
    elif [[ $environment == dummy ]]; then
        # SDL's windowless driver: a message box goes to standard error only.
        envs+=(SDL_VIDEODRIVER=dummy)
    elif [[ $environment == nowayland ]]; then
        # Wayland asked for by name where no compositor runs: our line, not
        # SDL's leftover error.
        envs+=(-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=wayland XDG_RUNTIME_DIR="$runtime")
    elif [[ $environment == noruntime ]]; then
        # A bare session (a cron job, a container): not even a runtime
        # folder. Only our own line may come.
        envs+=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR)
    fi
    envs+=(XDG_CONFIG_HOME="$out/config" SDL_AUDIODRIVER=dummy)
    got=0
    # shellcheck disable=SC2086
    "${envs[@]}" timeout 20 "$game" $arguments >"$out/stdout.txt" 2>"$out/stderr.txt" || got=$?
    problem=""
    [[ $got -eq $status ]] || problem="exit status $got, not $status"
    [[ $stdout == "*" || "$(cat "$out/stdout.txt")" == "$stdout" ]] || problem+=" stdout differs"
    [[ "$(cat "$out/stderr.txt")" == "$stderr" ]] || problem+=" stderr differs"
    if [[ -n $problem ]]; then
        echo "FAIL: $what ($arguments):$problem"
        echo "--- stdout"; cat "$out/stdout.txt"
        echo "--- stderr"; cat "$out/stderr.txt"
        failed=1
    fi
done

# The help names every option the program takes.
"$game" --help >"$out/help.txt"
for option in --windowed --fullscreen --data-dir --seed --replay --verify --help --version; do
    grep -qE -- "^  (-[a-zA-Z], |    )$option" "$out/help.txt" || { echo "FAIL: the help does not list $option"; failed=1; }
done
[[ ! -e "$out/config/Orbelwick" ]] || { echo "FAIL: a run that did not play touched the settings"; failed=1; }
[[ $failed -eq 0 ]] && echo "command line: ${#cases[@]} cases as expected"
exit $failed
