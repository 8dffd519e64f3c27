#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser test: builds the page (scripts/build-web), serves it on a free
# port of 127.0.0.1 (scripts/serve-web) and plays it in headless chromium
# (browser.mjs). Exits 77 (skipped) when the web toolchain, chromium or the
# test's npm driver is missing: scripts/install-deps --test --web brings them.
#
# Usage: run.sh <desktop brixfall> <output folder> [--measure SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
game=$1
out=$2
shift 2

skip() { echo "SKIP: $1"; exit 77; }
command -v emcc >/dev/null || skip "no Emscripten (scripts/install-deps --web)"
command -v chromium >/dev/null || [[ -n ${BRIX_CHROMIUM:-} ]] || skip "no chromium (scripts/install-deps --test)"
command -v node >/dev/null && [[ -d $here/node_modules/playwright-core ]] || skip "no playwright-core (scripts/install-deps --test)"
command -v python3 >/dev/null || skip "no python3 to serve the page"

"$root/scripts/build-web"
mkdir -p "$out"
"$root/scripts/serve-web" 0 >"$out/serve.txt" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^serve-web: http' "$out/serve.txt" && break
  sleep 0.1
done
address=$(sed -n 's/^serve-web: //p' "$out/serve.txt")
[[ -n $address ]] || { cat "$out/serve.txt"; echo "the page server did not start" >&2; exit 1; }
cd "$here"
node browser.mjs "$address" "$game" "$out" "$@"
