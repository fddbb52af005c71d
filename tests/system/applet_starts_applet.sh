#!/usr/bin/env bash
# applet_starts_applet.sh VNCC VNRUN SOURCE_DIR
set -u
vncc="$1" vnrun="$2" sources="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/My Documents"
"$vncc" -o "$work/starter.app" "$sources/starter.vn" || exit 1
"$vncc" -o "$work/root/My Documents/started.app" "$sources/started.vn" || exit 1

# A private socket folder, and no desktop opener that could be reached.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"
"$vnrun" --headless --root "$work/root" "$work/starter.app" > "$work/stdout" 2> "$work/stderr" < /dev/null
status=$?
if [ $status -ne 0 ] || ! diff -u <(printf 'shortcut 1\nopened 1\n') "$work/stdout"; then
  echo "starter exited with $status" >&2
  cat "$work/stderr" >&2
  exit 1
fi
if ! grep -qx 'vnrun debug: starter done' "$work/stderr"; then
  echo "no debug line on standard error" >&2
  cat "$work/stderr" >&2
  exit 1
fi
for _ in $(seq 1 150); do
  [ "$(cat "$work/root/My Documents/mark.txt" 2>/dev/null)" = "started ran" ] && exit 0
  sleep 0.1
done
echo "the started applet left no mark in the same device root" >&2
cat "$work/stderr" >&2
exit 1
