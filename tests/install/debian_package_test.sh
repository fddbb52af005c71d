#!/usr/bin/env bash
# debian_package_test.sh CPACK BUILD_DIR
# Builds the Debian package into a temporary folder, checks what it declares
# and holds, unpacks it as dpkg would into an empty folder and runs the
# compiler and an applet from there, with nothing of the build tree on a path.
set -u
cpack="$1" build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! "$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
deb="$(ls "$work"/out/vantic_*.deb 2>/dev/null | head -n 1)"
[ -n "$deb" ] || { echo "FAIL: no vantic_*.deb" >&2; exit 1; }

# Dependencies: the libraries the programs link to (derived), and Qt's
# window-system plugins, which nothing links to.
depends="$(dpkg-deb -f "$deb" Depends)"
names="$(tr ',' '\n' <<< "$depends" | awk '{print $1}')"
for package in libc6 libstdc++6 libqt6widgets6 libqt6network6 libsqlite3-0 libasound2 qt6-qpa-plugins; do
  grep -qxF "$package" <<< "$names" || fail "Depends lacks $package: $depends"
done

contents="$(dpkg-deb -c "$deb" | awk '{print $NF}')"

# What the package installs for the desktop is only read through another
# package: each such folder needs that package declared (Depends or
# Recommends), or a fresh system never learns the file types or icons.
declared="$(tr ',|' '\n\n' <<< "$depends, $(dpkg-deb -f "$deb" Recommends)" | awk '{print $1}')"
while read -r folder package; do
  if grep -q "^$folder" <<< "$contents" && ! grep -qxF "$package" <<< "$declared"; then
    fail "the package installs into ${folder#./} but neither depends on nor recommends $package"
  fi
done <<'EOF'
./usr/share/mime/packages/ shared-mime-info
./usr/share/icons/hicolor/ hicolor-icon-theme
EOF
for path in ./usr/bin/vnrun ./usr/bin/vnrun-window ./usr/bin/vnedit ./usr/bin/vncc ./usr/bin/vnreg ./usr/bin/vnhelp \
            ./usr/lib/vantic/libvncomp.so ./usr/lib/vantic/libvantic.so ./usr/include/vantic/extension.h \
            ./usr/share/applications/vantic-editor.desktop ./usr/share/mime/packages/vantic.xml; do
  grep -qxF "$path" <<< "$contents" || fail "the package lacks $path"
done

dpkg -x "$deb" "$work/system"
mkdir -p "$work/home" "$work/device" "$work/projects"
run() {
  env -i PATH="$work/system/usr/bin:/usr/bin:/bin" HOME="$work/home" VANTIC_ROOT="$work/device" \
      QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$@"
}
run vncc -o "$work/projects/hello.app" "$work/system/usr/share/vantic/examples/hello.vn" ||
  fail "the packaged vncc could not build hello.vn"
output="$(run vnrun --headless "$work/projects/hello.app" 2>&1)"
grep -q '^Hello from Vantic!$' <<< "$output" || fail "the packaged vnrun printed: $output"

[ $failures -eq 0 ] || exit 1
echo "package $(basename "$deb") unpacks and runs"
