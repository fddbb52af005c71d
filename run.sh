#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo applet: in a window when
# there is a display, headless otherwise. With --edit, opens the editor on the
# demo source instead.
set -euo pipefail
VANTIC_TOP="$(cd "$(dirname "$0")" && pwd)"
source "$VANTIC_TOP/scripts/common.sh"

vantic_install_packages "${VANTIC_PACKAGES[@]}"
vantic_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo

bin="$VANTIC_TOP/build/bin"
if [ ! -x "$bin/vnrun" ]; then
  echo "Built the core into build/. The runtime program vnrun is not part of this build yet."
  exit 0
fi
if [ "${1:-}" = "--edit" ]; then
  exec "$VANTIC_TOP/scripts/edit-demo.sh"
fi
exec "$VANTIC_TOP/scripts/run-demo.sh"
