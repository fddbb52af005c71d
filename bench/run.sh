#!/usr/bin/env bash
# Builds the programs and runs the benchmark table: Vantic side by side with
# Lua 5.4 and Python 3. Options are passed to run.py (see run.py --help).
set -euo pipefail
VANTIC_TOP="$(cd "$(dirname "$0")/.." && pwd)"
source "$VANTIC_TOP/scripts/common.sh"

vantic_install_packages "${VANTIC_PACKAGES[@]}" lua5.4 python3 time
vantic_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec python3 "$VANTIC_TOP/bench/run.py" --bin "$VANTIC_TOP/build/bin" "$@"
