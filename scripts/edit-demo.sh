#!/usr/bin/env bash
# Opens the editor on a copy of the demo source in the device's "My Documents"
# (the copy is made once; later runs open it with your changes). Build with
# Ctrl+B, run with Ctrl+R.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/bin"
root="${VANTIC_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/vantic/device}"
source="$root/My Documents/demo.vn"
mkdir -p "$root/My Documents"
[ -e "$source" ] || cp "$top/examples/demo.vn" "$source"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "The editor needs a display (DISPLAY or WAYLAND_DISPLAY is not set)."
  echo "Without one, it can still build: QT_QPA_PLATFORM=offscreen $bin/vnedit \"[-directbuild] $source\""
  exit 1
fi
exec "$bin/vnedit" "$source"
