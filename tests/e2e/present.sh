#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The shared-memory present's buffers against a virtual X server
# (present_probe says what it checks).
#
# Usage: present.sh <present_probe> <x11close> <output folder>
# Exits 77 (skipped) when Xvfb or the tools the runs share are missing.
set -euo pipefail
probe=$1
out=$3
# shellcheck source=tests/e2e/xsession.sh
source "$(dirname "$0")/xsession.sh"
inside_xvfb 60 "$0" "$@"
SDL_VIDEODRIVER=x11 "$probe"
