#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero when anything fails.
set -euo pipefail
VANTIC_TOP="$(cd "$(dirname "$0")" && pwd)"
source "$VANTIC_TOP/scripts/common.sh"

vantic_install_packages "${VANTIC_PACKAGES[@]}" clang libclang-rt-dev

status=0

echo "== Build (build/)"
vantic_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== Tests"
(cd "$VANTIC_TOP/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j"$(nproc)") || status=1

echo "== Sanitizer build of the core (build-asan/)"
vantic_build build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTIC_SANITIZE=ON -DVANTIC_WITH_QT=OFF
echo "== Tests under address and undefined-behaviour sanitizers"
(cd "$VANTIC_TOP/build-asan" && ctest --output-on-failure --timeout 300 -j"$(nproc)") || status=1

exit $status
