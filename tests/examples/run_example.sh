#!/usr/bin/env bash
# run_example.sh VNCC VNRUN SOURCE RUNS EXPECTED [SED_SCRIPT]
# Compiles an example and runs it headless, once for each "run" line of the
# RUNS file, all runs on one fresh device root (so what one run stores, the
# next one finds). A run line is
#   run INPUT ANSWERS
# INPUT is an input script beside RUNS, or "-" for none; ANSWERS, the rest of
# the line, is the dialog answer list (VANTIC_ANSWERS). What the runs print
# is joined, a "-- run N --" line before each run after the first, passed
# through SED_SCRIPT when given (to replace what changes from day to day,
# such as dates) and compared with EXPECTED.
set -u
vncc="$1" vnrun="$2" source="$3" runs="$4" expected="$5" normalise="${6:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root" "$work/runtime"
chmod 700 "$work/runtime"

if ! "$vncc" -o "$work/program.app" "$source"; then
  echo "compile failed: $source" >&2
  exit 1
fi

number=0
while read -r word input answers; do
  [ "$word" = run ] || continue
  number=$((number + 1))
  [ $number -gt 1 ] && echo "-- run $number --" >> "$work/stdout"
  input_args=()
  [ "$input" != - ] && input_args=(--input "$(dirname "$runs")/$input")
  HOME="$work" XDG_RUNTIME_DIR="$work/runtime" VANTIC_ANSWERS="$answers" \
    "$vnrun" --headless --root "$work/root" "${input_args[@]}" "$work/program.app" \
    >> "$work/stdout" 2>> "$work/stderr" < /dev/null
  status=$?
  if [ $status -ne 0 ]; then
    echo "run $number: vnrun exited with $status" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
done < "$runs"
if [ $number -eq 0 ]; then
  echo "no run in $runs" >&2
  exit 1
fi

[ -n "$normalise" ] && sed -E -i -f "$normalise" "$work/stdout"
if ! diff -u "$expected" "$work/stdout"; then
  cat "$work/stderr" >&2
  exit 1
fi
