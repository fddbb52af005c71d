# Shared by run.sh and test.sh: install what is missing, configure and build.
# Sourced, not run.

VANTIC_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev
  libasound2-dev
  libicu-dev
  dbus-daemon
  ccache
  fonts-dejavu-core
)
# Only fuzz/run.sh needs these: clang with libFuzzer and its sanitizers.
VANTIC_FUZZ_PACKAGES=(clang libclang-rt-dev)
# Only packaging/check_on_fresh_debian.sh needs this: it makes the fresh
# Debian system the package is installed on.
VANTIC_FRESH_SYSTEM_PACKAGES=(debootstrap)

vantic_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# vantic_build DIR [cmake options...]: configures DIR and builds everything.
vantic_build() {
  local dir="$1"; shift
  vantic_build_target "$dir" all "$@"
}

# vantic_build_target DIR TARGET [cmake options...]: configures DIR and builds
# TARGET with what it depends on.
vantic_build_target() {
  local dir="$1" target="$2"; shift 2
  local launcher=()
  # ccache keeps rebuilds cheap; paths are taken relative to the checkout so
  # two checkouts of the same tree share the cache.
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$VANTIC_TOP" CCACHE_NOHASHDIR=1
  fi
  local started=$SECONDS
  cmake -S "$VANTIC_TOP" -B "$VANTIC_TOP/$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null || return 1
  cmake --build "$VANTIC_TOP/$dir" --parallel "$(nproc)" --target "$target" || return 1
  echo "   built $dir in $((SECONDS - started)) s"
}
