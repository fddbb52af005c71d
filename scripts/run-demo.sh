#!/usr/bin/env bash
# Builds the demo applet from examples/demo.vn and runs it: in a window when
# there is a display, headless (console text on standard output) otherwise.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/bin"
applet="$bin/demo.app"
"$bin/vncc" -o "$applet" "$top/examples/demo.vn"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/vnrun" "$applet"
fi
echo "No display: running the demo headless. It ends by itself a few seconds after its timer stops."
exec "$bin/vnrun" --headless "$applet"
