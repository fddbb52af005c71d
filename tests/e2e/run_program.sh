#!/usr/bin/env bash
# run_program.sh VNCC VNRUN BOUND_CHECK SOURCE EXPECTED [INPUT]
# Compiles SOURCE (with the options in $VNCC_OPTIONS, such as --strip), runs
# it headless in a fresh device root (with the input script INPUT when
# given) and compares its standard output with EXPECTED. Exit 77 (skipped)
# when the applet calls a built-in that this build does not have.
set -u
vncc="$1" vnrun="$2" bound="$3" source="$4" expected="$5" input="${6:-}"
read -r -a option <<< "${VNCC_OPTIONS:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! "$vncc" "${option[@]}" -o "$work/program.app" "$source"; then
  echo "compile failed: $source" >&2
  exit 1
fi
"$bound" "$work/program.app" || exit $?
mkdir -p "$work/root"
input_args=()
[ -n "$input" ] && input_args=(--input "$input")
"$vnrun" --headless --root "$work/root" "${input_args[@]}" "$work/program.app" > "$work/stdout" 2> "$work/stderr" < /dev/null
status=$?
if [ $status -ne 0 ]; then
  echo "vnrun exited with $status" >&2
  cat "$work/stderr" >&2
  exit 1
fi
if ! diff -u "$expected" "$work/stdout"; then
  cat "$work/stderr" >&2
  exit 1
fi
