#!/usr/bin/env bash
# Takes docs/window.png: the window under Xvfb with examples/week12.rpt open and the
# second page's heading marked; installs what it needs (xvfb, xdotool, imagemagick).
# Usage: docs/screenshot.sh [PROGRAM]   (default build/release/src/talvora2html)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_missing "${SCREENSHOT_PACKAGES[@]}"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -s "-screen 0 1000x680x24" "$0" "$@"
fi
program=${1:-build/release/src/talvora2html}
# The window as it first starts, whatever this user's window remembers.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT
sleep 3
win=$(xdotool search --name "Create HTML for the Talvora report." | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + 25)) $((Y + 9)) click 1 # Open
sleep 2
xdotool key ctrl+a
xdotool type --delay 120 "examples/week12.rpt"
sleep 1
xdotool key Return
sleep 2
xdotool mousemove $((X + 300)) $((Y + 350)) click 1
xdotool key ctrl+Home
for _ in $(seq 61); do xdotool key Down; done
for _ in $(seq 6); do xdotool key shift+Down; done
xdotool mousemove $((X + 270)) $((Y + 9)) click 1 # Mark Headers
xdotool mousemove 995 675
sleep 1
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/window.png
echo "docs/window.png: ${WIDTH}x${HEIGHT}"
