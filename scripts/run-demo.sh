#!/usr/bin/env bash
# Runs the hand-built demo applet: in a window when there is a display,
# headless (console text on standard output) otherwise.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/bin"
applet="$bin/demo.app"
[ -f "$applet" ] || "$bin/make_demo_applet" "$applet"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/vnrun" "$applet"
fi
echo "No display: running the demo applet headless (it ends when it waits for input)."
exec "$bin/vnrun" --headless "$applet"
