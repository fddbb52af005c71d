#!/usr/bin/env bash
# check_on_fresh_debian.sh [--build DIR] [--deb FILE] [--cache DIR] [--mirror URL]
#                          [--security-mirror URL] [--without-recommends] [--keep]
#
# Installs the Debian package on a fresh, minimal Debian 12 system and uses
# it there as a user would. The system is made with debootstrap (once; later
# runs copy the cached result) and entered with chroot, so apt has to find
# every library the package needs from its declared dependencies alone.
#
# Inside the fresh system, as an ordinary user: vncc builds an example,
# vnrun --headless runs it and prints what it should; a drawing applet runs in
# the window host under Qt's offscreen platform and leaves a screenshot; the
# desktop's MIME database names a built applet application/x-vantic-applet;
# the editor's direct build writes an applet that runs. Then apt-get remove
# takes everything away again. Stops at the first failure, exit status 1.
#
# Needs root (debootstrap, mounts, chroot), the network (the mirror) and some
# minutes; not part of ./test.sh.
#   --build DIR   the build tree the package is made from (default: build)
#   --deb FILE    install this package instead of making one
#   --cache DIR   where the fresh system and downloaded packages are kept
#                 (default: $XDG_CACHE_HOME/vantic/fresh-debian)
#   --mirror URL  Debian mirror (default: the one apt on this machine uses)
#   --security-mirror URL   the mirror of the security updates
#   --without-recommends   install only what the package depends on (the
#                 desktop's tools come with the recommended packages)
#   --keep        leave the used system in place and print where it is
set -u
script="$(basename "$0")"
top="$(cd "$(dirname "$0")/.." && pwd)"
suite=bookworm

say() { echo "== $*"; }
die() { echo "$script: $*" >&2; exit 1; }

# The first Debian mirror (or security mirror, with $1 = -security) in apt's
# sources on this machine.
configured_mirror() {
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  cat "${files[@]}" 2>/dev/null |
    sed -n -e 's/^URIs:[[:space:]]*//p' -e 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*\).*/\2/p' |
    grep -m1 "/debian$1/\?\$" | sed 's|/$||'
}

build="$top/build" deb="" keep=0 recommends=--install-recommends
cache="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/vantic/fresh-debian"
mirror="$(configured_mirror '')"
security_mirror="$(configured_mirror -security)"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(realpath "${2:?--build needs a folder}")"; shift 2 ;;
    --deb) deb="$(realpath "${2:?--deb needs a file}")"; shift 2 ;;
    --cache) cache="$(realpath -m "${2:?--cache needs a folder}")"; shift 2 ;;
    --mirror) mirror="${2:?--mirror needs a URL}"; shift 2 ;;
    --security-mirror) security_mirror="${2:?--security-mirror needs a URL}"; shift 2 ;;
    --without-recommends) recommends=--no-install-recommends; shift ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,/^set -u$/{/^set -u$/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) die "unknown option: $1 (see --help)" ;;
  esac
done
mirror="${mirror:-http://deb.debian.org/debian}"
security_mirror="${security_mirror:-http://deb.debian.org/debian-security}"

[ "$(id -u)" -eq 0 ] ||
  die "must run as root: it makes a Debian system with debootstrap and enters it with chroot (sudo $0${*:+ $*})"

if ! command -v debootstrap > /dev/null; then
  # shellcheck source=../scripts/common.sh
  source "$top/scripts/common.sh"
  vantic_install_packages "${VANTIC_FRESH_SYSTEM_PACKAGES[@]}" || die "cannot install debootstrap"
fi

started=$SECONDS
step_started=$SECONDS
# step TEXT: announces the next step and how long the previous one took.
step() {
  [ -n "${step_text:-}" ] && echo "   ($((SECONDS - step_started)) s)"
  step_text="$1" step_started=$SECONDS
  say "$1"
}
fail() { echo "FAIL: ${step_text:-setting up}: $*" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/var/tmp}/vantic-fresh-debian.XXXXXX")"
root="$work/system"
mounted=()
editor_pid=""

# Everything mounted under the system is unmounted before anything is
# deleted, and nothing is deleted while a mount remains: the system's folders
# must never lead into this machine's own.
cleanup() {
  local status=$?
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null && wait "$editor_pid" 2>/dev/null
  # Processes still running inside the system (started by this script).
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && kill "${process#/proc/}" 2>/dev/null
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null
  done
  if grep -qF " $root" /proc/mounts; then
    echo "$script: still mounted under $root; not deleting $work" >&2
  elif [ $keep -eq 1 ]; then
    echo "the system is kept in $root"
  else
    rm -rf --one-file-system "$work"
  fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the package
if [ -z "$deb" ]; then
  step "making the package from $build"
  [ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build tree (run ./run.sh or ./test.sh first)"
  grep -q '^VANTIC_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && fail "$build is a sanitized tree; use the plain build"
  nice -n 10 cmake --build "$build" --parallel 2 > "$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the build failed"; }
  nice -n 10 cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
  deb="$(ls "$work"/package/vantic_*.deb 2>/dev/null | head -n 1)"
  [ -n "$deb" ] || fail "cpack made no vantic_*.deb"
fi
[ -f "$deb" ] || die "no package at $deb"
echo "   $(basename "$deb"), $(du -h "$deb" | cut -f1)"
echo "   Depends: $(dpkg-deb -f "$deb" Depends)"
echo "   Recommends: $(dpkg-deb -f "$deb" Recommends)"

# --- the fresh system: made once, copied for every run
base="$cache/$suite-minbase"
mkdir -p "$cache/apt-archives"
exec 8> "$cache/.lock"
flock 8
if [ ! -f "$base.done" ]; then
  step "making a minimal Debian 12 ($suite) with debootstrap from $mirror"
  rm -rf --one-file-system "$base.partial"
  debootstrap --variant=minbase "$suite" "$base.partial" "$mirror" > "$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap failed (log: $cache/debootstrap.log)"; }
  cat > "$base.partial/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security_mirror $suite-security main
EOF
  # Nothing the packages install starts a service inside the system.
  printf '#!/bin/sh\nexit 101\n' > "$base.partial/usr/sbin/policy-rc.d"
  chmod 755 "$base.partial/usr/sbin/policy-rc.d"
  chroot "$base.partial" useradd --create-home --shell /bin/bash user || fail "cannot add the user"
  rm -rf --one-file-system "$base"
  mv "$base.partial" "$base"
  touch "$base.done"
fi
step "copying the fresh system ($(du -sh "$base" | cut -f1)) to $root"
cp -a "$base" "$root" || fail "cannot copy $base"
flock -u 8
user_id="$(chroot "$root" id -u user):$(chroot "$root" id -g user)"

mount_in_system() { # TYPE SOURCE TARGET [OPTIONS]
  mkdir -p "$root$3"
  mount -t "$1" ${4:+-o "$4"} "$2" "$root$3" || fail "cannot mount $3"
  mounted+=("$root$3")
}
mount_in_system proc proc /proc
mount_in_system sysfs sysfs /sys ro
mount_in_system tmpfs tmpfs /dev mode=755
for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
  IFS=: read -r name major minor <<< "$node"
  mknod -m 666 "$root/dev/$name" c "$major" "$minor"
done
mount_in_system devpts devpts /dev/pts newinstance,ptmxmode=0666,mode=620
ln -s pts/ptmx "$root/dev/ptmx"
mkdir -m 1777 "$root/dev/shm"
# Downloaded packages are kept between runs.
mkdir -p "$root/var/cache/apt/archives"
mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives" || fail "cannot mount the package cache"
mounted+=("$root/var/cache/apt/archives")
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# This system is thrown away: dpkg need not wait for every file to reach the disk.
echo force-unsafe-io > "$root/etc/dpkg/dpkg.cfg.d/unsafe-io"

# as_root COMMAND...: runs a command in the system as its administrator.
as_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# as_user COMMAND...: runs a command in the system as its ordinary user,
# the way a desktop session would: Qt draws offscreen.
as_user() {
  chroot --userspec="$user_id" "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/home/user \
    LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/runtime-user QT_QPA_PLATFORM=offscreen "$@"
}
home="$root/home/user"

# --- installing: apt resolves the declared dependencies from the mirror
step "apt-get update"
as_root apt-get update -q > "$work/update.log" 2>&1 || { cat "$work/update.log" >&2; fail "apt-get update failed"; }
step "apt-get install ./$(basename "$deb")"
mkdir -p "$root/tmp/package"
cp "$deb" "$root/tmp/package/"
system_size() { du -sx --block-size=1M --exclude="$root/var/cache/apt/archives" "$root" | cut -f1; }
size_before="$(system_size)"
as_root sh -c "cd /tmp/package && apt-get install -y $recommends ./$(basename "$deb")" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "apt-get install failed"; }
grep -E '^[0-9]+ upgraded' "$work/install.log" | sed 's/^/   /'
echo "   the system grew from $size_before MB to $(system_size) MB"

step "every program and library finds its libraries"
for file in "$root"/usr/bin/vn* "$root"/usr/lib/vantic/*.so; do
  missing="$(as_root ldd "${file#"$root"}" 2>&1 | grep 'not found')"
  [ -z "$missing" ] || fail "$(basename "$file"): $missing"
done

# --- using it as a user
mkdir -m 700 "$root/tmp/runtime-user"
chroot "$root" chown user:user /tmp/runtime-user
examples=/usr/share/vantic/examples

step "vncc builds hello.vn, vnrun --headless runs it"
as_user vncc -o /home/user/hello.app "$examples/hello.vn" > "$work/vncc.log" 2>&1 ||
  fail "vncc failed: $(cat "$work/vncc.log")"
as_user vnrun --headless /home/user/hello.app > "$work/hello.out" 2>&1 ||
  fail "vnrun --headless failed: $(cat "$work/hello.out")"
# The expected output writes the current year as YYYY.
sed "s/$(date +%Y)/YYYY/g" "$work/hello.out" | diff -u "$root$examples/hello.out" - >&2 ||
  fail "hello.app printed other output"

step "a drawing applet runs in the window host (offscreen) and leaves a screenshot"
# The screenshot test's input and expected pixels, where the checkout and
# the build tree have them; otherwise a tap and the window closed.
screenshots="$top/tests/screenshots"
as_user vncc -o /home/user/drawing.app "$examples/drawing.vn" > "$work/vncc.log" 2>&1 ||
  fail "vncc failed: $(cat "$work/vncc.log")"
if [ -f "$screenshots/drawing.input" ]; then
  cp "$screenshots/drawing.input" "$home/drawing.input"
else
  printf 'tap 60 240\nclose\n' > "$home/drawing.input"
fi
# --headless with a screenshot still runs in the window host (vnrun-window),
# with the console on standard output.
as_user timeout 60 vnrun --headless --input /home/user/drawing.input --screenshot /home/user/drawing.png /home/user/drawing.app \
  > "$work/drawing.out" 2> "$work/drawing.err" || fail "vnrun failed: $(cat "$work/drawing.err")"
if [ -f "$screenshots/drawing.out" ]; then
  diff -u "$screenshots/drawing.out" "$work/drawing.out" >&2 || fail "drawing.app printed other output"
fi
[ -s "$home/drawing.png" ] || fail "no screenshot, or an empty one: $(cat "$work/drawing.err")"
[ "$(head -c 8 "$home/drawing.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the screenshot is not a PNG file"
# The PNG's header holds the picture's width and height (big-endian words):
# the window's client area, as wide as the device screen.
size="$(od -An -tu1 -j16 -N8 "$home/drawing.png" | awk '{print $3*256+$4 "x" $7*256+$8}')"
case "$size" in 240x[1-9]*) ;; *) fail "the screenshot is $size, not the device screen's 240 pixels wide" ;; esac
echo "   drawing.png: $size, $(stat -c %s "$home/drawing.png") bytes"
if [ -x "$build/bin/check_pixels" ] && [ -f "$screenshots/drawing.pixels" ]; then
  # The screenshot test's pixel check, run with the fresh system's Qt.
  cp "$build/bin/check_pixels" "$root/usr/local/bin/check_pixels"
  cp "$screenshots/drawing.pixels" "$home/drawing.pixels"
  as_user check_pixels /home/user/drawing.png /home/user/drawing.pixels > "$work/pixels.log" 2>&1 ||
    fail "the screenshot differs from the expected pixels: $(cat "$work/pixels.log")"
  echo "   the pixels the screenshot test expects are there"
fi

step "the examples run as their tests run them"
# The example tests' script and runs (dialog answers, input scripts), where
# the checkout has them; the extension and automation examples use the
# sample libraries the package installs.
if [ -f "$top/tests/examples/run_example.sh" ]; then
  cp -r "$top/tests/examples" "$home/example-tests"
  for runs in "$home"/example-tests/*.runs; do
    name="$(basename "$runs" .runs)"
    normalise=""
    [ -f "$home/example-tests/$name.sed" ] && normalise="/home/user/example-tests/$name.sed"
    as_user /home/user/example-tests/run_example.sh /usr/bin/vncc /usr/bin/vnrun "$examples/$name.vn" \
      "/home/user/example-tests/$name.runs" "$examples/$name.out" $normalise > "$work/example.log" 2>&1 ||
      fail "$name.vn: $(cat "$work/example.log")"
    echo "   $name.vn"
  done
fi
as_user vncc -o /home/user/extension_demo.app "$examples/extension_demo.vn" > "$work/vncc.log" 2>&1 ||
  fail "vncc failed: $(cat "$work/vncc.log")"
as_user vnrun --headless /home/user/extension_demo.app > "$work/extension.out" 2> "$work/extension.err" ||
  fail "extension_demo.app failed: $(cat "$work/extension.err")"
diff -u "$root$examples/extension_demo.out" "$work/extension.out" >&2 || fail "extension_demo.app printed other output"
echo "   extension_demo.vn (vnsample.so)"
# The automation example registers the sample server a user copied into
# the device's Windows folder.
mkdir -p "$home/automation-device/Windows"
cp "$root/usr/lib/vantic/vncalc.so" "$home/automation-device/Windows/"
chroot "$root" chown -R user:user /home/user/automation-device /home/user/example-tests 2>/dev/null
as_user vncc -o /home/user/automation.app "$examples/automation.vn" > "$work/vncc.log" 2>&1 ||
  fail "vncc failed: $(cat "$work/vncc.log")"
as_user vnrun --headless --root /home/user/automation-device /home/user/automation.app \
  > "$work/automation.out" 2> "$work/automation.err" || fail "automation.app failed: $(cat "$work/automation.err")"
diff -u "$root$examples/automation.out" "$work/automation.out" >&2 || fail "automation.app printed other output"
echo "   automation.vn (vncalc.so)"

step "vnreg writes and reads the registry"
as_user vnreg set 'HKEY_CURRENT_USER\Software\Check' Greeting REG_SZ 'fresh system' > "$work/vnreg.log" 2>&1 ||
  fail "vnreg set failed: $(cat "$work/vnreg.log")"
as_user vnreg query 'HKEY_CURRENT_USER\Software\Check' > "$work/vnreg.log" 2>&1 ||
  fail "vnreg query failed: $(cat "$work/vnreg.log")"
grep -q 'fresh system' "$work/vnreg.log" || fail "vnreg query shows: $(cat "$work/vnreg.log")"

step "the desktop's MIME database names a built applet application/x-vantic-applet"
[ -f "$root/usr/share/mime/mime.cache" ] ||
  fail "the system has no MIME database: shared-mime-info was not installed with the package"
grep -q 'application/x-vantic-applet:\*\.app$' "$root/usr/share/mime/globs2" ||
  fail "the MIME database has no *.app pattern for application/x-vantic-applet"
grep -qa 'application/x-vantic-applet' "$root/usr/share/mime/magic" ||
  fail "the MIME database has no magic bytes for application/x-vantic-applet"
cp "$home/hello.app" "$home/renamed-applet"
chroot "$root" chown user:user /home/user/renamed-applet
if [ -x "$build/bin/install-mime_type_of" ]; then
  # The test helper that asks Qt's MIME database (the installed Qt's).
  cp "$build/bin/install-mime_type_of" "$root/usr/local/bin/mime_type_of"
  types="$(as_user mime_type_of /home/user/hello.app /home/user/renamed-applet 2>&1 | tr '\n' ' ')"
  [ "$types" = "application/x-vantic-applet application/x-vantic-applet " ] ||
    fail "hello.app and a renamed copy are: $types"
  echo "   Qt's MIME database: $types"
fi
if as_root sh -c 'command -v xdg-mime' > /dev/null; then
  type="$(as_user xdg-mime query filetype /home/user/hello.app 2>&1)"
  [ "$type" = application/x-vantic-applet ] || fail "xdg-mime says hello.app is '$type'"
  opener="$(as_user xdg-mime query default application/x-vantic-applet 2>&1)"
  [ "$opener" = vantic-runtime.desktop ] || fail "xdg-mime opens an applet with '$opener', not vantic-runtime.desktop"
  echo "   xdg-mime: $type, opened by $opener"
fi

step "the editor's direct build writes an applet that runs"
{ printf '\xff\xfe'; printf 'void main() { con_write_line("opened"); }\n' | iconv -f UTF-8 -t UTF-16LE; } \
  > "$home/opened.vn"
chroot "$root" chown user:user /home/user/opened.vn
as_user vnedit "[-directbuild]" /home/user/opened.vn > "$work/editor.log" 2>&1 &
editor_pid=$!
for _ in $(seq 300); do
  [ -s "$home/opened.app" ] && break
  kill -0 "$editor_pid" 2>/dev/null || break
  sleep 0.1
done
kill "$editor_pid" 2>/dev/null
wait "$editor_pid" 2>/dev/null
editor_pid=""
[ -s "$home/opened.app" ] || fail "the editor wrote no applet: $(cat "$work/editor.log")"
output="$(as_user vnrun --headless /home/user/opened.app 2>&1)"
[ "$output" = opened ] || fail "the applet the editor built printed: $output"

# --- removing
step "apt-get remove vantic"
as_root apt-get remove -y vantic > "$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get remove failed"; }
[ "$(as_root dpkg-query -W -f='${db:Status-Status}' vantic 2>/dev/null)" != installed ] ||
  fail "vantic is still installed"
for path in /usr/bin/vnrun /usr/bin/vnrun-window /usr/bin/vnedit /usr/bin/vncc /usr/bin/vnreg /usr/bin/vnhelp \
            /usr/lib/vantic /usr/include/vantic /usr/share/vantic /usr/share/doc/vantic \
            /usr/share/mime/packages/vantic.xml /usr/share/applications/vantic-editor.desktop; do
  [ ! -e "$root$path" ] || fail "$path is left after the removal"
done
if [ -f "$root/usr/share/mime/globs2" ] && grep -q 'x-vantic' "$root/usr/share/mime/globs2"; then
  fail "the MIME database still names the package's types"
fi
step "done"
echo "PASS: $(basename "$deb") installs, works and goes away on a fresh Debian 12 ($suite) in $((SECONDS - started)) s"
