#!/usr/bin/env bash
# fuzz/run.sh TARGET SECONDS      builds fuzz_TARGET and runs it for SECONDS
# fuzz/run.sh --list              names the targets
#
# Builds in build-fuzz/ with clang's libFuzzer and the address and
# undefined-behaviour sanitizers (with another compiler: the standalone
# driver, see fuzz/CMakeLists.txt). The run starts from the small corpus kept
# in fuzz/corpus/TARGET/ and keeps what it finds new in
# build-fuzz/corpus/TARGET/; a crash, leak or time-out is written to
# build-fuzz/findings/TARGET/ and the script exits non-zero. The build runs
# under `nice -n 10`, the fuzzer under `nice -n 19` as one job, so that both
# yield to everything else.
# FUZZ_OPTIONS adds libFuzzer options, e.g. FUZZ_OPTIONS="-seed=1 -max_len=8192".
set -euo pipefail
VANTIC_TOP="$(cd "$(dirname "$0")/.." && pwd)"
source "$VANTIC_TOP/scripts/common.sh"

targets() {
  sed -n 's/^ *vantic_fuzz_target(\([a-z_]*\) .*/\1/p' "$VANTIC_TOP/fuzz/CMakeLists.txt"
}
usage() {
  echo "usage: fuzz/run.sh TARGET SECONDS   (targets: $(targets | tr '\n' ' '))" >&2
  exit 2
}

[ "${1:-}" = --list ] && { targets; exit 0; }
[ $# -eq 2 ] || usage
target="$1" seconds="$2"
targets | grep -qxF "$target" || usage
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

vantic_install_packages "${VANTIC_PACKAGES[@]}" "${VANTIC_FUZZ_PACKAGES[@]}"
compilers=()
if command -v clang++ > /dev/null 2>&1; then
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
build="$VANTIC_TOP/build-fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache > /dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$VANTIC_TOP" -B "$build" -G Ninja "${compilers[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVANTIC_FUZZ=ON -DVANTIC_SANITIZE=ON -DVANTIC_BENCH=OFF > /dev/null
fi
export CCACHE_BASEDIR="$VANTIC_TOP" CCACHE_NOHASHDIR=1
nice -n 10 cmake --build "$build" --target "fuzz_$target" -- -j2

seeds="$VANTIC_TOP/fuzz/corpus/$target"
corpus="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$corpus" "$findings" "$seeds"
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/")
[ -f "$VANTIC_TOP/fuzz/$target.dict" ] && options+=(-dict="$VANTIC_TOP/fuzz/$target.dict")
read -r -a extra <<< "${FUZZ_OPTIONS:-}"

echo "== fuzz_$target for $seconds s (seeds: $(ls "$seeds" | wc -l), kept corpus: $(ls "$corpus" | wc -l))"
started=$SECONDS
status=0
(cd "$findings" && nice -n 19 "$build/bin/fuzz_$target" "${options[@]}" "${extra[@]}" "$corpus" "$seeds") || status=$?
echo "== fuzz_$target ran $((SECONDS - started)) s, exit $status; corpus now $(ls "$corpus" | wc -l) inputs"
if [ $status -ne 0 ]; then
  echo "   findings in $findings:" && ls "$findings"
fi
exit $status
