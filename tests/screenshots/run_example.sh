#!/usr/bin/env bash
# run_example.sh VNCC VNRUN CHECK_PIXELS SOURCE STEM [VNRUN OPTIONS...]
# Compiles SOURCE, runs it headless in a fresh device root with STEM.input
# as its input and a screenshot, then checks the screenshot against
# STEM.pixels and standard output against STEM.out or STEM.pattern (when
# there is one).
set -u
vncc="$1" vnrun="$2" check="$3" source="$4" stem="$5"
shift 5
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! "$vncc" -o "$work/program.app" "$source"; then
  echo "compile failed: $source" >&2
  exit 1
fi
mkdir -p "$work/root" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work" XDG_RUNTIME_DIR="$work/runtime" \
  "$vnrun" "$@" --headless --root "$work/root" --input "$stem.input" --screenshot "$work/shot.png" \
  "$work/program.app" > "$work/stdout" 2> "$work/stderr" < /dev/null
status=$?
if [ $status -ne 0 ]; then
  echo "vnrun exited with $status" >&2
  cat "$work/stderr" >&2
  exit 1
fi
if [ -f "$stem.out" ] && ! diff -u "$stem.out" "$work/stdout"; then
  exit 1
fi
# Output that depends on timing: each line must match the line of the same
# number in STEM.pattern, an extended regular expression.
if [ -f "$stem.pattern" ]; then
  if [ "$(wc -l < "$stem.pattern")" -ne "$(wc -l < "$work/stdout")" ]; then
    echo "output does not have the lines of $stem.pattern:" >&2
    cat "$work/stdout" >&2
    exit 1
  fi
  while IFS= read -r pattern && IFS= read -r line <&3; do
    if ! grep -Eqx -- "$pattern" <<< "$line"; then
      echo "\"$line\" does not match \"$pattern\"" >&2
      exit 1
    fi
  done < "$stem.pattern" 3< "$work/stdout"
fi
"$check" "$work/shot.png" "$stem.pixels"
