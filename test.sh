#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero when anything fails.
# Prints each stage's time. The sanitizer trees leave out the benchmarks and the fuzz targets
# (fuzz/run.sh builds those on its own); the thread-sanitizer tree builds only the tests that
# cross threads.
set -euo pipefail
VANTIC_TOP="$(cd "$(dirname "$0")" && pwd)"
source "$VANTIC_TOP/scripts/common.sh"

status=0
total_started=$SECONDS

# stage NAME COMMAND...: runs the command and prints its time; a failure is
# recorded and returned (a failed build ends the script, failed tests do not).
stage() {
  local name="$1"; shift
  local started=$SECONDS
  echo "== $name"
  if "$@"; then
    echo "   $name: $((SECONDS - started)) s"
  else
    echo "   $name: FAILED after $((SECONDS - started)) s"
    status=1
    return 1
  fi
}

# run_tests DIR [VARIABLE=VALUE...] [-- CTEST_OPTIONS...]
run_tests() {
  local dir="$1"; shift
  local environment=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do environment+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  (cd "$VANTIC_TOP/$dir" && env "${environment[@]}" ctest --output-on-failure --timeout 300 -j"$(nproc)" "$@")
}

stage "Packages" vantic_install_packages "${VANTIC_PACKAGES[@]}"
stage "Build (build/)" vantic_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage "Tests" run_tests build QT_QPA_PLATFORM=offscreen || true
# Address and undefined-behaviour sanitizers over every program and test, the
# Qt parts under the offscreen platform. The options and the suppressions of
# third-party leaks are compiled into the programs (sanitizers/).
stage "Sanitizer build (build-asan/)" \
  vantic_build build-asan -DCMAKE_BUILD_TYPE=Debug -DVANTIC_SANITIZE=ON -DVANTIC_WITH_QT=ON \
               -DVANTIC_BENCH=OFF -DVANTIC_FUZZ=OFF
stage "Tests under address and undefined-behaviour sanitizers" run_tests build-asan QT_QPA_PLATFORM=offscreen || true
# The thread sanitizer over the tests whose code crosses threads (the label
# threads): the tree builds only those test programs and what they need.
stage "Thread-sanitizer build (build-tsan/)" \
  vantic_build_target build-tsan thread_tests -DCMAKE_BUILD_TYPE=Debug -DVANTIC_TSAN=ON -DVANTIC_WITH_QT=ON \
                      -DVANTIC_BENCH=OFF -DVANTIC_FUZZ=OFF
stage "Tests under the thread sanitizer" run_tests build-tsan QT_QPA_PLATFORM=offscreen -- -L threads || true

echo "== All stages: $((SECONDS - total_started)) s"
exit $status
