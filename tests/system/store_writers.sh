#!/usr/bin/env bash
# store_writers.sh VNCC VNRUN SOURCE_DIR: store_writers.vn on a fresh device
# root, run by the real runtime; what it prints must equal store_writers.out,
# and the stores' files must still be SQLite databases.
set -u
vncc="$1" vnrun="$2" sources="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run"
"$vncc" -o "$work/store_writers.app" "$sources/store_writers.vn" || exit 1
"$vnrun" --headless --root "$work/root" "$work/store_writers.app" > "$work/stdout" 2> "$work/stderr" < /dev/null
status=$?
if [ $status -ne 0 ] || ! diff -u "$sources/store_writers.out" "$work/stdout"; then
  echo "vnrun exited with $status" >&2
  cat "$work/stderr" >&2
  exit 1
fi
for store in registry.db objectstore.db; do
  if [ "$(head -c 15 "$work/root/Windows/$store")" != "SQLite format 3" ]; then
    echo "$store is no longer a database" >&2
    exit 1
  fi
done
