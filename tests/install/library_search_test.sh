#!/usr/bin/env bash
# library_search_test.sh BUILD_DIR
# Every program and shared library of the build tree names only absolute or
# $ORIGIN-relative folders in its RUNPATH and RPATH. An empty entry (as a
# padded RUNPATH has) or a relative one makes the dynamic loader look in the
# current folder, so a program started there would load whatever
# libstdc++.so.6 or libc.so.6 that folder holds.
set -u
build="$1"
failures=0
checked=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file")" = $'\x7fELF' ] || continue
  checked=$((checked + 1))
  for tag in RUNPATH RPATH; do
    value="$(readelf -d "$file" 2>/dev/null | sed -n "s/.*($tag).*\[\(.*\)\]/\1/p")"
    [ -n "$value" ] || continue
    IFS=: read -r -a entries <<< "$value:"
    for entry in "${entries[@]}"; do
      case "$entry" in
        /* | '$ORIGIN' | '$ORIGIN/'*) ;;
        *) echo "FAIL: ${file#"$build"/} has $tag [$value]: entry '$entry' is searched from the current folder" >&2
           failures=$((failures + 1))
           break ;;
      esac
    done
  done
done < <(find "$build/bin" "$build/lib" -type f \( -perm -u+x -o -name '*.so*' \) -print0)

[ $checked -gt 0 ] || { echo "FAIL: no programs or libraries under $build" >&2; exit 1; }
[ $failures -eq 0 ] || exit 1
echo "$checked programs and libraries search only fixed folders"
