#!/usr/bin/env bash
# relative_root.sh VNCC VNRUN SERVER SOURCE_DIR: relative_root.vn run with
# "--root dev" from a working folder. The server registered from the device
# must be creatable, the scheduler (a stand-in on PATH that records its
# arguments) must get the absolute root, and the desktop's list of recent
# files a file address without a host.
set -u
vncc="$1" vnrun="$2" server="$3" sources="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/stderr" ] && cat "$work/stderr" >&2
  exit 1
}
mkdir -p "$work/dev/Windows" "$work/dev/My Documents" "$work/data" "$work/bin"
mkdir -m 700 "$work/run"
cp "$server" "$work/dev/Windows/vncalc.so"
printf 'applet' > "$work/dev/My Documents/later.app"
cat > "$work/data/recently-used.xbel" <<'XBEL'
<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks" xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
</xbel>
XBEL
cat > "$work/bin/systemd-run" <<SCRIPT
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done > "$work/scheduled"
SCRIPT
chmod +x "$work/bin/systemd-run"
"$vncc" -o "$work/relative_root.app" "$sources/relative_root.vn" || exit 1

cd "$work" || exit 1
XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen PATH="$work/bin:/usr/bin:/bin" \
  "$vnrun" --headless --root dev "$work/relative_root.app" > "$work/stdout" 2> "$work/stderr" < /dev/null
status=$?
[ $status -eq 0 ] || fail "vnrun exited with $status"
diff -u <(printf 'registered 1\ncreated 1\nscheduled 1\nnot scheduled 0\n') "$work/stdout" || fail "output"
grep -qxF -- "--root" "$work/scheduled" && grep -qxF -- "$work/dev" "$work/scheduled" ||
  fail "the scheduler was not given the absolute root: $(cat "$work/scheduled")"
grep -qF "href=\"file://$work/dev/My%20Documents/a.txt\"" "$work/data/recently-used.xbel" ||
  fail "recent files: $(cat "$work/data/recently-used.xbel")"
exit 0
