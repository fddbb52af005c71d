#!/usr/bin/env bash
# error_lines.sh VNCC VNRUN FIXTURES
# A runtime error names its source place on a second line: each program in
# FIXTURES is built with vncc and run with vnrun --headless; the message on
# standard error must be followed by the expected "file:line, in function f".
# Built with --strip, the same program shows the message alone. The listing
# of vncc --disassemble shows the source line beside its code.
set -u
vncc="$1" vnrun="$2" fixtures="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# program | expected place line
cases=(
  "main_error.vn|main_error.vn:7, in function main"
  "called_error.vn|called_error.vn:6, in function draw"
  "included_error.vn|helpers.vh:5, in function store"
)

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run_case SOURCE APPLET: runs the applet headless in a fresh root; its
# standard error goes to $work/stderr.
run_applet() {
  rm -rf "$work/root" && mkdir -p "$work/root"
  XDG_RUNTIME_DIR="$work/run" HOME="$work/home" \
    "$vnrun" --headless --root "$work/root" "$1" > "$work/stdout" 2> "$work/stderr" < /dev/null
}

mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
cp "$fixtures"/*.vn "$fixtures"/*.vh "$work/"
for entry in "${cases[@]}"; do
  program="${entry%%|*}" place="${entry#*|}"
  name="${program%.vn}"
  if ! (cd "$work" && "$vncc" -o "$name.app" "$program"); then
    fail "$program does not compile"
    continue
  fi
  run_applet "$work/$name.app"
  if ! grep -qx "before the error" "$work/stdout" || grep -q "never printed" "$work/stdout"; then
    fail "$program: the run did not stop at the error"; cat "$work/stdout" >&2
  fi
  error_line="$(grep -n '^runtime error at [0-9]* ' "$work/stderr" | head -1 | cut -d: -f1)"
  if [ -z "$error_line" ]; then
    fail "$program: no runtime error on standard error"; cat "$work/stderr" >&2
    continue
  fi
  shown="$(sed -n "$((error_line + 1))p" "$work/stderr")"
  [ "$shown" = "$place" ] || fail "$program: expected '$place' after the error, got '$shown'"

  # The listing puts the source place and text of the failing line beside the code.
  (cd "$work" && "$vncc" --disassemble "$name.app") > "$work/listing" || fail "$program: no listing"
  grep -q "; ${place%%,*}  *[^ ]" "$work/listing" || fail "$program: the listing does not show ${place%%,*} with its text"

  # Without the table: the same message, and nothing after it.
  (cd "$work" && "$vncc" --strip -o "$name-stripped.app" "$program") || fail "$program: --strip build failed"
  run_applet "$work/$name-stripped.app"
  grep -q '^runtime error at [0-9]* ' "$work/stderr" || fail "$program (stripped): no runtime error"
  if grep -q "$place" "$work/stderr"; then fail "$program (stripped): still names the source place"; fi
  if "$vncc" --disassemble "$work/$name-stripped.app" | grep -q "line table"; then
    fail "$program (stripped): the applet still holds a line table"
  fi
done
exit $((failures > 0))
