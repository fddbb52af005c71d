#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR MIME_TYPE_OF
# Installs the build into a temporary prefix, moves the installed tree to
# another folder (the layout must be relocatable), and from there, with the
# build tree on no path: runs an applet, the compiler and the editor's direct
# build, checks that every program and library resolves inside the tree, and
# that the desktop's file types lead an .app to vnrun and a .vn to vnedit.
set -u
cmake="$1" build="$2" mime_type_of="$3"
work="$(mktemp -d)"
editor_pid=""
cleanup() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null && wait "$editor_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! "$cmake" --install "$build" --prefix "$work/installed" > "$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi
mv "$work/installed" "$work/moved"
prefix="$work/moved"
mkdir -p "$work/home" "$work/run" "$work/device" "$work/data-home" "$work/projects"
chmod 700 "$work/run"

# The programs run with a plain environment: nothing of the build tree on
# PATH or LD_LIBRARY_PATH, their own HOME, device root and socket folder.
plain_environment=(env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$work/home" VANTIC_ROOT="$work/device"
                   XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data-home"
                   XDG_DATA_DIRS="$prefix/share:/usr/share" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8)
in_prefix() { "${plain_environment[@]}" "$@"; }

# --- the layout
for path in bin/vnrun bin/vnrun-window bin/vnedit bin/vncc bin/vnreg bin/vnhelp \
            lib/vantic/libvncomp.so lib/vantic/libvantic.so lib/vantic/vnsample.so lib/vantic/vncalc.so \
            lib/pkgconfig/vantic.pc \
            include/vantic/extension.h include/vantic/automation.h include/vantic/registry.h include/vantic/compiler.h \
            share/vantic/examples/hello.vn share/vantic/examples/extension_demo.vn \
            share/applications/vantic-editor.desktop share/applications/vantic-runtime.desktop \
            share/applications/vantic-applets.desktop share/applications/vantic-help.desktop \
            share/mime/packages/vantic.xml \
            share/icons/hicolor/scalable/apps/vantic-editor.svg \
            share/icons/hicolor/scalable/mimetypes/application-x-vantic-applet.svg \
            share/icons/hicolor/scalable/mimetypes/text-x-vantic-source.svg; do
  [ -e "$prefix/$path" ] || fail "not installed: $path"
done
# The help file is installed when the build generated it.
if [ -f "$build/share/vantic/vnhelp.htp" ] && [ ! -f "$prefix/share/vantic/vnhelp.htp" ]; then
  fail "the generated help file is not installed"
fi

# --- every program and library finds its libraries inside the tree
for file in "$prefix"/bin/* "$prefix"/lib/vantic/*.so; do
  runpath="$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
  case "$runpath" in
    '$ORIGIN/../lib/vantic' | '$ORIGIN') ;;
    *) fail "$(basename "$file") has RUNPATH '$runpath'" ;;
  esac
  libraries="$(in_prefix ldd "$file" 2>&1)"
  if grep -q 'not found' <<< "$libraries"; then fail "$(basename "$file"): $(grep 'not found' <<< "$libraries")"; fi
  if grep -qF "$build" <<< "$libraries"; then fail "$(basename "$file") resolves into the build tree"; fi
done

# --- the compiler and an applet
examples="$prefix/share/vantic/examples"
if ! in_prefix vncc -o "$work/projects/hello.app" "$examples/hello.vn"; then
  fail "vncc could not build hello.vn"
fi
output="$(in_prefix vnrun --headless "$work/projects/hello.app" 2>&1)"
grep -q '^Hello from Vantic!$' <<< "$output" || fail "hello.app printed: $output"

# An extension library installed with the runtime (lib/vantic/vnsample.so)
# is found by the applet that names it.
in_prefix vncc -o "$work/projects/extension_demo.app" "$examples/extension_demo.vn" ||
  fail "vncc could not build extension_demo.vn"
in_prefix vnrun --headless "$work/projects/extension_demo.app" > "$work/extension.out" 2> "$work/extension.err" ||
  fail "extension_demo.app failed: $(cat "$work/extension.err")"
diff -u "$examples/extension_demo.out" "$work/extension.out" >&2 || fail "extension_demo.app printed other output"

# --- the desktop: the file types and the entries that open them
if command -v update-mime-database > /dev/null; then
  update-mime-database "$prefix/share/mime" > /dev/null 2>&1 || fail "update-mime-database refused vantic.xml"
fi
cp "$work/projects/hello.app" "$work/projects/renamed-applet"
{ printf '\xff\xfe'; printf 'void main() { con_write_line("opened"); }\n' | iconv -f UTF-8 -t UTF-16LE; } \
  > "$work/projects/opened.vn"
types=($(in_prefix "$mime_type_of" "$work/projects/hello.app" "$work/projects/renamed-applet" "$work/projects/opened.vn"))
[ "${types[0]:-}" = application/x-vantic-applet ] || fail ".app is '${types[0]:-}'"
[ "${types[1]:-}" = application/x-vantic-applet ] || fail "an applet without extension is '${types[1]:-}' (magic bytes)"
[ "${types[2]:-}" = text/x-vantic-source ] || fail ".vn is '${types[2]:-}'"

# The command line of the desktop entry that opens MIME type $1, for file $2.
open_command() {
  local entry
  entry="$(grep -l "^MimeType=.*$1;" "$prefix"/share/applications/*.desktop | head -n 1)"
  [ -n "$entry" ] || return 1
  sed -n 's/^Exec=//p' "$entry" | sed "s|%f|$2|"
}

# Opening the applet: the runtime entry's command, made headless.
command="$(open_command application/x-vantic-applet "$work/projects/renamed-applet")"
read -r -a words <<< "$command"
if [ "${words[0]:-}" != vnrun ]; then
  fail "an applet opens with '$command'"
else
  output="$(in_prefix "${words[0]}" --headless "${words[@]:1}" 2>&1)"
  grep -q '^Hello from Vantic!$' <<< "$output" || fail "opening the applet printed: $output"
fi

# Opening the source: the editor entry's command, with the direct build.
# The editor loads the compiler component from ../lib/vantic and writes the
# applet beside the source; it then waits for the user, so it is ended here.
command="$(open_command text/x-vantic-source "$work/projects/opened.vn")"
read -r -a words <<< "$command"
if [ "${words[0]:-}" != vnedit ]; then
  fail "a source opens with '$command'"
else
  # Started without a shell function between, so that $! is the editor.
  "${plain_environment[@]}" "${words[0]}" "[-directbuild]" "${words[@]:1}" > "$work/editor.log" 2>&1 &
  editor_pid=$!
  for _ in $(seq 300); do
    [ -s "$work/projects/opened.app" ] && break
    kill -0 "$editor_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/projects/opened.app" ]; then
    fail "the editor's direct build wrote no applet: $(cat "$work/editor.log")"
  else
    component="$(grep -m1 'libvncomp\.so' "/proc/$editor_pid/maps" | awk '{print $NF}')"
    [ "$component" = "$prefix/lib/vantic/libvncomp.so" ] || fail "the editor loaded the compiler from '$component'"
    output="$(in_prefix vnrun --headless "$work/projects/opened.app" 2>&1)"
    grep -q '^opened$' <<< "$output" || fail "the applet the editor built printed: $output"
  fi
fi

# The desktop entries start programs of the tree.
for entry in "$prefix"/share/applications/*.desktop; do
  program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
  [ -x "$prefix/bin/$program" ] || fail "$(basename "$entry") starts '$program', which is not installed"
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$(basename "$entry") has no icon '$icon'"
done

[ $failures -eq 0 ] || exit 1
echo "installed tree works from $prefix"
