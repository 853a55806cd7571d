#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds in Release and starts the window.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
install_missing "${BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built build/release/src/talvora2html; no display to show its window on." >&2
    echo "On a desktop, run ./run.sh again there; headless: xvfb-run ./run.sh" >&2
    exit 1
fi
echo "Starting the window with the sample report examples/week12.rpt open."
exec ./build/release/src/talvora2html examples/week12.rpt
