#!/usr/bin/env bash
# calendar_today.sh VNCC VNRUN SOURCE
# examples/calendar.vn with nothing typed shows this month: its heading is
# this month and year, exactly one day carries the star, and it is today,
# named on the last line. The clock is read before and after the run, and
# either reading may match (the run may straddle midnight).
set -u
vncc="$1" vnrun="$2" source="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root" "$work/runtime"
chmod 700 "$work/runtime"
export LC_ALL=C

"$vncc" -o "$work/calendar.app" "$source" || exit 1
before=$(date '+%B|%Y|%-d|%A')
HOME="$work" XDG_RUNTIME_DIR="$work/runtime" VANTIC_ANSWERS="" \
  "$vnrun" --headless --root "$work/root" "$work/calendar.app" > "$work/stdout" 2> "$work/stderr" < /dev/null
status=$?
after=$(date '+%B|%Y|%-d|%A')
if [ $status -ne 0 ]; then
  echo "vnrun exited with $status" >&2
  cat "$work/stderr" >&2
  exit 1
fi

shows_today() {
  local month year day weekday
  IFS='|' read -r month year day weekday <<< "$1"
  head -n 1 "$work/stdout" | grep -Eq "^ *$month $year\$" || return 1
  [ "$(grep -o '\*[0-9]*' "$work/stdout")" = "*$day" ] || return 1
  [ "$(tail -n 1 "$work/stdout")" = "Today is $weekday $day $month." ]
}

if ! shows_today "$before" && ! shows_today "$after"; then
  echo "calendar of this month does not mark today ($before):" >&2
  cat "$work/stdout" >&2
  exit 1
fi
